/*
 * Checks what the help window shows, where it is placed and when the grid's hints appear, with the
 * real editor on the screen. Tests that need opcode columns open the Instrument text, and ShowMain
 * puts the main window at a fixed place so that positions can be compared. Help is then raised by
 * key, by menu action or through ShowHelp, and HelpForm is read. Formats tells heading from body
 * by their character format, and BelowCell gives the point where help for a cell belongs. The last
 * test covers the dialogs that open while help is visible.
 */
#include "app/AboutText.h"
#include "app/ChooseInstForm.h"
#include "app/HelpForm.h"
#include "app/LinkLabel.h"
#include "app/MainForm.h"
#include "model/SfzInstrument.h"
#include "model/SfzParamDef.h"
#include "model/SfzParser.h"
#include "platform/qt/KeyState.h"
#include "tests/helpwin/EditorFixture.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <map>
#include <memory>

namespace {

// Gives data rows 1 and 2. Both regions set pan but only the first sets cutoff, so the cutoff
// column has an empty cell in row 2.
const char* const Instrument = "<region> sample=a.wav lokey=60 hikey=62 pan=10 cutoff=500\n"
                               "<region> sample=b.wav lokey=63 hikey=65 pan=-20\n";

// The help window's text: what is enlarged (18 points, blue), and whether everything else is
// 14 points black.
struct Shown {
    QString Heading;
    QString Body;
    // Starts as true, so a text without a body passes. One fragment in another format makes it
    // false for good.
    bool BodyPlain = true;
};

// Reads the text fragment by fragment. Line ends and empty lines belong to blocks and not to
// fragments, so the lines join without a gap: "Pan." and "Minimum value" on separate lines read
// "Pan.Minimum value".
Shown Formats() {
    Shown shown;
    QTextDocument* document = HelpForm->Memo1->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            // Size and colour both have to match. Blue text of another size counts as body and
            // then clears BodyPlain.
            if (format.fontPointSize() == 18 && format.foreground().color() == Qt::blue) {
                shown.Heading += fragment.text();
            } else {
                shown.Body += fragment.text();
                shown.BodyPlain = shown.BodyPlain && format.fontPointSize() == 14 &&
                                  format.foreground().color() == Qt::black;
            }
        }
    return shown;
}

QString MemoText() {
    return HelpForm->Memo1->toPlainText();
}

// Has the form of every help text with a heading: an empty first line, the heading, an empty line,
// then the text.
const QString SelectorHelp = "\nSelect region\n\nUse Ctrl or Shift to select multiple regions.\n\n"
                             "Click the top left corner to select all regions.";

} // namespace

class tst_HelpWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void headingIsEnlarged_data();
    void headingIsEnlarged();
    void paragraphsAreIndented();
    void f1ShowsTheCursorColumnsHelpUnderTheCell();
    void f1InTheSelectorColumnShowsTheSelectionHelp();
    void popupHelpShowsThePressedColumn_data();
    void popupHelpShowsThePressedColumn();
    void placement_data();
    void placement();
    void visibleWindowKeepsItsPlace();
    void closingHidesUntilTheNextHelp();
    void hintsShowOnlyAfterAMoveWithinACell();
    void hintsFollowViewHints();
    void aboutText();
    void helpLinkOpensTheHelpPage();
    void questionsComeAboveTheHelpWindow_data();
    void questionsComeAboveTheHelpWindow();

private:
    // The main window shown at (100, 100), 900 x 620.
    void ShowMain();
    QPoint BelowCell(int col, int row) const;

    std::unique_ptr<EditorFixture> Editor;
};

void tst_HelpWindow::initTestCase() {
    // Installed once instead of in init, because the application object lives through all tests
    // while the editors come and go.
    KeyState::Install(*qApp);
}

void tst_HelpWindow::init() {
    Editor = std::make_unique<EditorFixture>();
}

void tst_HelpWindow::cleanup() {
    Editor.reset();
}

void tst_HelpWindow::cleanupTestCase() {
    ClearOpcodeCatalogue();
}

void tst_HelpWindow::ShowMain() {
    Form1->setGeometry(100, 100, 900, 620);
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    // setGeometry places the area inside the frame, while move places the frame itself. Repeating
    // the position once the window is exposed puts the frame's corner at (100, 100), the point
    // from which the placement rows count.
    Form1->move(100, 100);
    QCoreApplication::processEvents();
}

