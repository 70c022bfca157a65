/*
 * Drives the on-screen keyboard window with mouse events and compares the MIDI words it queues,
 * its held-note state, its caption and its layout with expected values. init gives a test a new
 * AudioThread and then a new window; the mouse helpers act on points of the picture, and Sent
 * empties the thread's queue into words that NoteOn and NoteOff can build. Since Sent takes what
 * it returns out of the queue, a comparison sees just the events since the one before. ZoomTo
 * changes the zoom through window heights, so tests at other zooms pass through the form's own
 * layout code.
 */
#include "app/KeyboardForm.h"
#include "audition/AudioThread.h"
#include "model/OpcodeCatalogue.h"
#include "model/SfzParamDef.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>
#include <memory>

using Words = QList<quint32>;

// Packs a short message with the status in the lowest byte, then the key, then the velocity: key
// 60 at velocity 37 gives 0x253C90. MIDI data bytes run from 0 to 127.
constexpr quint32 NoteOn(int key, int velocity) {
    return 0x90u | quint32(key) << 8 | quint32(velocity) << 16;
}
// The velocity is part of the comparison: the form ends a note with the velocity it was pressed
// at, or with 0 when nothing was sounding.
constexpr quint32 NoteOff(int key, int velocity) {
    return 0x80u | quint32(key) << 8 | quint32(velocity) << 16;
}

class tst_Keyboard : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void pictureShowsTheKeys();
    void pressPlaysKeyAndVelocity_data();
    void pressPlaysKeyAndVelocity();
    void pressesThatPlayNothing();
    void releaseSendsTheHeldNote();
    void dragAcrossKeysAndVelocities();
    void dragOutOfThePicture();
    void captionNamesKeyAndVelocity_data();
    void captionNamesKeyAndVelocity();
    void zoomFollowsTheHeight_data();
    void zoomFollowsTheHeight();
    void layoutCentresAndLimitsTheWidth_data();
    void layoutCentresAndLimitsTheWidth();
    void layoutGivesWayToAHeldHeight();

private:
    // Every message queued since the last call, as 32-bit short-message words.
    Words Sent();
    // Mouse events at a point of Image1, delivered through the window as the system would.
    QPoint InWindow(int x, int y) const { return form->Image1->mapTo(form.get(), QPoint(x, y)); }
    // Points are in the picture's own coordinates, and the mapping takes in the scroll position:
    // in a 512-pixel window at zoom 4, scrolled by 768, picture x 960 is window x 192.
    void Press(int x, int y, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mousePress(form->windowHandle(), button, {}, InWindow(x, y));
    }
    void Move(int x, int y) { QTest::mouseMove(form->windowHandle(), InWindow(x, y)); }
    void Release(int x, int y, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseRelease(form->windowHandle(), button, {}, InWindow(x, y));
    }
    // Drags the height as a user would until the zoom step is reached.
    void ZoomTo(int zoom);
    // The size hint is known while the bar is hidden too, so expected heights can be worked out
    // before it shows.
    int BarHeight() const { return form->ScrollBox1->horizontalScrollBar()->sizeHint().height(); }

    std::unique_ptr<TForm6> form;
    // A host with no player: its queue is the one the keyboard writes to.
    std::unique_ptr<AudioThread> thread;
};

void tst_Keyboard::initTestCase() {
    BuildOpcodeCatalogue();
}

void tst_Keyboard::cleanupTestCase() {
    ClearOpcodeCatalogue();
}

// The thread is there before the form, and the global pointer is set in between, so the form never
// meets a missing or old thread while it is built and shown.
void tst_Keyboard::init() {
    thread = std::make_unique<AudioThread>(true, "");
    CurrentAudioThread = thread.get();
    form = std::make_unique<TForm6>();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
}

void tst_Keyboard::cleanup() {
    // A failed comparison leaves a test at once, perhaps between Press and Release. The button is
    // let go here, while form and thread both still exist, or the next test would begin with it
    // held down.
    if (QGuiApplication::mouseButtons() != Qt::NoButton && form)
        Release(1, 1);
    // The form goes first and the thread last, with the global pointer cleared before the object
    // it points to is deleted.
    form.reset();
    CurrentAudioThread = nullptr;
    thread.reset();
}

