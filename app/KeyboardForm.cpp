#include "app/KeyboardForm.h"

#include "audition/AudioThread.h"
#include "model/SfzParamDef.h"
#include "platform/qt/KeyState.h"
#include "platform/qt/QtText.h"

#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <string>

TForm6* Form6 = nullptr;

namespace {

constexpr int KeyCount = 128;
constexpr int BaseWidth = 512; // picture width at zoom 1
constexpr int BaseHeight = 24; // picture height at zoom 1
constexpr int MaxZoom = 4;

// From each C: which of the twelve columns are sharps.
constexpr bool SharpInOctave[12] = {false, true,  false, true,  false, false,
                                    true,  false, true,  false, true,  false};

bool IsSharp(int key) {
    return SharpInOctave[key % 12];
}

// Grey levels of the picture.
constexpr int White = 255;
constexpr int SharpBottom = 23;  // a sharp's darkest row
constexpr int NaturalEdge = 160; // the border between two adjacent naturals

// Right-aligned to four characters: three blanks in front, the last four characters kept.
std::string RightAligned4(const std::string& text) {
    std::string padded = "   " + text;
    return padded.substr(padded.size() - 4);
}

} // namespace

QImage TForm6::KeyboardPicture() {
    QImage picture(KeyCount * PictureKeyWidth, PictureRows, QImage::Format_RGB888);
    for (int y = 0; y < PictureRows; ++y) {
        // How much a sharp's column darkens at this row: none at the top, to SharpBottom below.
        const int dark = (White - SharpBottom) * y / (PictureRows - 1);
        uchar* line = picture.scanLine(y);
        for (int key = 0; key < KeyCount; ++key) {
            const bool sharp = IsSharp(key);
            const bool afterNatural = !sharp && key > 0 && !IsSharp(key - 1);
            for (int px = 0; px < PictureKeyWidth; ++px) {
                int level = White;
                if (sharp) {
                    // The two outer pixels on each side shade in by thirds.
                    const int fromEdge = std::min(px, PictureKeyWidth - 1 - px);
                    level = White - (fromEdge >= 2 ? dark : dark * (fromEdge + 1) / 3);
                } else if (afterNatural && px == 0) {
                    level = NaturalEdge;
                }
                uchar* rgb = line + 3 * (key * PictureKeyWidth + px);
                rgb[0] = rgb[1] = rgb[2] = static_cast<uchar>(level);
            }
        }
    }
    return picture;
}

TForm6::TForm6(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setWindowTitle(QStringLiteral("Keyboard"));

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    ScrollBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ScrollBox1->horizontalScrollBar()->setTracking(true);

    Image1 = new QLabel;
    Image1->setScaledContents(true);
    Image1->setPixmap(QPixmap::fromImage(KeyboardPicture()));
    Image1->setMouseTracking(true); // the caption follows the mouse without a button held
    Image1->installEventFilter(this);
    ScrollBox1->setWidget(Image1);

    ScrollBox1->setGeometry(0, 0, BaseWidth, BaseHeight);
    Image1->setGeometry(0, 0, BaseWidth, BaseHeight);
    resize(BaseWidth, BaseHeight);

    LayoutBusy = 0;
    SetZoom(1);
}

TForm6::~TForm6() = default;

void TForm6::SetZoom(std::int32_t z) {
    Zoom = z;
    PictureWidth = BaseWidth * z;
    PictureHeight = BaseHeight * z;
    KeyWidth = PictureWidth / KeyCount;
}

int TForm6::KeyAt(int X) const {
    return (X / KeyWidth) & 0x7F;
}

int TForm6::VelocityAt(int Y) const {
    return ((Y * 128 + 127) / PictureHeight) & 0x7F;
}

bool TForm6::InPicture(int X, int Y) const {
    return X >= 0 && X < PictureWidth && Y >= 0 && Y < PictureHeight;
}