QPoint tst_HelpWindow::BelowCell(int col, int row) const {
    const PixelRect cell = Form1->RegionView->Grid().CellRect(col, row);
    // CellRect counts from the viewport's corner while windows are placed in screen coordinates,
    // hence the mapping. The cell's lower edge becomes the window's top.
    return Form1->RegionView->viewport()->mapToGlobal(QPoint(cell.Left, cell.Bottom));
}

void tst_HelpWindow::headingIsEnlarged_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("body");
    // The first line break only leads in, and the line after it is the heading. The blanks at the
    // end of the body are kept.
    QTest::newRow("opcode help") << "\nOpcode 'pan'\n\nPan.\n\nMinimum value: -100  "
                                 << "Opcode 'pan'"
                                 << "Pan.Minimum value: -100  ";
    QTest::newRow("CR LF line breaks") << "\r\nTitle\r\n\r\nBody"
                                       << "Title"
                                       << "Body";
    // Without a line break behind it the first line is not taken as a heading, and all of the text
    // stays plain.
    QTest::newRow("no line break after the heading") << "\nOnly a title"
                                                     << ""
                                                     << "Only a title";
    // A break with nothing after it does not make a heading either.
    QTest::newRow("line break only at the very end") << "\nTitle\n"
                                                     << ""
                                                     << "Title";
}

void tst_HelpWindow::headingIsEnlarged() {
    QFETCH(QString, text);
    QFETCH(QString, heading);
    QFETCH(QString, body);
    HelpForm->ShowHelpText(text.toStdString());
    const Shown shown = Formats();
    QCOMPARE(shown.Heading, heading);
    QCOMPARE(shown.Body, body);
    QVERIFY(shown.BodyPlain);
    // ShowHelpText only fills the window. Placing and showing it is left to ShowHelp.
    QVERIFY(!HelpForm->isVisible());
}

void tst_HelpWindow::paragraphsAreIndented() {
    HelpForm->ShowHelpText("\nOpcode 'x'\n\none\ntwo");
    QTextDocument* document = HelpForm->Memo1->document();
    // Four line breaks make five blocks. The loop below also covers the empty ones, so the margins
    // apply to every line.
    QCOMPARE(document->blockCount(), 5);
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        QCOMPARE(block.blockFormat().leftMargin(), 10.0);
        QCOMPARE(block.blockFormat().rightMargin(), 10.0);
    }
}

void tst_HelpWindow::f1ShowsTheCursorColumnsHelpUnderTheCell() {
    Editor->Open(Instrument);
    ShowMain();
    const int cutoff = Editor->ColumnOf("cutoff");
    const int pan = Editor->ColumnOf("pan");
    // Column 0 is the selector and -1 means that the opcode has no column, so both have to be
    // above 0.
    QVERIFY(cutoff > 0 && pan > 0);
    Form1->RegionView->setFocus();
    // Row 2 has no cutoff of its own, so the help depends on the column and not on a value in the
    // cell.
    Form1->RegionView->MoveCursor(cutoff, 2);
    Form1->HelpColumn = pan; // F1 takes the cursor's column, not the last pressed one
    QTest::keyClick(Form1->RegionView, Qt::Key_F1);
    QVERIFY(HelpForm->isVisible());
    const SfzParamDef* def = FindParamDef("cutoff");
    QCOMPARE(MemoText(), QString::fromStdString(def->HelpText));
    QCOMPARE(Formats().Heading, QString("Opcode 'cutoff'"));
    QCOMPARE(HelpForm->pos(), BelowCell(cutoff, 2));
    // keyClick sends a press and a release. The press brings up another window, and the release
    // must be noticed all the same, or F1 would count as held down.
    QVERIFY(!KeyState::F1Down());
}