Words tst_Keyboard::Sent() {
    Words words;
    // A batch is a run of consecutive slots from ReadIndex up to the end that CollectEvents
    // returns. The loop asks again until no events are left, so a queue handed out in several
    // batches is still read whole.
    while (thread->HasEvents()) {
        const int begin = thread->ReadIndex.load();
        const int end = thread->CollectEvents();
        for (int i = begin; i < end; ++i) {
            const char* data = thread->Ring[i].midiData;
            // The bytes pass through quint8 because char may be signed: 0x90 widened directly
            // would become 0xFFFFFF90 and spoil the key and velocity bits.
            words << (quint32(quint8(data[0])) | quint32(quint8(data[1])) << 8 |
                      quint32(quint8(data[2])) << 16);
        }
        // The slots are handed back only after their bytes have been copied out.
        thread->Consumed(end);
    }
    return words;
}

// One resize moves the zoom by one step at most, hence the loops: from 1 to 3 takes two. The form
// sets its height back to the picture's after each step, so asking for 1000 again is a real change
// once more. The target must lie within 1 to 4, the range the form keeps to, or the loops would
// not end.
void tst_Keyboard::ZoomTo(int zoom) {
    while (form->Zoom < zoom)
        form->resize(form->width(), 1000);
    while (form->Zoom > zoom)
        form->resize(form->width(), 1);
    // A failure here returns from this helper alone; the test that called it goes on.
    QCOMPARE(form->Zoom, zoom);
}

void tst_Keyboard::pictureShowsTheKeys() {
    const QImage picture = form->Image1->pixmap().toImage();
    // The pixmap holds the picture at the largest zoom: 128 keys of 16 pixels are 2048, and 24
    // rows times 4 are 96.
    QCOMPARE(picture.size(), QSize(2048, 96));
    const bool sharps[12] = {false, true,  false, true,  false, false,
                             true,  false, true,  false, true,  false};
    // A key owns pixels key * 16 to key * 16 + 15, so the middle is 8 further on. The top row is
    // white for sharps as well; they differ from the white keys further down, reaching grey 23 in
    // the last row. Key 61 gives 61 % 12 = 1, a sharp.
    for (int key = 0; key < 128; ++key) {
        const int middle = key * 16 + 8;
        QCOMPARE(qGray(picture.pixel(middle, 0)), 255);
        QCOMPARE(qGray(picture.pixel(middle, 95)), sharps[key % 12] ? 23 : 255);
    }
    // A sharp darkens steadily from the top down, its edges less than its middle.
    const int cSharp4 = 61 * 16;
    for (int y = 1; y < 96; ++y)
        QVERIFY(qGray(picture.pixel(cSharp4 + 8, y)) < qGray(picture.pixel(cSharp4 + 8, y - 1)));
    QVERIFY(qGray(picture.pixel(cSharp4, 95)) > qGray(picture.pixel(cSharp4 + 8, 95)));
    QVERIFY(qGray(picture.pixel(cSharp4 + 15, 95)) > qGray(picture.pixel(cSharp4 + 8, 95)));
}

// The key is x divided by the key width, 4 * zoom: 241 / 4 is 60. The velocities fit (y + 1) * 128
// / picture height, rounded down and held to 127. Row 12 of 24 gives 13 * 128 / 24 = 69, and the
// bottom row would give 128 and so becomes 127. The rows take both sides of a key border, where an
// error of one pixel shows.
void tst_Keyboard::pressPlaysKeyAndVelocity_data() {
    QTest::addColumn<int>("zoom");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("velocity");
    QTest::newRow("zoom 1, left edge") << 1 << 0 << 12 << 0 << 69;
    QTest::newRow("zoom 1, last pixel of key 0") << 1 << 3 << 12 << 0 << 69;
    QTest::newRow("zoom 1, first pixel of key 1") << 1 << 4 << 12 << 1 << 69;
    QTest::newRow("zoom 1, top row") << 1 << 241 << 0 << 60 << 5;
    QTest::newRow("zoom 1, bottom row") << 1 << 241 << 23 << 60 << 127;
    QTest::newRow("zoom 1, first pixel of key 127") << 1 << 508 << 1 << 127 << 10;
    QTest::newRow("zoom 1, right edge") << 1 << 511 << 23 << 127 << 127;
    QTest::newRow("zoom 2") << 2 << 8 * 60 + 7 << 47 << 60 << 127;
    QTest::newRow("zoom 4, top row") << 4 << 16 * 60 << 0 << 60 << 1;
    QTest::newRow("zoom 4, last pixel of key 60") << 4 << 16 * 60 + 15 << 48 << 60 << 65;
    QTest::newRow("zoom 4, bottom row") << 4 << 16 * 61 << 95 << 61 << 127;
}