void TForm6::FormShow() {
    ++layoutRuns_;
    LayoutBusy = 1;

    Image1->resize(PictureWidth, PictureHeight);

    // The scroll box sits at the top with the picture's height as its client height; the
    // horizontal bar shows, below the picture, exactly when the window is narrower than it.
    QScrollBar* bar = ScrollBox1->horizontalScrollBar();
    auto boxHeight = [&] {
        return PictureHeight + (width() < PictureWidth ? bar->sizeHint().height() : 0);
    };
    ScrollBox1->setGeometry(0, 0, width(), boxHeight());
    resize(width(), ScrollBox1->height());
    ScrollBox1->setGeometry(0, 0, width(), boxHeight());

    // The middle of the keyboard in view.
    const int clientWidth = ScrollBox1->width();
    bar->setRange(0, std::max(0, PictureWidth - clientWidth));
    bar->setValue((PictureWidth - clientWidth) / 2);

    if (width() > Image1->width())
        resize(Image1->width(), height());

    --layoutRuns_;
    // A run nested in another leaves the flag to the outer one.
    LayoutBusy = layoutRuns_ > 0 ? 1 : 0;
}

void TForm6::FormResize() {
    if (!LayoutBusy) {
        if (height() < (Zoom - 1) * BaseHeight)
            SetZoom(std::max(Zoom - 1, 1));
        if (height() >= (Zoom + 1) * BaseHeight)
            SetZoom(std::min(Zoom + 1, MaxZoom));
    }
    if (layoutRuns_ < 2)
        FormShow();
}

void TForm6::Image1MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, int X, int Y) {
    AudioThread* thread = CurrentAudioThread.load();
    if (button != Qt::LeftButton || !thread || !InPicture(X, Y))
        return;
    if (HeldVelocity != 0) // the note still held (by F5-F8 in the grid) ends first
        thread->SendMidi(0x80u | static_cast<std::uint32_t>(HeldNote) << 8 |
                         static_cast<std::uint32_t>(HeldVelocity) << 16);
    HeldNote = KeyAt(X);
    HeldVelocity = VelocityAt(Y);
    thread->SendMidi(0x90u | static_cast<std::uint32_t>(HeldNote) << 8 |
                     static_cast<std::uint32_t>(HeldVelocity) << 16);
}

void TForm6::Image1MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
    AudioThread* thread = CurrentAudioThread.load();
    if (button != Qt::LeftButton || !thread)
        return;
    thread->SendMidi(0x80u | static_cast<std::uint32_t>(HeldNote) << 8 |
                     static_cast<std::uint32_t>(HeldVelocity) << 16);
    HeldVelocity = 0;
}

void TForm6::Image1MouseMove(Qt::KeyboardModifiers shift, int X, int Y) {
    const int key = KeyAt(X);
    const int velocity = VelocityAt(Y);

    if (!InPicture(X, Y)) {
        setWindowTitle(QStringLiteral("Keyboard"));
    } else {
        const std::string caption = "Note: " + RightAligned4(NoteNames[key]) + " (" +
                                    RightAligned4(std::to_string(key)) +
                                    ") Velocity: " + std::to_string(velocity);
        setWindowTitle(ToQt(caption));
    }

    if (KeyState::LeftButtonDown() && (key != HeldNote || velocity != HeldVelocity)) {
        Image1MouseUp(Qt::LeftButton, shift, X, Y);
        Image1MouseDown(Qt::LeftButton, shift, X, Y);
    }
}

void TForm6::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FormShow();
}

void TForm6::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FormResize();
}

bool TForm6::eventFilter(QObject* watched, QEvent* event) {
    if (watched != Image1)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: // the second press of a double click
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const int X = static_cast<int>(std::floor(mouse->position().x()));
        const int Y = static_cast<int>(std::floor(mouse->position().y()));
        if (event->type() == QEvent::MouseMove)
            Image1MouseMove(mouse->modifiers(), X, Y);
        else if (event->type() == QEvent::MouseButtonRelease)
            Image1MouseUp(mouse->button(), mouse->modifiers(), X, Y);
        else
            Image1MouseDown(mouse->button(), mouse->modifiers(), X, Y);
        return true;
    }
    default:
        return QWidget::eventFilter(watched, event);
    }
}