void tst_HelpWindow::f1InTheSelectorColumnShowsTheSelectionHelp() {
    // Regions without opcodes in a document without the leading columns of New: the grid has
    // only the selector column, which is then not fixed and holds the cursor.
    Form1->Document = std::make_unique<SfzInstrument>();
    // EditorFixture::Open starts with AddInstClick and so is not used here. The steps it takes
    // after that are repeated by hand, with the sample list made current before the text is
    // parsed.
    CurrentSampleList = &Form1->Document->SampleNames;
    ParseStream(Form1->Document.get(), "<region>\n<region>\n<region>\n");
    Form1->RefreshView();
    ShowMain();
    TStringGrid& grid = Form1->RegionView->Grid();
    QCOMPARE(grid.ColCount(), 1);
    // Three regions and the header row.
    QCOMPARE(grid.RowCount(), 4);
    Form1->RegionView->setFocus();
    Form1->RegionView->MoveCursor(0, 2);
    // Shows that the cursor really stands in column 0, so the help below is chosen by the cursor.
    QCOMPARE(grid.Selection(), (GridRect{0, 2, 0, 2}));
    Form1->HelpColumn = -1; // F1 takes the cursor's column, not the last pressed one
    QTest::keyClick(Form1->RegionView, Qt::Key_F1);
    QVERIFY(HelpForm->isVisible());
    QCOMPARE(MemoText(), SelectorHelp);
    QCOMPARE(Formats().Heading, QString("Select region"));
    QCOMPARE(HelpForm->pos(), BelowCell(0, 2));
    QVERIFY(!KeyState::F1Down());
}

void tst_HelpWindow::popupHelpShowsThePressedColumn_data() {
    QTest::addColumn<QString>("opcode"); // "" for the selector column
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("expected");
    QTest::newRow("data cell") << "pan" << 1 << "pan";
    // Row 0 is the header. A press there chooses the column for the help, while the window goes
    // under the row that holds the cursor.
    QTest::newRow("header of a column") << "lokey" << 0 << "lokey";
    QTest::newRow("selector column") << "" << 2 << "";
}

void tst_HelpWindow::popupHelpShowsThePressedColumn() {
    QFETCH(QString, opcode);
    QFETCH(int, row);
    QFETCH(QString, expected);
    Editor->Open(Instrument);
    ShowMain();
    const int col = opcode.isEmpty() ? 0 : Editor->ColumnOf(opcode.toStdString());
    QVERIFY(col >= 0);
    const PixelRect cell = Form1->RegionView->Grid().CellRect(col, row);
    // The press lands three pixels inside the cell, clear of its border, and sets HelpColumn. The
    // menu command then reads that column, so the press has to come first.
    QTest::mouseClick(Form1->RegionView->viewport(), Qt::RightButton, {},
                      QPoint(cell.Left + 3, cell.Top + 3));
    QCOMPARE(Form1->HelpColumn, col);
    Form1->MoreHelp1->trigger();
    QVERIFY(HelpForm->isVisible());
    const QString help =
        expected.isEmpty() ? SelectorHelp
                           : QString::fromStdString(FindParamDef(expected.toStdString())->HelpText);
    QCOMPARE(MemoText(), help);
    // Placed under the cursor's row, in the pressed column.
    QCOMPARE(HelpForm->pos(), BelowCell(col, Form1->RegionView->Grid().Row()));
}

void tst_HelpWindow::placement_data() {
    QTest::addColumn<QPoint>("asked");
    QTest::addColumn<QPoint>("placed");
    // The main window spans x 100..999 and y 100..719 (its frame a little more); -1: pulled left
    // to end at its right edge.
    QTest::newRow("fits") << QPoint(150, 200) << QPoint(150, 200);
    QTest::newRow("past the right edge") << QPoint(900, 200) << QPoint(-1, 200);
    // Asking for 700 here and for 715 in the next row both lead to 120, so the result does not
    // depend on how far too low the request was.
    QTest::newRow("below the bottom edge") << QPoint(150, 700) << QPoint(150, 120);
    QTest::newRow("both") << QPoint(990, 715) << QPoint(-1, 120);
}

void tst_HelpWindow::placement() {
    QFETCH(QPoint, asked);
    QFETCH(QPoint, placed);
    ShowMain();
    const QRect main = Form1->frameGeometry();
    // Works out the -1 rows from the real frames, whose widths depend on the platform. A main
    // frame at 100 that is 900 wide and a help window 400 wide, for instance, would give 100 + 900
    // - 400 = 600.
    if (placed.x() < 0)
        placed.setX(main.x() + main.width() - HelpForm->frameGeometry().width());
    Form1->ShowHelp("\nTitle\n\nText", asked.x(), asked.y());
    QVERIFY(HelpForm->isVisible());
    QCOMPARE(HelpForm->pos(), placed);
}

void tst_HelpWindow::visibleWindowKeepsItsPlace() {
    ShowMain();
    Form1->ShowHelp("\nFirst\n\nText", 200, 200);
    // The window is already visible, so the second call replaces the text and ignores the new
    // position. A window the user has moved stays where it is.
    Form1->ShowHelp("\nSecond\n\nOther", 400, 300);
    QCOMPARE(HelpForm->pos(), QPoint(200, 200));
    QCOMPARE(Formats().Heading, QString("Second"));
}