void tst_Keyboard::pressPlaysKeyAndVelocity() {
    QFETCH(int, zoom);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, key);
    QFETCH(int, velocity);
    ZoomTo(zoom);
    QCOMPARE(form->KeyWidth, 4 * zoom);
    // Throws away whatever the resizing may have queued, so that the next comparison sees the
    // press alone.
    Sent();

    Press(x, y);
    QCOMPARE(Sent(), Words{NoteOn(key, velocity)});
    QCOMPARE(form->HeldNote, key);
    QCOMPARE(form->HeldVelocity, velocity);
    QCOMPARE(thread->KeyVelocity[key].load(), velocity);

    // A held velocity of 0 is what marks that nothing sounds; HeldNote may keep the old key. The
    // note-off therefore has to be built before the velocity is cleared.
    Release(x, y);
    QCOMPARE(Sent(), Words{NoteOff(key, velocity)});
    QCOMPARE(form->HeldVelocity, 0);
    QCOMPARE(thread->KeyVelocity[key].load(), 0);
}

void tst_Keyboard::pressesThatPlayNothing() {
    // Key 5 is a marker. None of the presses below may change it, which shows that they were
    // ignored and not just left unsent.
    form->HeldNote = 5;

    // Without a thread there is nowhere to queue a note, and the form must not record one as held
    // either. The pointer is put back before the comparisons, since a failing one returns at once.
    CurrentAudioThread = nullptr;
    Press(100, 10);
    Release(100, 10);
    CurrentAudioThread = thread.get();
    QCOMPARE(Sent(), Words{});
    QCOMPARE(form->HeldNote, 5);
    QCOMPARE(form->HeldVelocity, 0);

    Press(100, 10, Qt::RightButton);
    Release(100, 10, Qt::RightButton);
    QCOMPARE(Sent(), Words{});
    QCOMPARE(form->HeldNote, 5);

    // Points beyond the picture reach the handler only while the mouse is captured.
    for (QPoint outside : {QPoint(-1, 10), QPoint(512, 10), QPoint(100, -1), QPoint(100, 24)}) {
        // At zoom 1 the picture covers x 0 to 511 and y 0 to 23, so each point is one pixel beyond
        // one of the four edges.
        form->Image1MouseDown(Qt::LeftButton, {}, outside.x(), outside.y());
        QCOMPARE(Sent(), Words{});
        QCOMPARE(form->HeldNote, 5);
        QCOMPARE(form->HeldVelocity, 0);
    }
}

void tst_Keyboard::releaseSendsTheHeldNote() {
    // The system delivers no release without a press: call the handler as a captured release.
    form->HeldNote = 64;
    form->Image1MouseUp(Qt::RightButton, {}, 100, 10);
    QCOMPARE(Sent(), Words{});
    // With a held velocity of 0 the left button's release still sends a note-off, for the last key
    // and at velocity 0. The right button's release before it sent nothing.
    form->Image1MouseUp(Qt::LeftButton, {}, 100, 10);
    QCOMPARE(Sent(), Words{NoteOff(64, 0)});

    // A note the grid's keys still hold ends before the key pressed here plays.
    form->HeldNote = 40;
    form->HeldVelocity = 90;
    // x 241 is key 60 and y 6 gives 7 * 128 / 24 = 37. The order of the two words matters: after
    // the press the form remembers just the new key, so the old note has to be ended first.
    Press(241, 6);
    QCOMPARE(Sent(), (Words{NoteOff(40, 90), NoteOn(60, 37)}));
    Release(241, 6);
    QCOMPARE(Sent(), Words{NoteOff(60, 37)});
    QCOMPARE(form->HeldNote, 60);
    QCOMPARE(form->HeldVelocity, 0);

    CurrentAudioThread = nullptr;
    form->HeldVelocity = 90;
    form->Image1MouseUp(Qt::LeftButton, {}, 100, 10);
    CurrentAudioThread = thread.get();
    QCOMPARE(Sent(), Words{});
    // With no thread the release changes nothing: the note stays marked as held, because no
    // note-off could be sent for it.
    QCOMPARE(form->HeldVelocity, 90);
}