void tst_HelpWindow::closingHidesUntilTheNextHelp() {
    Editor->Open(Instrument);
    ShowMain();
    Form1->ShowHelp("\nTitle\n\nText", 200, 200);
    THelpForm* window = HelpForm;
    // close() returns false because the close is refused and the window hides instead. The object
    // behind HelpForm therefore lives on for the next help.
    QVERIFY(!window->close());
    QVERIFY(!window->isVisible());
    QCOMPARE(HelpForm, window);

    Form1->ShowHelp("\nTitle\n\nText", 300, 250);
    // The window was hidden in between, so this time the new position counts.
    QCOMPARE(HelpForm->pos(), QPoint(300, 250));
    Form1->Escape->trigger();
    QVERIFY(!HelpForm->isVisible());

    const int pan = Editor->ColumnOf("pan");
    Form1->RegionView->setFocus();
    Form1->RegionView->MoveCursor(pan, 1);
    // After Escape, F1 has to bring the same window back, under the cursor's cell.
    QTest::keyClick(Form1->RegionView, Qt::Key_F1);
    QVERIFY(HelpForm->isVisible());
    QCOMPARE(HelpForm->pos(), BelowCell(pan, 1));
}

void tst_HelpWindow::hintsShowOnlyAfterAMoveWithinACell() {
    Editor->Open(Instrument);
    ShowMain();
    GridView* grid = Form1->RegionView;
    const int pan = Editor->ColumnOf("pan");
    const PixelRect panCell = grid->Grid().CellRect(pan, 1);
    const PixelRect panHeader = grid->Grid().CellRect(pan, 0);
    const PixelRect selector = grid->Grid().CellRect(0, 2);
    const QString panHint = QString::fromStdString(FindParamDef("pan")->HintText);
    QVERIFY(!panHint.isEmpty());

    struct Move {
        QPoint At;
        bool Shown;
        QString Hint;
    };
    // Each move is compared with the cell of the move before it. Entering another cell switches
    // the hint off, and the next move inside that cell switches it on with the column's text. The
    // header cell counts as a cell of its own but has the same text as the data cells below it. In
    // the rows with false the text is not compared.
    const QList<Move> moves{
        {{panCell.Left + 2, panCell.Top + 2}, false, QString()},
        {{panCell.Left + 4, panCell.Top + 3}, true, panHint},
        {{panCell.Left + 5, panCell.Top + 3}, true, panHint},
        {{panHeader.Left + 2, panHeader.Top + 2}, false, panHint},
        {{panHeader.Left + 3, panHeader.Top + 2}, true, panHint},
        {{selector.Left + 2, selector.Top + 2}, false, panHint},
        {{selector.Left + 3, selector.Top + 3}, true, "Select region"},
    };
    // Starts switched on, so the false expected from the first move proves that entering a cell
    // switches it off.
    grid->SetShowHint(true);
    for (const Move& move : moves) {
        Form1->RegionViewMouseMove({}, move.At.x(), move.At.y());
        QCOMPARE(grid->ShowHint(), move.Shown);
        if (move.Shown)
            QCOMPARE(grid->Hint(), move.Hint);
    }
    // The grid delivers its own mouse moves to the handler.
    const QPoint away(panCell.Left + 3, grid->Grid().CellRect(pan, 2).Top + 3);
    // The first move enters row 2 of the column and the second goes one pixel further inside the
    // same cell, which is what it takes to show the hint.
    QTest::mouseMove(grid->viewport(), away);
    QTest::mouseMove(grid->viewport(), away + QPoint(1, 0));
    QCOMPARE(Form1->LastMouseRow, 2);
    QCOMPARE(Form1->LastMouseCol, pan);
    QVERIFY(grid->ShowHint());
}

void tst_HelpWindow::hintsFollowViewHints() {
    Editor->Open(Instrument);
    ShowMain();
    GridView* grid = Form1->RegionView;
    const PixelRect cell = grid->Grid().CellRect(Editor->ColumnOf("cutoff"), 1);
    Form1->Hints1->trigger(); // off
    Form1->RegionViewMouseMove({}, cell.Left + 2, cell.Top + 2);
    Form1->RegionViewMouseMove({}, cell.Left + 3, cell.Top + 2);
    // The text is set even while hints are off, and only showing it is held back.
    QCOMPARE(grid->Hint(), QString::fromStdString(FindParamDef("cutoff")->HintText));
    QVERIFY(!grid->ShowHint());
    Form1->Hints1->trigger(); // on
    // The mouse is still in the same cell, so one more move is enough once hints are on again.
    Form1->RegionViewMouseMove({}, cell.Left + 4, cell.Top + 2);
    QVERIFY(grid->ShowHint());
}