void tst_Keyboard::dragAcrossKeysAndVelocities() {
    Press(241, 6); // key 60
    QCOMPARE(Sent(), Words{NoteOn(60, 37)});

    // 242 / 4 is still key 60 and the row is the same, so a move within one key and velocity must
    // not strike the note again.
    Move(242, 6);
    QCOMPARE(Sent(), Words{});

    Move(245, 6); // key 61
    QCOMPARE(Sent(), (Words{NoteOff(60, 37), NoteOn(61, 37)}));
    QCOMPARE(thread->KeyVelocity[60].load(), 0);
    QCOMPARE(thread->KeyVelocity[61].load(), 37);

    // A changed velocity alone also restarts the note: y 18 gives 19 * 128 / 24 = 101. The
    // note-off carries the old velocity, 37.
    Move(245, 18); // lower on the same key
    QCOMPARE(Sent(), (Words{NoteOff(61, 37), NoteOn(61, 101)}));

    Release(245, 18);
    QCOMPARE(Sent(), Words{NoteOff(61, 101)});

    // A double click plays the key twice, one note at a time.
    QTest::mouseDClick(form->windowHandle(), Qt::LeftButton, {}, InWindow(245, 18));
    QCOMPARE(Sent(), (Words{NoteOn(61, 101), NoteOff(61, 101), NoteOn(61, 101), NoteOff(61, 101)}));

    // Without the button, moving only changes the caption.
    Move(300, 10);
    QCOMPARE(Sent(), Words{});
}

void tst_Keyboard::dragOutOfThePicture() {
    Press(241, 6);
    QCOMPARE(Sent(), Words{NoteOn(60, 37)});

    // Leaving the picture with the button down ends the note at once and puts the plain caption
    // back. HeldNote stays 60, so the release that follows sends a second note-off for it, now
    // with velocity 0.
    Move(241, -3);
    QCOMPARE(Sent(), Words{NoteOff(60, 37)});
    QCOMPARE(form->windowTitle(), QStringLiteral("Keyboard"));
    QCOMPARE(form->HeldVelocity, 0);

    Release(241, -3);
    QCOMPARE(Sent(), Words{NoteOff(60, 0)});
}

// Name and number are each set to a width of 4, so the text does not jump while the mouse moves:
// "c#-1" fills its field and "c4" gets two blanks. The octave is key / 12 - 1, which makes key 60
// c4, key 0 c-1 and key 127 g9.
void tst_Keyboard::captionNamesKeyAndVelocity_data() {
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<QString>("caption");
    QTest::newRow("c4") << 240 << 0 << "Note:   c4 (  60) Velocity: 5";
    QTest::newRow("c#4") << 244 << 23 << "Note:  c#4 (  61) Velocity: 127";
    QTest::newRow("lowest key") << 0 << 12 << "Note:  c-1 (   0) Velocity: 69";
    QTest::newRow("c#-1") << 4 << 12 << "Note: c#-1 (   1) Velocity: 69";
    QTest::newRow("highest key") << 511 << 1 << "Note:   g9 ( 127) Velocity: 10";
}

void tst_Keyboard::captionNamesKeyAndVelocity() {
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(QString, caption);
    NoteDisplayMode = 2; // the caption names sharps whatever the grid shows
    Move(x, y);
    // Set back before the comparisons, because a failure returns at once and would leave mode 2 to
    // the tests after it.
    NoteDisplayMode = 1;
    QCOMPARE(form->windowTitle(), caption);
    QCOMPARE(Sent(), Words{});
}

// The picture is 24 * zoom high. At zoom 1 the step up comes when the height reaches 48, the
// height of zoom 2; at zoom 2 the step down comes below 24, the height of zoom 1. The sizes one
// pixel apart pin both limits, and the gap between them keeps a window from switching back and
// forth.
void tst_Keyboard::zoomFollowsTheHeight_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("zoom");
    QTest::newRow("48 gives zoom 2") << 1 << QSize(512, 48) << 2;
    QTest::newRow("47 keeps zoom 1") << 1 << QSize(512, 47) << 1;
    QTest::newRow("below 24 gives zoom 1") << 2 << QSize(512, 23) << 1;
    QTest::newRow("24 keeps zoom 2") << 2 << QSize(512, 24) << 2;
    QTest::newRow("one step up at most") << 1 << QSize(512, 1000) << 2;
    QTest::newRow("one step down at most") << 4 << QSize(512, 1) << 3;
    QTest::newRow("not above 4") << 4 << QSize(512, 1000) << 4;
    QTest::newRow("not below 1") << 1 << QSize(512, 1) << 1;
    QTest::newRow("wider and taller") << 1 << QSize(3000, 1000) << 2;
    QTest::newRow("narrow, bar below") << 3 << QSize(300, 1000) << 4;
}