void tst_HelpWindow::aboutText() {
    ShowMain();
    Form1->About1->trigger();
    QVERIFY(HelpForm->isVisible());
    // The line break in front and the one after the title are what make the title a heading.
    const QString expected = "\n" + QString::fromUtf8(MainTitle) + "\n\n\u00a9 Tessaline\n\n" +
                             QString::fromUtf8(HelpAddress) + "\n\n";
    QCOMPARE(MemoText(), expected);
    QCOMPARE(Formats().Heading, QString::fromUtf8(MainTitle));
    QVERIFY(QString::fromUtf8(HelpAddress).startsWith("https://"));
}

void tst_HelpWindow::helpLinkOpensTheHelpPage() {
    ShowMain();
    Form1->ShowHelp("\nTitle\n\nText", 200, 200);
    QCOMPARE(HelpForm->Url->text(), QString::fromUtf8(HelpAddress));
    // The https scheme is one that UrlRecorder takes over, so the click is recorded and no browser
    // starts.
    QTest::mouseClick(HelpForm->Url, Qt::LeftButton);
    QCOMPARE(Editor->Urls.Opened, QStringList{QString::fromUtf8(HelpAddress)});
}

void tst_HelpWindow::questionsComeAboveTheHelpWindow_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("title"); // of the dialog shown
    QTest::newRow("save question") << "New"
                                   << "Confirm";
    QTest::newRow("file dialog") << "Open"
                                 << "Open file";
    QTest::newRow("settings") << "Settings"
                              << "Settings";
    QTest::newRow("number") << "delay_ccN"
                            << "Choose";
    QTest::newRow("name") << "Named ..."
                          << "Name";
    QTest::newRow("keyword") << "Keyword"
                             << "Keyword";
    QTest::newRow("link") << "File Author URL"
                          << "Link";
    QTest::newRow("preset chooser") << "Import"
                                    << "Choose instrument";
}

void tst_HelpWindow::questionsComeAboveTheHelpWindow() {
    QFETCH(QString, command);
    // Form1 gets no ScriptedDialogs in this class, so the questions come up as real modal windows
    // whose flags can be read.
    SfzInstrument& document = Editor->Open(Instrument);
    document.AddRegion(); // an unsaved change: New asks first
    document.Properties.Add("author_url=example.org");
    ShowMain();
    Form1->ShowHelp("\nTitle\n\nText", 200, 200);
    QVERIFY(HelpForm->isVisible());
    QWidget* shown = nullptr; // gone once rejected
    QString title;
    bool above = false;
    // Runs inside the dialog's own event loop. The title and the flag have to be read before the
    // dialog is rejected, and rejecting it lets the command below return.
    QTimer::singleShot(0, [&] {
        shown = QApplication::activeModalWidget();
        title = shown ? shown->windowTitle() : QString();
        // Looks at the window flag and not at the actual stacking, which is up to the window
        // system.
        above = shown && shown->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        if (auto* dialog = qobject_cast<QDialog*>(shown))
            dialog->reject();
    });
    QAction numbered(command); // an item of the Opcodes menu
    const std::map<QString, std::function<void()>> commands = {
        {"New", [] { Form1->New1->trigger(); }},
        {"Open", [] { Form1->Open1->trigger(); }},
        {"Settings", [] { Form1->Settings1Click(); }},
        {"delay_ccN", [&] { Form1->OpcodeMenuClick(&numbered); }},
        {"Named ...", [] { Form1->OtherOpcodeClick(); }},
        {"Keyword", [] { Form1->Create1Click(); }},
        {"File Author URL", [] { Form1->FileHelp1Click(); }},
        {"Import", [] { Form3->exec(); }}, // as the import shows it after its file dialog
    };
    // at() throws for a name that is not in the map, so a mistyped data row fails instead of
    // passing without a dialog.
    commands.at(command)();
    // Still null if no modal window was up when the timer fired.
    QVERIFY(shown);
    QTEST(title, "title");
    QVERIFY(above);
}

QTEST_MAIN(tst_HelpWindow)
#include "tst_HelpWindow.moc"