void tst_Keyboard::zoomFollowsTheHeight() {
    QFETCH(int, from);
    QFETCH(QSize, size);
    QFETCH(int, zoom);
    ZoomTo(from);

    form->resize(size);
    QCOMPARE(form->Zoom, zoom);
    QCOMPARE(form->PictureWidth, 512 * zoom);
    QCOMPARE(form->PictureHeight, 24 * zoom);
    QCOMPARE(form->KeyWidth, 4 * zoom);
    // The layout resizes the window from within its own resize handling; the busy count has to be
    // back at 0 when the outermost call is done.
    QCOMPARE(form->LayoutBusy, 0);
    QCOMPARE(form->Image1->size(), QSize(512 * zoom, 24 * zoom));

    // The height is the picture's again, plus the bar when the window is narrower than it.
    const int width = std::min(size.width(), 512 * zoom);
    const bool bar = width < 512 * zoom;
    QCOMPARE(form->width(), width);
    QCOMPARE(form->height(), 24 * zoom + (bar ? BarHeight() : 0));
    QCOMPARE(form->ScrollBox1->geometry(), QRect(0, 0, form->width(), form->height()));
    // Showing the bar and giving the viewport its new height may wait for the event loop, so these
    // two are polled while the sizes above hold at once.
    QTRY_COMPARE(form->ScrollBox1->horizontalScrollBar()->isVisible(), bar);
    QTRY_COMPARE(form->ScrollBox1->viewport()->height(), 24 * zoom);
}

// The scroll value is half of what does not fit, rounded down: (512 - 300) / 2 = 106, (512 - 301)
// / 2 = 105, and at zoom 4 (2048 - 512) / 2 = 768. A window wider than the picture is cut back to
// the picture's width and has nothing to scroll.
void tst_Keyboard::layoutCentresAndLimitsTheWidth_data() {
    QTest::addColumn<int>("zoom");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("shownWidth");
    QTest::addColumn<int>("scroll");
    QTest::newRow("zoom 1, narrow") << 1 << 300 << 300 << 106;
    QTest::newRow("zoom 1, odd width") << 1 << 301 << 301 << 105;
    QTest::newRow("zoom 1, too wide") << 1 << 900 << 512 << 0;
    QTest::newRow("zoom 4") << 4 << 512 << 512 << 768;
    QTest::newRow("zoom 4, too wide") << 4 << 2500 << 2048 << 0;
}

void tst_Keyboard::layoutCentresAndLimitsTheWidth() {
    QFETCH(int, zoom);
    QFETCH(int, width);
    QFETCH(int, shownWidth);
    QFETCH(int, scroll);
    ZoomTo(zoom);

    form->resize(width, form->height());
    QCOMPARE(form->width(), shownWidth);
    QScrollBar* bar = form->ScrollBox1->horizontalScrollBar();
    QCOMPARE(bar->value(), scroll);
    // The picture lies at minus the scroll value within the viewport, so its position shows that
    // the scrolling has really moved it.
    QTRY_COMPARE(form->Image1->x(), -scroll);

    // Hidden and shown again, the keyboard is centred once more.
    bar->setValue(0);
    form->hide();
    form->show();
    QCOMPARE(bar->value(), scroll);
}

namespace {
// Answers every other height of a window at once with its own, as a window manager that keeps a
// minimum height may do.
class HeightHolder : public QObject {
public:
    HeightHolder(QWidget* window, int height) : window_(window), height_(height) {
        window->installEventFilter(this);
    }
    int Answers = 0;

protected:
    // Runs before the window's own handling of the event, and the resize in here sends a nested
    // event at once. The test looks at the window's present height, so the nested event finds 40
    // and is not answered. Returning false lets the window handle the events as well.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Resize && window_->height() != height_) {
            ++Answers;
            window_->resize(window_->width(), height_);
        }
        return false;
    }

private:
    QWidget* window_;
    int height_;
};
} // namespace

// 40 lies between the picture's height at zoom 1 and at zoom 2, so the form cannot have the height
// it wants. It has to give in after a few tries: the limit of 10 answers stands for "does not go
// round for ever", and a busy count of 0 shows that the nested calls all came back.
void tst_Keyboard::layoutGivesWayToAHeldHeight() {
    HeightHolder holder(form.get(), 40);
    form->resize(400, 30);
    QCOMPARE(form->height(), 40);
    QCOMPARE(form->Zoom, 1);
    QCOMPARE(form->LayoutBusy, 0);
    QVERIFY(holder.Answers > 0);
    QVERIFY(holder.Answers < 10);
}

QTEST_MAIN(tst_Keyboard)
#include "tst_Keyboard.moc"
