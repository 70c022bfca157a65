/*
 * Runs the main window with its grid, document, menus and tool windows, and checks them against
 * files in a temporary folder. init gives a test its own settings and folders, Start creates and
 * shows the forms, and cleanup destroys them again. Text typed into the grid waits there until a
 * paint or a command commits it to the document, so many tests compare grid and document on both
 * sides of Paint. Questions and file dialogs are answered from Answers: the replies have to be
 * queued before the call that asks, and its log then shows what was asked and in what order.
 */
#include "app/Application.h"
#include "app/HelpForm.h"
#include "app/ImageList24x12.h"
#include "app/KeyboardForm.h"
#include "app/MainForm.h"
#include "app/ToolsForm.h"
#include "model/OpcodeCatalogue.h"
#include "model/SfzInstrument.h"
#include "model/SfzParam.h"
#include "model/SfzParamDef.h"
#include "model/SfzParser.h"
#include "model/SfzRegion.h"
#include "model/SfzSample.h"
#include "model/SfzWriter.h"
#include "platform/core/ScriptedDialogs.h"
#include "platform/core/Text.h"
#include "platform/qt/RowTextModel.h"
#include "tests/support/PipeWatchdog.h"
#include "tests/support/TempFolder.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QFontMetrics>
#include <QImage>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeView>
#include <QWindow>
#include <QtTest>
#include <filesystem>
#include <memory>
#include <new>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// A file as the writer writes it, so that a load and a save give it back unchanged.
const std::string Saved = "\r\n"
                          "<group>\r\n"
                          "sample=a.wav\r\n"
                          "lokey=30\r\n"
                          "hikey=40\r\n"
                          "tune=5\r\n"
                          "\r\n"
                          "<region>\r\n";

// The file order is c, a, b, while the grid sorts by sample: row 1 is a.wav with tune 5, row 2 is
// b.wav with the trigger, row 3 is c.wav with the cutoff. Tests that name rows rely on this. The
// lokey values rise in the same order, 10, 20, 30.
const char* const ThreeRegions = "<region> sample=c.wav lokey=30 hikey=39 cutoff=500\n"
                                 "<region> sample=a.wav lokey=10 hikey=19 tune=5\n"
                                 "<region> sample=b.wav lokey=20 hikey=29 trigger=release\n";

// Both ends of the area are included, as QRect's bottom() and right() are the last row and column
// inside it. An empty area gives false.
bool HasColour(const QImage& image, const QRect& area, auto match) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (match(image.pixelColor(x, y)))
                return true;
    return false;
}

// Up to 11 steps of difference per channel are let through, since smoothed text seldom reaches its
// exact pen colour.
bool Near(const QColor& c, int r, int g, int b) {
    return std::abs(c.red() - r) < 12 && std::abs(c.green() - g) < 12 &&
           std::abs(c.blue() - b) < 12;
}

} // namespace

class tst_MainWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void cleanupTestCase();

    void startsWithANewDocument();
    void commandLineOpenShowsRegionsAndColumns();
    void typedValueIsCommittedAtThePaint_data();
    void typedValueIsCommittedAtThePaint();
    void typedValueIsCommittedBeforeTheCellIsDrawn();
    void drawingCellsWritesNothing();
    void bothMembersOfARangeWrittenBeforeAPaintAreCommitted();
    void cellOfARegionWithoutItsParamDrawsAsAnUnsetOne();
    void escapeBeforeThePaintRestoresTheCell_data();
    void escapeBeforeThePaintRestoresTheCell();
    void ctrlSWithoutRepaintSavesTheTypedValue();
    void gridOfAnEarlierDocumentCommitsNothing();
    void commandsThatRebuildTheGridKeepTheTypedValue_data();
    void commandsThatRebuildTheGridKeepTheTypedValue();
    void saveQuestion_data();
    void saveQuestion();
    void saveWritesTheFileUnchanged();
    void saveAsWritesTheNewFileAndHeadsTheRecentList();
    void failedSaveKeepsTheDocumentModified();
    void failedSaveAsNeverShowsTheNewName();
    void openAsksAboutUnsavedChanges_data();
    void openAsksAboutUnsavedChanges();
    void cancelledSaveAsKeepsTheDocument_data();
    void cancelledSaveAsKeepsTheDocument();
    void savedDocumentIsReplacedWithoutAsking_data();
    void savedDocumentIsReplacedWithoutAsking();
    void reopenKeepsTheSortOrder_data();
    void reopenKeepsTheSortOrder();
    void recentFiles();
    void recentItemsAreShortened();
    void headerClicksSortWithArrows();
    void selectorClicks();
    void rangePartnerCellIsRedrawn_data();
    void rangePartnerCellIsRedrawn();
    void resizeRunsTheCellSelection_data();
    void resizeRunsTheCellSelection();
    void inputControls();
    void inputControlsFollowTheViewMenu();
    void scrollRestore_data();
    void scrollRestore();
    void invalidFile_data();
    void invalidFile();
    void unreadableFileIsReported();
    void namedPipeIsNotRead_data();
    void namedPipeIsNotRead();
    void escClosesRegionToolsOverTheMainWindow();
    void windowsOpenInsideTheScreen();
    void pastedLinesBecomeBlanksInOneCell_data();
    void pastedLinesBecomeBlanksInOneCell();
    void clipboardKeysActOnTheCellEditorsText_data();
    void clipboardKeysActOnTheCellEditorsText();
    void copiedRegionsFindTheirSamplesFromAnotherFolder();
    void samplesWhoseNamesTheFileCannotHoldAreRefused();
    void savingAFileWithIncludesAsksFirst_data();
    void savingAFileWithIncludesAsksFirst();
    void savingThroughALinkedFolderKeepsTheSampleNames();
    void samplesRenamedOnSavingSortByTheirNewNames();
    void bytesAFileCannotHoldBecomeBlanks_data();
    void bytesAFileCannotHoldBecomeBlanks();
    void sampleListShowsTheSampleTable();

private:
    void Start(const std::vector<std::string>& arguments = {});
    std::string Write(const std::string& name, const std::string& text);
    void Open(const std::string& path);
    TStringGrid& Grid() { return Form1->RegionView->Grid(); }
    // Gives the opcode's present column in the grid. Which columns are shown depends on the
    // opcodes the document uses, so this is asked after Start or Open. The opcode has to be a
    // known one, because the result of the search is used directly.
    int Column(const char* opcode) { return FindParamDef(opcode)->Column; }
    QStringList Headers();
    QStringList ColumnTexts(const char* opcode);
    // Types text into the cursor cell's editor and closes it, without a paint.
    void Type(int col, int row, const QString& text);
    // Types text into a cell of the first row and commits it.
    void Change(const char* opcode, const QString& text) {
        Type(Column(opcode), 1, text);
        Form1->RegionView->HideEditor();
        Paint();
    }
    // repaint() draws before it returns, unlike update(), so whatever a paint commits has been
    // committed on the next line.
    void Paint() { Form1->RegionView->viewport()->repaint(); }
    // grab() has the viewport draw itself anew; OnScreen is the one to use when a test must find
    // out whether a repaint took place.
    QImage Shot() { return Form1->RegionView->viewport()->grab().toImage(); }
    // What the grid shows on the screen now, without painting it again.
    QImage OnScreen() {
        QWidget* viewport = Form1->RegionView->viewport();
        // grabWindow counts from the corner of the window whose id it gets, so the viewport's
        // position within the main window is needed.
        const QPoint at = viewport->mapTo(Form1, QPoint(0, 0));
        return Form1->screen()
            ->grabWindow(Form1->winId(), at.x(), at.y(), viewport->width(), viewport->height())
            .toImage();
    }
    // In viewport coordinates, which suit the mouse events as well as the pictures that Shot and
    // OnScreen return.
    QRect CellArea(int col, int row) {
        const PixelRect r = Grid().CellRect(col, row);
        return QRect(r.Left, r.Top, r.Width(), r.Height());
    }
    // Clicks the middle of the cell, which therefore has to be in view. Row 0 is the header, and
    // column 0 holds the region selectors.
    void Click(int col, int row, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseClick(Form1->RegionView->viewport(), Qt::LeftButton, modifiers,
                          CellArea(col, row).center());
    }
    std::vector<std::string> SelectedSamples();
    QByteArray Stored() const;

    std::unique_ptr<QTemporaryDir> Config;
    std::unique_ptr<TempFolder> Files;
    ScriptedDialogs Answers;
};

void tst_MainWindow::init() {
    Config = std::make_unique<QTemporaryDir>();
    Files = std::make_unique<TempFolder>();
    // Both variables are set before any form exists, so settings are read from and written to the
    // test's own folder and not the user's.
    qputenv("XDG_CONFIG_HOME", Config->path().toUtf8());
    qputenv("XDG_RUNTIME_DIR", Config->path().toUtf8());
    QDir().mkpath(Config->path() + "/Tessaline");
    QFile settings(Config->path() + "/Tessaline/Zumar.conf");
    QVERIFY(settings.open(QIODevice::WriteOnly));
    // Known settings that each test starts from. The file is closed before Start, so that its text
    // is on disk when the program reads it.
    settings.write("audition=No\nclosed=Yes\nnoteStyle=0\n");
    settings.close();
    // A fresh object drops answers and log entries that the test before left behind.
    Answers = ScriptedDialogs();
    NoteDisplayMode = 0;
}

void tst_MainWindow::cleanup() {
    // The forms go first: they hold a pointer to Answers, and their document refers to files in
    // the folders removed below.
    DestroyForms();
    // This global points to the name list inside a document, which has gone with the forms.
    CurrentSampleList = nullptr;
    Files.reset();
    Config.reset();
}

// Runs once after the last test. The catalogue cannot go earlier, because the forms and documents
// of each test use its definitions.
void tst_MainWindow::cleanupTestCase() {
    ClearOpcodeCatalogue();
}

// Dialogs and arguments are set before show(), since a file named in the arguments is opened
// during the start and may already bring up a message.
void tst_MainWindow::Start(const std::vector<std::string>& arguments) {
    CreateForms();
    Form1->SetDialogs(&Answers);
    Form1->SetArguments(arguments);
    // A fixed size, so that the cells that tests click and compare are in view.
    Form1->resize(900, 620);
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    // The start-up work goes on after the window is shown; until Started() the document may not be
    // there yet.
    QTRY_VERIFY(Form1->Started());
    Form1->activateWindow();
    // Key events go to the focus widget in several tests, and there is one only while a window of
    // the program is active.
    QVERIFY(QTest::qWaitForWindowActive(Form1));
}

// Returns the full path. The name may hold folders, as "b/second.sfz" does.
std::string tst_MainWindow::Write(const std::string& name, const std::string& text) {
    const std::string path = Files->Path + "/" + name;
    WriteFile(path, text);
    return path;
}

void tst_MainWindow::Open(const std::string& path) {
    // OpenFileClick asks within the call, so the answer is queued first. With a modified document
    // a second answer has to be queued too, as openAsksAboutUnsavedChanges does.
    Answers.AnswerFile(path);
    Form1->OpenFileClick();
}

QStringList tst_MainWindow::Headers() {
    QStringList headers;
    for (int col = 0; col < Grid().ColCount(); ++col)
        headers << QString::fromStdString(Grid().Cells(col, 0));
    return headers;
}

// Reads the texts of the grid, not the values of the document, from row 1 because row 0 is the
// header. Text that is typed but not committed shows up here as well.
QStringList tst_MainWindow::ColumnTexts(const char* opcode) {
    QStringList texts;
    for (int row = 1; row < Grid().RowCount(); ++row)
        texts << QString::fromStdString(Grid().Cells(Column(opcode), row));
    return texts;
}

void tst_MainWindow::Type(int col, int row, const QString& text) {
    Form1->RegionView->setFocus();
    Form1->RegionView->MoveCursor(col, row);
    // The first key opens the editor and puts that character in. Then everything is selected and
    // the whole text typed over it, so "-12" does not come out as "--12". An empty text would open
    // no editor.
    QTest::keyClicks(Form1->RegionView, text.left(1));
    QVERIFY(Form1->RegionView->EditorMode());
    QLineEdit* editor = Form1->RegionView->CellEditor();
    editor->selectAll();
    QTest::keyClicks(editor, text);
}

// Reads the flag from the document's region and the name from the grid, both by row. The result is
// right only while the grid shows the document in its present order. Names come from the top row
// down, not in the order of the clicks.
std::vector<std::string> tst_MainWindow::SelectedSamples() {
    std::vector<std::string> samples;
    for (int row = 1; row < Grid().RowCount(); ++row)
        if (Form1->Document->FindRegion(row)->Selected)
            samples.push_back(Grid().Cells(Column("sample"), row));
    return samples;
}

// A file that cannot be opened gives an empty array, so a search in it finds nothing.
QByteArray tst_MainWindow::Stored() const {
    QFile file(Config->path() + "/Tessaline/Zumar.conf");
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void tst_MainWindow::startsWithANewDocument() {
    Start();
    SfzInstrument* document = Form1->Document.get();
    QVERIFY(document);
    QCOMPARE(document->ShortName, std::string("New.sfz"));
    QVERIFY(!document->HasFile);
    QVERIFY(!document->Journal.Modified);
    QCOMPARE(Form1->windowTitle(), QString::fromUtf8(MainTitle));
    QCOMPARE(Headers(), (QStringList{"", "sample", "lokey", "hikey"}));
    // The header and one region: a new document is not empty, so there is a row to type into.
    QCOMPARE(Grid().RowCount(), 2);
    QVERIFY(!Form1->Reopen1->isEnabled());
    // Save works without a file, as it then goes on to Save As; Reopen needs a file to read again.
    QVERIFY(Form1->Save1->isEnabled());
    QVERIFY(Form1->TemplatesDocument);
    // New with an unchanged document asks nothing.
    Form1->AddInstClick();
    QCOMPARE(Answers.Log.size(), 0u);
}

void tst_MainWindow::commandLineOpenShowsRegionsAndColumns() {
    // The upper-case extension shows that the name is accepted whatever its case.
    const std::string path = Write("Piano.SFZ", "<region> pan=5 tune=3 sample=b.wav\n"
                                                "<region> cutoff=200 sample=a.wav key=60\n");
    Start({path});
    QCOMPARE(Answers.Log.size(), 0u);
    // Catalogue order, with both members of the range pair that "key" gives.
    QCOMPARE(Headers(), (QStringList{"", "sample", "lokey", "hikey", "tune", "pitch_keycenter",
                                     "cutoff", "pan"}));
    // Sorted by sample on opening, though the file has b.wav first. The cutoff column follows its
    // region, so the value 200 is now in the first row.
    QCOMPARE(ColumnTexts("sample"), (QStringList{"a.wav", "b.wav"}));
    QCOMPARE(ColumnTexts("cutoff"), (QStringList{"200", ""}));
    QCOMPARE(Form1->windowTitle(), QString::fromStdString("Zumar  " + path));
    // The folder is kept with its slash at the end; the next file dialog starts there.
    QCOMPARE(Form1->LastSfzPath, Files->Path + "/");
    QVERIFY(Form1->Reopen1->isEnabled());
    QVERIFY(Form1->recent[0]->isVisible());
    QVERIFY(!Form1->Document->Journal.Modified);
    QCOMPARE(Grid().Selection(), (GridRect{1, 1, 1, 1}));
}

// tune runs from -100 to 100, so 150 is cut to 100. Text that is no number is kept as it is and
// drawn in red, and a value equal to the default is drawn in grey.
void tst_MainWindow::typedValueIsCommittedAtThePaint_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("in range") << "-40"
                              << "-40" << QColor(0, 0, 0);
    QTest::newRow("clamped") << "150"
                             << "100" << QColor(0, 0, 0);
    QTest::newRow("free text") << "abc"
                               << "abc" << QColor(0xFF, 0, 0);
    QTest::newRow("default") << "0"
                             << "0" << QColor(0x80, 0x80, 0x80);
}

void tst_MainWindow::typedValueIsCommittedAtThePaint() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QColor, colour);
    Start({Write("a.sfz", ThreeRegions)});
    const int col = Column("tune");
    SfzParam* param = Form1->Document->GetCellParam(col, 1, true);
    const std::string before = param->GetValueText();
    Type(col, 1, typed);
    // Closing the editor moves the text into the grid and no further: the cell says "150" while
    // the param still holds 5.
    Form1->RegionView->HideEditor();
    QCOMPARE(QString::fromStdString(Grid().Cells(col, 1)), typed);
    QCOMPARE(param->GetValueText(), before); // not before the paint
    QVERIFY(Form1->EditBackupHeld);

    Paint();
    QCOMPARE(QString::fromStdString(param->GetValueText()), shown);
    QCOMPARE(QString::fromStdString(Grid().Cells(col, 1)), shown);
    QVERIFY(Form1->Document->Journal.Modified);
    // The backup is what Escape restores from. It exists from the typing to the commit, after
    // which undo takes over.
    QVERIFY(!Form1->EditBackupHeld);
    Grid().SetSelection({Column("sample"), 2, Column("sample"), 2}); // no focus frame on it
    Paint();
    QVERIFY(HasColour(Shot(), CellArea(col, 1), [&](const QColor& c) {
        return Near(c, colour.red(), colour.green(), colour.blue());
    }));
}

// The paint's drawing sees the committed value, not the text typed over the old one.
void tst_MainWindow::typedValueIsCommittedBeforeTheCellIsDrawn() {
    Start({Write("a.sfz", ThreeRegions)});
    const int col = Column("tune");
    SfzParam* param = Form1->Document->GetCellParam(col, 1, true);
    std::vector<std::string> drawn;
    // The window's own handler is kept and called, so the cell draws as usual while the value it
    // finds at that moment is noted.
    auto draw = Form1->RegionView->OnDrawCell;
    Form1->RegionView->OnDrawCell = [&](QPainter& canvas, int c, int r, const PixelRect& rect,
                                        GridDrawState state) {
        if (c == col && r == 1)
            drawn.push_back(param->GetValueText());
        draw(canvas, c, r, rect, state);
    };
    Type(col, 1, "150");
    Form1->RegionView->HideEditor();
    Paint();
    QVERIFY(!drawn.empty());
    // The first entry counts. If the commit came after the drawing, a later redraw would show 100
    // all the same, but the first one would have seen 5.
    QCOMPARE(drawn.front(), std::string("100")); // clamped already
    QCOMPARE(Grid().Cells(col, 1), std::string("100"));
    QCOMPARE(Form1->TrackBar1->value(), param->Cell.Value);
}

// Drawing reads the document and the grid: typed text waits for the commit.
void tst_MainWindow::drawingCellsWritesNothing() {
    Start({Write("a.sfz", ThreeRegions)});
    SfzInstrument& document = *Form1->Document;
    const int col = Column("tune");
    const std::string before = document.GetCellParam(col, 1, true)->GetValueText();
    Type(col, 1, "-7");
    Form1->RegionView->HideEditor();
    // The newest undo entry serves as a marker: if drawing had changed a value through the
    // journal, another entry would stand here afterwards.
    const UndoEntry* newest = document.Journal.Newest;
    QImage image(Form1->RegionView->viewport()->size(), QImage::Format_RGB32);
    QPainter painter(&image);
    const TStringGrid& grid = Grid();
    // Calls the draw handler directly for each cell, header and selector column included, and onto
    // a separate image. No paint event is involved, so the commit that belongs to one does not
    // run.
    for (int row = 0; row < grid.RowCount(); ++row)
        for (int c = 0; c < grid.ColCount(); ++c)
            Form1->RegionView->OnDrawCell(painter, c, row, grid.CellRect(c, row), {});
    QCOMPARE(grid.Cells(col, 1), std::string("-7"));
    QCOMPARE(document.GetCellParam(col, 1, true)->GetValueText(), before);
    QCOMPARE(document.Journal.Newest, newest);
    QVERIFY(!document.Journal.Modified);
    QVERIFY(Form1->EditBackupHeld);
}

// Committing the low member redraws its partner cell, which must not drop the partner's own text.
void tst_MainWindow::bothMembersOfARangeWrittenBeforeAPaintAreCommitted() {
    Start({Write("a.sfz", ThreeRegions)});
    SfzRegion* region = Form1->Document->FindRegion(1);
    // Written straight into the grid, so both cells are waiting when the one paint comes; typing
    // one after the other might bring a paint in between.
    Grid().SetCell(Column("lokey"), 1, "12");
    Grid().SetCell(Column("hikey"), 1, "50");
    Paint();
    QCOMPARE(region->GetOpcodeText("lokey"), std::string("12"));
    QCOMPARE(region->GetOpcodeText("hikey"), std::string("50"));
    QCOMPARE(Grid().Cells(Column("hikey"), 1), std::string("50"));
}

// A region the grid has not been rebuilt for yet holds no params of the shown columns; painting
// adds none and draws its cells as the unset values a new param would hold.
void tst_MainWindow::cellOfARegionWithoutItsParamDrawsAsAnUnsetOne() {
    Start({Write("a.sfz", ThreeRegions)});
    SfzInstrument& document = *Form1->Document;
    SfzRegion* bare = document.AddRegion();
    document.SortRegions(); // without a sample it sorts first
    QCOMPARE(document.FindRegion(1), bare);
    // Taken after AddRegion and SortRegions, so that just the painting is judged.
    const UndoEntry* newest = document.Journal.Newest;
    const uint8_t modified = document.Journal.Modified;
    Grid().SetSelection({Column("sample"), 2, Column("sample"), 2}); // no focus frame on row 1
    Form1->RegionView->InvalidateGrid();
    const QImage unset = Shot();
    QCOMPARE(bare->Params, nullptr);
    QCOMPARE(document.Journal.Newest, newest);
    QCOMPARE(document.Journal.Modified, modified);

    // Gives the region a param for each shown column. They are all unset, so the second picture
    // has to equal the first, pixel by pixel.
    for (int col = 1; col < Grid().ColCount(); ++col)
        bare->GetOrAddParamAtColumn(col);
    Form1->RegionView->InvalidateGrid();
    QCOMPARE(Shot(), unset);
}

void tst_MainWindow::escapeBeforeThePaintRestoresTheCell_data() {
    QTest::addColumn<QString>("opcode");
    QTest::addColumn<QString>("held");
    QTest::newRow("value") << "tune"
                           << "5";
    // An empty cell's held text goes back too: the value is unset again.
    QTest::newRow("empty cell") << "cutoff"
                                << "";
}

void tst_MainWindow::escapeBeforeThePaintRestoresTheCell() {
    QFETCH(QString, opcode);
    QFETCH(QString, held);
    const QString restored = held;
    const int row = 1;
    Start({Write("a.sfz", ThreeRegions)});
    const int col = Column(opcode.toLatin1().constData());
    // Row 1 is a.wav, which has tune 5 and no cutoff, so the two rows of data cover a set value
    // and an unset one.
    QCOMPARE(QString::fromStdString(Grid().Cells(col, row)), held);
    Type(col, row, "77");
    Form1->RegionView->HideEditor();
    QCOMPARE(Grid().Cells(col, row), std::string("77"));
    // The editor is already closed, so the key goes to the grid, which has to bring the old text
    // back from the backup.
    QTest::keyClick(Form1->RegionView, Qt::Key_Escape);
    QCOMPARE(QString::fromStdString(Grid().Cells(col, row)), restored);
    // The paint that would have committed "77" comes after Escape and must find nothing left to
    // commit.
    Paint();
    const SfzParam* param = Form1->Document->GetCellParam(col, row, true);
    QCOMPARE(QString::fromStdString(param->GetValueText()), restored);
    // An empty text alone would not tell an unset value from one set to nothing, so the cell's
    // state is checked too.
    QCOMPARE(CellIsDefault(param->Cell), held.isEmpty());
    QCOMPARE(QString::fromStdString(Grid().Cells(col, row)), restored);
}

void tst_MainWindow::ctrlSWithoutRepaintSavesTheTypedValue() {
    const std::string path = Write("a.sfz", Saved);
    Start({path});
    Type(Column("tune"), 1, "-12");
    // The editor is still open when the shortcut comes.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(Answers.Log.size(), 0u);
    // The line end is part of the search, so that a longer number beginning with -12 cannot pass
    // for it.
    QVERIFY(ReadFile(path).find("tune=-12\r\n") != std::string::npos);
    QVERIFY(!Form1->Document->Journal.Modified);
}

// The grid's texts belong to the document it was built from, even when another document
// later lives at the same address.
void tst_MainWindow::gridOfAnEarlierDocumentCommitsNothing() {
    Start({Write("a.sfz", ThreeRegions)});
    const int col = Column("tune");
    Grid().SetCell(col, 1, "77"); // typed, not painted yet
    SfzInstrument* document = Form1->Document.get();
    // Destroyed and built again in the same memory, so the window's owning pointer stays valid and
    // the address is the same. A check that compares addresses alone would take the new document
    // for the old one.
    document->~SfzInstrument();
    new (document) SfzInstrument;
    // The old list was part of the destroyed object; the parser needs a list that exists.
    CurrentSampleList = &document->SampleNames;
    ParseStream(document, ThreeRegions);
    document->SortRegions();
    // Loading counts as changes in the journal. It is cleared so that the Modified flag below can
    // come from the grid alone.
    UndoClear(&document->Journal);

    Paint();
    // Commands commit without a paint, so that way is tried as well.
    Form1->CommitCellEdits();
    QVERIFY(!document->Journal.Modified);
    QCOMPARE(document->FindRegion(1)->GetOpcodeText("tune"), std::string("5"));
    // Once the grid shows it, the document's own edits commit as before.
    Form1->RefreshView();
    Grid().SetCell(col, 1, "77");
    Paint();
    QCOMPARE(document->FindRegion(1)->GetOpcodeText("tune"), std::string("77"));
}

// The other region's tune tells whether the command acted on the right value: "Apply to all" has
// to spread the new -12 and not the old 5, while the others leave that region alone.
void tst_MainWindow::commandsThatRebuildTheGridKeepTheTypedValue_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("others"); // tune of the other region afterwards
    QTest::newRow("Select All") << "Select All"
                                << "5";
    QTest::newRow("New Region") << "New Region"
                                << "5";
    QTest::newRow("Apply to all") << "Apply to all"
                                  << "-12";
    QTest::newRow("Sort") << "Sort"
                          << "5";
    QTest::newRow("Copy") << "Copy"
                          << "5";
}

void tst_MainWindow::commandsThatRebuildTheGridKeepTheTypedValue() {
    QFETCH(QString, command);
    QFETCH(QString, others);
    Start({Write("a.sfz", "<region> sample=a.wav tune=5\n<region> sample=b.wav tune=5\n")});
    // Regions are held by pointer because sorting and adding regions move them to other rows; the
    // last comparison asks the region for its present row.
    SfzRegion* typed = Form1->Document->FindRegion(1);
    SfzRegion* other = Form1->Document->FindRegion(2);
    Type(Column("tune"), 1, "-12");
    // The editor is still open and nothing has been painted when the command comes.
    if (command == "Sort") {
        Form1->SortByColumn(Column("tune"));
    } else if (command == "Copy") {
        // Copy needs a selected region. The flag is set directly, as a click on the selector would
        // close the editor before the command comes.
        typed->Selected = true;
        Form1->Copy1->trigger();
        QVERIFY(QGuiApplication::clipboard()->text().contains("tune=-12"));
    } else {
        QAction* action = command == "Select All"   ? Form1->SelectAll1
                          : command == "New Region" ? Form1->NewRegion1
                                                    : Form1->Apply2;
        action->trigger();
    }
    QCOMPARE(QString::fromStdString(typed->GetOpcodeText("tune")), QString("-12"));
    QCOMPARE(QString::fromStdString(other->GetOpcodeText("tune")), others);
    QCOMPARE(QString::fromStdString(Grid().Cells(Column("tune"), typed->Row)), QString("-12"));
}

void tst_MainWindow::saveQuestion_data() {
    QTest::addColumn<DialogResult>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("written");
    // Yes saves and closes, No closes and leaves the file as it was, Cancel does neither.
    QTest::newRow("Yes") << DialogResult::Yes << true << true;
    QTest::newRow("No") << DialogResult::No << true << false;
    QTest::newRow("Cancel") << DialogResult::Cancel << false << false;
}

void tst_MainWindow::saveQuestion() {
    QFETCH(DialogResult, answer);
    QFETCH(bool, closed);
    QFETCH(bool, written);
    const std::string path = Write("a.sfz", Saved);
    Start({path});
    Type(Column("tune"), 1, "9");
    Form1->RegionView->HideEditor();
    Paint();
    // close() asks and waits for the reply within the call, so the reply is queued before it.
    Answers.Answer(answer);
    QCOMPARE(Form1->close(), closed);
    QCOMPARE(Answers.Log.size(), 1u);
    QCOMPARE(Answers.Log[0].Kind, DialogKind::Confirm);
    QCOMPARE(Answers.Log[0].Text, std::string("Do you want to save the changes you have made?"));
    QCOMPARE(Answers.Log[0].Buttons, DialogButtons::YesNoCancel);
    QCOMPARE(ReadFile(path).find("tune=9\r\n") != std::string::npos, written);
    // The run counts as closed only after the shut-down sequence.
    QCOMPARE(Stored().contains("closed=Yes"), closed);
    if (!closed)
        QVERIFY(Form1->isVisible());
}

void tst_MainWindow::saveWritesTheFileUnchanged() {
    const std::string path = Write("a.sfz", Saved);
    Start({path});
    // With the file removed, the text compared below can come only from the save.
    fs::remove(path);
    Form1->Save1Click();
    QCOMPARE(ReadFile(path), Saved);
    QCOMPARE(Answers.Log.size(), 0u);
}

void tst_MainWindow::saveAsWritesTheNewFileAndHeadsTheRecentList() {
    const std::string path = Write("a.sfz", Saved);
    Start({path});
    const std::string copy = Files->Path + "/copy.sfz";
    Answers.AnswerFile(copy);
    Form1->SaveAs1Click();
    QCOMPARE(Answers.Log.size(), 1u);
    QCOMPARE(Answers.Log[0].Request.Title, std::string("Save file"));
    // The dialog offers the document's present path, so a user changes just the part that differs.
    QCOMPARE(Answers.Log[0].Request.FileName, path);
    QCOMPARE(Answers.Log[0].Request.DefaultExt, std::string("sfz"));
    QVERIFY(Answers.Log[0].Request.OverwritePrompt);
    QCOMPARE(ReadFile(copy), Saved);
    // From here on the document belongs to the new file: path, caption and the first recent entry
    // all follow, and the old file moves to second place.
    QCOMPARE(Form1->Document->FullPath, copy);
    QCOMPARE(Form1->windowTitle(), QString::fromStdString("Zumar  " + copy));
    QCOMPARE(Form1->RecentFiles[0], copy);
    QCOMPARE(Form1->RecentFiles[1], path);
    QVERIFY(Form1->Reopen1->isEnabled());

    // A new document has no file: Save goes through Save As, starting in the last folder.
    Form1->AddInstClick();
    const std::string fresh = Files->Path + "/fresh.sfz";
    Answers.AnswerFile(fresh);
    Form1->Save1Click();
    QCOMPARE(Answers.Log.back().Request.InitialDir, Files->Path + "/");
    QCOMPARE(Answers.Log.back().Request.FileName, std::string());
    QVERIFY(fs::exists(fresh));
    QVERIFY(Form1->Document->HasFile);
}

void tst_MainWindow::failedSaveKeepsTheDocumentModified() {
    const std::string path = Write("a.sfz", Saved);
    Write("a.wav", ""); // a sample that exists: saving names it relative to the folder
    Start({path});
    Type(Column("tune"), 1, "9");
    Form1->RegionView->HideEditor();
    Paint();
    // The folder "missing" does not exist, so the file cannot be created there.
    const std::string target = Files->Path + "/missing/b.sfz";
    Answers.AnswerFile(target);
    Form1->SaveAs1Click();
    QCOMPARE(Answers.Log.size(), 2u);
    QCOMPARE(Answers.Log[1].Kind, DialogKind::Warning);
    QVERIFY(Answers.Log[1].Text.starts_with("Could not write file\n" + target + "\n"));
    // Being longer than the fixed part shows that a reason follows the path, whatever its wording
    // on this system.
    QVERIFY(Answers.Log[1].Text.size() > ("Could not write file\n" + target + "\n").size());
    QVERIFY(Form1->Document->Journal.Modified);
    // A failed save must leave all as it was: still modified, still tied to the old file, with
    // that file untouched and no new recent entry. Were Modified cleared, closing the window would
    // lose the edit without a question.
    QCOMPARE(Form1->Document->FullPath, path);
    QCOMPARE(ReadFile(path), Saved);
    QCOMPARE(Form1->RecentFiles.Count(), 1);
    // The sample names stay relative to the document's own folder.
    QCOMPARE(Grid().Cells(Column("sample"), 1), std::string("a.wav"));
    // Closing still asks.
    Answers.Answer(DialogResult::Cancel);
    QVERIFY(!Form1->close());
    QCOMPARE(Answers.Log.back().Kind, DialogKind::Confirm);
}

// After a failure the old name is back in any case, so looking at the end would not show a name
// that was set too early and then taken back. The dialog object notes caption and recent list at
// the moment the warning is shown.
void tst_MainWindow::failedSaveAsNeverShowsTheNewName() {
    // What the window shows while it tells of the failure.
    struct Watching : ScriptedDialogs {
        DialogResult Message(DialogKind kind, const std::string& text,
                             DialogButtons buttons) override {
            Caption = Form1->windowTitle();
            Recent = Form1->RecentFiles.CommaText();
            return ScriptedDialogs::Message(kind, text, buttons);
        }
        QString Caption;
        std::string Recent;
    } answers;
    const std::string path = Write("a.sfz", Saved);
    Write("a.wav", "");
    Start({path});
    const QString caption = Form1->windowTitle();
    const std::string recent = Form1->RecentFiles.CommaText();
    // Start installs Answers, so the watching object can take over only afterwards.
    Form1->SetDialogs(&answers);
    answers.AnswerFile(Files->Path + "/missing/b.sfz");
    Form1->SaveAs1Click();
    // Put back before the comparisons: the local object ends with this function, a failing
    // comparison leaves it at once, and the window must not keep a pointer to it.
    Form1->SetDialogs(&Answers);
    QCOMPARE(answers.Log.back().Kind, DialogKind::Warning);
    QCOMPARE(answers.Caption, caption);
    QCOMPARE(answers.Recent, recent);
    QCOMPARE(Form1->windowTitle(), caption);
    QCOMPARE(Form1->RecentFiles.CommaText(), recent);
    QCOMPARE(Form1->Document->ShortName, std::string("a.sfz"));
}

void tst_MainWindow::openAsksAboutUnsavedChanges_data() {
    QTest::addColumn<DialogResult>("answer");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<bool>("written");
    QTest::newRow("Yes") << DialogResult::Yes << true << true;
    QTest::newRow("No") << DialogResult::No << true << false;
    QTest::newRow("Cancel") << DialogResult::Cancel << false << false;
}

void tst_MainWindow::openAsksAboutUnsavedChanges() {
    QFETCH(DialogResult, answer);
    QFETCH(bool, opened);
    QFETCH(bool, written);
    const std::string path = Write("a.sfz", Saved);
    const std::string chosen = Write("b.sfz", ThreeRegions);
    Start({path});
    Change("tune", "9");
    QVERIFY(Form1->Document->Journal.Modified);
    // Two answers are queued because the document is modified: the file first, then the reply to
    // the save question.
    Answers.AnswerFile(chosen);
    Answers.Answer(answer);
    Form1->OpenFileClick();
    // The file is chosen first, then the question comes.
    QCOMPARE(Answers.Log.size(), 2u);
    QVERIFY(Answers.Log[0].Type == ScriptedDialogs::Asked::What::OpenFiles);
    QCOMPARE(Answers.Log[1].Kind, DialogKind::Confirm);
    QCOMPARE(Answers.Log[1].Text, std::string("Do you want to save the changes you have made?"));
    // The old file is the one the question is about; it gets the edit just for Yes, whichever file
    // is shown in the end.
    if (written)
        QVERIFY(ReadFile(path).find("tune=9\r\n") != std::string::npos);
    else
        QCOMPARE(ReadFile(path), Saved);
    const std::string shown = opened ? chosen : path;
    QCOMPARE(Form1->Document->FullPath, shown);
    QCOMPARE(Form1->windowTitle(), QString::fromStdString("Zumar  " + shown));
    // A newly opened file starts unmodified, while after Cancel the edit is still there and still
    // unsaved.
    QCOMPARE(Form1->Document->Journal.Modified, !opened);
    if (opened) {
        QCOMPARE(ColumnTexts("sample"), (QStringList{"a.wav", "b.wav", "c.wav"}));
        QCOMPARE(Form1->RecentFiles[0], chosen);
    } else {
        QCOMPARE(ColumnTexts("sample"), QStringList{"a.wav"});
        QCOMPARE(Grid().Cells(Column("tune"), 1), std::string("9"));
        QCOMPARE(Form1->RecentFiles.Count(), 1);
    }
}

// The three commands that give up the present document. In each, the user wants to save but then
// cancels the file dialog, which has to stop the whole command and not just the save.
void tst_MainWindow::cancelledSaveAsKeepsTheDocument_data() {
    QTest::addColumn<QString>("command");
    QTest::newRow("New") << "New";
    QTest::newRow("Open") << "Open";
    QTest::newRow("close") << "close";
}

void tst_MainWindow::cancelledSaveAsKeepsTheDocument() {
    QFETCH(QString, command);
    const std::string other = Write("b.sfz", ThreeRegions);
    Start();
    Change("lokey", "60");
    SfzInstrument* document = Form1->Document.get();
    QVERIFY(document->Journal.Modified);
    QVERIFY(!document->HasFile);
    if (command == "Open")
        Answers.AnswerFile(other);
    // Yes goes to the save question. The document has no file, so a file dialog follows, and that
    // one is cancelled.
    Answers.Answer(DialogResult::Yes);
    Answers.CancelFile();
    if (command == "New")
        Form1->AddInstClick();
    else if (command == "Open")
        Form1->OpenFileClick();
    else
        QVERIFY(!Form1->close());
    // Open logs its own file dialog first, so the question is entry 1 there and entry 0 for the
    // other commands.
    const size_t first = command == "Open" ? 1 : 0;
    QCOMPARE(Answers.Log.size(), first + 2);
    QCOMPARE(Answers.Log[first].Kind, DialogKind::Confirm);
    QVERIFY(Answers.Log[first + 1].Type == ScriptedDialogs::Asked::What::SaveFile);
    QCOMPARE(Answers.Log[first + 1].Request.Title, std::string("Save file"));
    // Each question asked had its answer waiting, so nothing was asked beyond the script.
    QCOMPARE(Answers.Unanswered, 0);
    // The same object, not an equal one: the document was not replaced and then restored.
    QCOMPARE(Form1->Document.get(), document);
    QVERIFY(Form1->Document->Journal.Modified);
    QVERIFY(!Form1->Document->HasFile);
    QCOMPARE(Form1->Document->FullPath, std::string());
    QCOMPARE(Grid().Cells(Column("lokey"), 1), std::string("60"));
    QCOMPARE(Form1->windowTitle(), QString::fromUtf8(MainTitle));
    QCOMPARE(Form1->RecentFiles.Count(), 0);
    QVERIFY(!Form1->Reopen1->isEnabled());
    QVERIFY(Form1->isVisible());
    // Nothing was written next to the file that was there.
    QCOMPARE(std::distance(fs::directory_iterator(Files->Path), fs::directory_iterator()), 1);
}

void tst_MainWindow::savedDocumentIsReplacedWithoutAsking_data() {
    QTest::addColumn<bool>("withFile");
    QTest::addColumn<QString>("command");
    QTest::newRow("Save") << true << "Save";
    QTest::newRow("Save As") << true << "Save As";
    QTest::newRow("Save without a file") << false << "Save";
}

void tst_MainWindow::savedDocumentIsReplacedWithoutAsking() {
    QFETCH(bool, withFile);
    QFETCH(QString, command);
    if (withFile)
        Start({Write("a.sfz", Saved)});
    else
        Start();
    Change("lokey", "35");
    QVERIFY(Form1->Document->Journal.Modified);
    const std::string target = Files->Path + "/saved.sfz";
    // A name is needed for Save As, and also for Save when the document has no file yet.
    if (command == "Save As" || !withFile)
        Answers.AnswerFile(target);
    if (command == "Save")
        Form1->Save1Click();
    else
        Form1->SaveAs1Click();
    QVERIFY(!Form1->Document->Journal.Modified);
    QVERIFY(ReadFile(Form1->Document->FullPath).find("lokey=35\r\n") != std::string::npos);
    const size_t asked = Answers.Log.size();
    // The first save logs one file dialog or none. The count is kept so that the command below can
    // be shown to add nothing to it.
    QCOMPARE(asked, withFile && command == "Save" ? 0u : 1u);

    Form1->AddInstClick();
    QCOMPARE(Answers.Log.size(), asked);
    QCOMPARE(Form1->Document->ShortName, std::string("New.sfz"));
    QVERIFY(!Form1->Document->HasFile);
    QCOMPARE(Grid().RowCount(), 2);
    // The single row is a placeholder, so the new document counts as having no content of its own.
    QVERIFY(Form1->Document->FindRegion(1)->Placeholder);
    QVERIFY(!Form1->Reopen1->isEnabled());
}

// With sample as the first sort column, a click on another header makes that one primary and
// sample secondary. lokey gives b, d with 10, then a, c with 20. A second click turns the primary
// order round but leaves the secondary as it was: a, c, b, d. Clicking tune twice and then lokey
// leaves tune descending as the second key: d (8) before b (1), then a (9) before c (2).
void tst_MainWindow::reopenKeepsTheSortOrder_data() {
    QTest::addColumn<QStringList>("clicks"); // header clicks, by column
    QTest::addColumn<QStringList>("order");  // samples from the top row down
    QTest::newRow("descending") << QStringList{"sample"} << QStringList{"d", "c", "b", "a"};
    QTest::newRow("new column, old one second")
        << QStringList{"lokey"} << QStringList{"b", "d", "a", "c"};
    QTest::newRow("descending, old one second")
        << QStringList{"lokey", "lokey"} << QStringList{"a", "c", "b", "d"};
    QTest::newRow("second column ascending")
        << QStringList{"tune", "lokey"} << QStringList{"b", "d", "c", "a"};
    QTest::newRow("second column descending")
        << QStringList{"tune", "tune", "lokey"} << QStringList{"d", "b", "a", "c"};
}

void tst_MainWindow::reopenKeepsTheSortOrder() {
    QFETCH(QStringList, clicks);
    QFETCH(QStringList, order);
    const std::string path = Write("a.sfz", "<region> sample=c lokey=20 tune=2\n"
                                            "<region> sample=a lokey=20 tune=9\n"
                                            "<region> sample=d lokey=10 tune=8\n"
                                            "<region> sample=b lokey=10 tune=1\n");
    Start({path});
    QCOMPARE(ColumnTexts("sample"), (QStringList{"a", "b", "c", "d"}));
    // The column is looked up for each click, and row 0 is the header.
    for (const QString& opcode : clicks)
        Click(Column(opcode.toLatin1().constData()), 0);
    QCOMPARE(ColumnTexts("sample"), order);
    const int32_t sortColumn = Form1->Document->SortColumn;
    const uint8_t sortAscending = Form1->Document->SortAscending;
    const int32_t secondColumn = Form1->Document->SecondSortColumn;
    const uint8_t secondAscending = Form1->Document->SecondSortAscending;
    // Sorting changes the view and not the content, so it must not lead to a save question on
    // Reopen.
    QVERIFY(!Form1->Document->Journal.Modified);
    // A region added on disk shows that the file is read again.
    WriteFile(path, ReadFile(path) + "<region> sample=e lokey=30 tune=0\n");

    Form1->Reopen1Click();
    QCOMPARE(Answers.Log.size(), 0u);
    QCOMPARE(Form1->Document->FullPath, path);
    QCOMPARE(Form1->Document->CountRegions(), 5);
    QCOMPARE(Form1->Document->SortColumn, sortColumn);
    QCOMPARE(Form1->Document->SortAscending, sortAscending);
    QCOMPARE(Form1->Document->SecondSortColumn, secondColumn);
    QCOMPARE(Form1->Document->SecondSortAscending, secondAscending);
    QStringList texts = ColumnTexts("sample");
    // Where the added region lands depends on the sort. Without it, the other four have to stand
    // exactly as before.
    texts.removeAll("e");
    QCOMPARE(texts, order);
    QVERIFY(Form1->Reopen1->isEnabled());
}

void tst_MainWindow::recentFiles() {
    const std::string a = Write("a.sfz", Saved);
    const std::string b = Write("b.sfz", Saved);
    const std::string bank = Write("c.sf2", "");
    Start();
    Open(a);
    Open(b);
    Open(a);
    // Three openings but two entries: a file opened again moves to the top and is not listed
    // twice.
    QCOMPARE(Form1->RecentFiles.Count(), 2);
    QCOMPARE(Form1->RecentFiles[0], a);
    QCOMPARE(Form1->RecentFiles[1], b);
    QCOMPARE(Form1->recent[0]->text(), QString::fromStdString(a));
    QVERIFY(Form1->recent[1]->isVisible());
    QVERIFY(!Form1->recent[2]->isVisible());

    // A click opens the entry; an entry that is no .sfz file does nothing.
    Form1->recent0Click(1);
    QCOMPARE(Form1->Document->FullPath, b);
    QCOMPARE(Form1->RecentFiles[0], b);
    // Put in directly, since such a file would not get into the list by being opened here. It is
    // taken out again below, so that index 1 is a.sfz once more.
    Form1->RecentFiles.Insert(0, bank);
    Form1->recent0Click(0);
    QCOMPARE(Form1->Document->FullPath, b);
    Form1->RecentFiles.Delete(0);

    // A missing file is dropped without a message.
    fs::remove(a);
    const size_t asked = Answers.Log.size();
    Form1->recent0Click(1);
    // Neither a message nor a dialog: the count is the same, and the entry is gone from both list
    // and menu.
    QCOMPARE(Answers.Log.size(), asked);
    QCOMPARE(Form1->RecentFiles.Count(), 1);
    QCOMPARE(Form1->RecentFiles[0], b);
    QVERIFY(!Form1->recent[1]->isVisible());

    // Five are kept at exit.
    for (int i = 0; i < 6; ++i)
        Open(Write("n" + std::to_string(i) + ".sfz", Saved));
    // The list is written on closing. With b.sfz and six more opened there are more than five
    // candidates; the newest, n5, is recent0 and the last one stored is recent4.
    QVERIFY(Form1->close());
    const QByteArray stored = Stored();
    QVERIFY(stored.contains(QByteArray::fromStdString("recent0=" + Files->Path + "/n5.sfz\n")));
    QVERIFY(stored.contains("recent4="));
    QVERIFY(!stored.contains("recent5="));
}

void tst_MainWindow::recentItemsAreShortened() {
    Start();
    const std::string deep =
        Write("a-rather-long-folder-name/another-long-folder-name/yet-another-folder/"
              "still-more-folders/piano.sfz",
              Saved);
    Open(deep);
    const QString caption = Form1->recent[0]->text();
    // The middle of the path is cut and the file name kept whole, so entries can still be told
    // apart. The limit is 200 pixels in the window's font.
    QVERIFY(caption.endsWith("/piano.sfz"));
    QVERIFY(caption.contains("..."));
    QVERIFY(QFontMetrics(Form1->font()).horizontalAdvance(caption) <= 200);
}

void tst_MainWindow::headerClicksSortWithArrows() {
    Start({Write("a.sfz", ThreeRegions)});
    const int lokey = Column("lokey");
    const int sample = Column("sample");
    QCOMPARE(ColumnTexts("sample"), (QStringList{"a.wav", "b.wav", "c.wav"}));
    // Looks for picture number index in the bottom right corner of the header cell, 16 pixels from
    // the right and 14 from the bottom. Just the fully opaque pixels are compared; through the
    // others the header's own background shows. In the calls below, 2 marks the primary column
    // ascending, 3 descending, and 4 the secondary column ascending.
    auto arrow = [&](int col, int index) {
        Paint();
        const QImage shot = Shot();
        const QRect area = CellArea(col, 0);
        const QImage picture = ImageList24x12().Image(index);
        const QPoint at(area.right() + 1 - 16, area.bottom() + 1 - 14);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (qAlpha(picture.pixel(x, y)) == 255 &&
                    shot.pixel(at + QPoint(x, y)) != picture.pixel(x, y))
                    return false;
        return true;
    };
    QVERIFY(arrow(sample, 2));

    Click(lokey, 0);
    QCOMPARE(ColumnTexts("lokey"), (QStringList{"10", "20", "30"}));
    QVERIFY(arrow(lokey, 2));
    QVERIFY(arrow(sample, 4)); // the old primary column is now the secondary one
    Click(lokey, 0);
    QCOMPARE(ColumnTexts("lokey"), (QStringList{"30", "20", "10"}));
    QVERIFY(arrow(lokey, 3));
    // Header clicks choose no cell, and sorting is no change to the document.
    QCOMPARE(Form1->CurrentCol, -1);
    QVERIFY(!Form1->Document->Journal.Modified);
}

void tst_MainWindow::selectorClicks() {
    Start({Write("a.sfz", ThreeRegions)});
    using Samples = std::vector<std::string>;
    QCOMPARE(SelectedSamples(), Samples{});
    Click(0, 1);
    QCOMPARE(SelectedSamples(), (Samples{"a.wav"}));
    // A click in the selector column picks regions, so there is no current cell any more.
    QCOMPARE(Form1->CurrentRow, -1);
    Click(0, 3, Qt::ControlModifier);
    QCOMPARE(SelectedSamples(), (Samples{"a.wav", "c.wav"}));
    // Ctrl takes row 1 out again, and that click also makes row 1 the anchor for the next Shift.
    Click(0, 1, Qt::ControlModifier);
    QCOMPARE(SelectedSamples(), (Samples{"c.wav"}));
    Click(0, 2, Qt::ShiftModifier); // from the anchor, row 1
    QCOMPARE(SelectedSamples(), (Samples{"a.wav", "b.wav"}));
    // A plain click selects row 3 alone and moves the anchor there, so the next range runs from 3
    // up to 1.
    Click(0, 3);
    Click(0, 1, Qt::ShiftModifier | Qt::ControlModifier); // the range added to what is selected
    QCOMPARE(SelectedSamples(), (Samples{"a.wav", "b.wav", "c.wav"}));
    Click(0, 2);
    QCOMPARE(SelectedSamples(), (Samples{"b.wav"}));
    // The corner above the selectors takes all regions.
    Click(0, 0);
    QCOMPARE(SelectedSamples(), (Samples{"a.wav", "b.wav", "c.wav"}));
    // A selected region's cells draw on the darker background.
    Paint();
    // The corner pixel of the cell is used because no text reaches it. Row 2 is selected at this
    // point.
    QCOMPARE(Shot().pixelColor(CellArea(Column("sample"), 2).bottomRight()),
             QColor(0xE8, 0xE8, 0xE8));
    // A click on a data cell selects that cell, not regions.
    Click(Column("lokey"), 2);
    QCOMPARE(SelectedSamples(), Samples{});
    QCOMPARE(Grid().Selection(), (GridRect{Column("lokey"), 2, Column("lokey"), 2}));
}

void tst_MainWindow::rangePartnerCellIsRedrawn_data() {
    QTest::addColumn<QString>("typed"); // the member typed into
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("partner"); // the cell whose bar changes
    QTest::addColumn<int>("kept");        // a pixel column that stays in the bar
    // One pixel stands for one key here, and the hikey cell begins at 64. With hikey at 60 the bar
    // ends at pixel 60 of the lokey cell, so 61 is cleared. With lokey at 80 it begins at 80 - 64
    // = 16 of the hikey cell, so 15 is cleared.
    QTest::addColumn<int>("cleared");     // a pixel column that leaves it
    // lokey 36, hikey 96 on a scale of 128 pixels over the two 64-pixel cells.
    QTest::newRow("hikey lowered") << "hikey"
                                   << "60"
                                   << "lokey" << 60 << 61;
    QTest::newRow("lokey raised") << "lokey"
                                  << "80"
                                  << "hikey" << 16 << 15;
}

void tst_MainWindow::rangePartnerCellIsRedrawn() {
    QFETCH(QString, typed);
    QFETCH(QString, value);
    QFETCH(QString, partner);
    QFETCH(int, kept);
    QFETCH(int, cleared);
    Start({Write("a.sfz", "<region> sample=a.wav lokey=36 hikey=96\n")});
    const int col = Column(typed.toLatin1().constData());
    const QRect area = CellArea(Column(partner.toLatin1().constData()), 1);
    QCOMPARE(area.width(), 64);
    // The top pixel row of a cell holds no text, only the background and the bar.
    auto pixel = [&](int x) { return OnScreen().pixelColor(area.left() + x, area.top()); };
    auto bar = [](const QColor& c) { return Near(c, 0xDD, 0xEE, 0xDD); };
    auto background = [](const QColor& c) { return Near(c, 0xFF, 0xFF, 0xFF); };
    Type(col, 1, value);
    QTest::qWait(50); // everything drawn with the editor still open: nothing committed yet
    QVERIFY(bar(pixel(kept)));
    QVERIFY(bar(pixel(cleared)));

    // Return ends the edit. The partner cell has no change of its own, so its old bar stays on
    // screen unless the commit asks for it to be redrawn.
    QTest::keyClick(Form1->RegionView->CellEditor(), Qt::Key_Return);
    // The repaint arrives through the event loop, so the pixel is polled. Once it has changed, the
    // rest can be read directly.
    QTRY_VERIFY(background(pixel(cleared)));
    QVERIFY(bar(pixel(kept)));
    QCOMPARE(Grid().Cells(col, 1), value.toStdString());
}

// A refresh keeps the selected regions. A resize selects the grid's cursor cell again, which ends
// the region selection: that cell is tune in row 2 from the first click, or sample in row 1 when a
// refresh has moved the cursor back.
void tst_MainWindow::resizeRunsTheCellSelection_data() {
    QTest::addColumn<QStringList>("steps"); // "refresh" or "resize"
    QTest::addColumn<bool>("kept");         // the region selection survives
    QTest::addColumn<QString>("opcode");    // the cell selection ran for this cell, "" if not
    QTest::addColumn<int>("row");
    QTest::newRow("refresh") << QStringList{"refresh"} << true << "" << -1;
    QTest::newRow("resize") << QStringList{"resize"} << false << "tune" << 2;
    QTest::newRow("resize after a refresh")
        << QStringList{"refresh", "resize"} << false << "sample" << 1;
}

void tst_MainWindow::resizeRunsTheCellSelection() {
    QFETCH(QStringList, steps);
    QFETCH(bool, kept);
    QFETCH(QString, opcode);
    QFETCH(int, row);
    Start({Write("a.sfz", ThreeRegions)});
    using Samples = std::vector<std::string>;
    const int tune = Column("tune");
    // Puts the grid's cursor on tune in row 2. The selector clicks after it clear CurrentCol and
    // CurrentRow, but the grid still remembers the cell.
    Click(tune, 2);
    Click(0, 1);
    Click(0, 3, Qt::ControlModifier);
    QCOMPARE(SelectedSamples(), (Samples{"a.wav", "c.wav"}));
    QCOMPARE(Form1->CurrentCol, -1);
    for (const QString& step : steps) {
        if (step == "refresh") {
            Form1->RefreshView();
        } else {
            // A smaller size, so the resize is a real change; the window system may apply it
            // later, hence the wait.
            const QSize size = Form1->size() - QSize(60, 40);
            Form1->resize(size);
            QTRY_COMPARE(Form1->size(), size);
        }
    }
    QCOMPARE(SelectedSamples(), kept ? (Samples{"a.wav", "c.wav"}) : Samples{});
    const int col = opcode.isEmpty() ? -1 : Column(opcode.toLatin1().constData());
    QCOMPARE(Form1->CurrentCol, col);
    QCOMPARE(Form1->CurrentRow, row);
    // tune is a number and gets the slider, so its being visible tells whether the cell selection
    // ran to its end.
    QCOMPARE(Form1->TrackBar1->isVisible(), opcode == "tune");
}

void tst_MainWindow::inputControls() {
    Start({Write("a.sfz", ThreeRegions)});
    const int tune = Column("tune");
    Click(tune, 1);
    QVERIFY(Form1->TrackBar1->isVisible());
    QVERIFY(!Form1->ComboBox1->isVisible());
    QCOMPARE(Form1->TrackBar1->minimum(), -100);
    QCOMPARE(Form1->TrackBar1->maximum(), 100);
    QCOMPARE(Form1->TrackBar1->value(), 5);
    const QRect cell = Form1->RegionView->CellRectOnView(tune, 1);
    // The slider is 5 pixels wider than the cell on each side: x is the cell's left edge less 5,
    // the width is the cell's plus 10.
    QCOMPARE(Form1->TrackBar1->x(), Form1->RegionView->x() + cell.left() - 5);
    QCOMPARE(Form1->TrackBar1->width(), cell.width() + 10);

    Form1->TrackBar1->setFocus();
    QTest::keyClick(Form1->TrackBar1, Qt::Key_Right);
    // Moving the slider writes to the document and to the grid at once, with no paint between as
    // there is for typed text.
    QCOMPARE(Form1->Document->GetCellParam(tune, 1, true)->GetValueText(), std::string("6"));
    QCOMPARE(Grid().Cells(tune, 1), std::string("6"));

    // The low member of a range pair spans both pair columns.
    Click(Column("hikey"), 2);
    QVERIFY(Form1->TrackBar1->isVisible());
    QCOMPARE(Form1->TrackBar1->x(),
             Form1->RegionView->x() + Form1->RegionView->CellRectOnView(Column("lokey"), 2).left() -
                 5);

    const int trigger = Column("trigger");
    // Row 2 is b.wav, the region with trigger=release. An opcode with a fixed set of words gets
    // the list in place of the slider.
    Click(trigger, 2);
    QVERIFY(Form1->ComboBox1->isVisible());
    QVERIFY(!Form1->TrackBar1->isVisible());
    QCOMPARE(Form1->ComboBox1->currentText(), QString("release"));
    Form1->ComboBox1->setFocus();
    QTest::keyClick(Form1->ComboBox1, Qt::Key_Down);
    // Which word comes next is up to the list, so grid and document are compared with the list
    // itself, and then checked to differ from the old word.
    QCOMPARE(Grid().Cells(trigger, 2), Form1->ComboBox1->currentText().toStdString());
    QCOMPARE(Form1->Document->GetCellParam(trigger, 2, true)->GetValueText(),
             Grid().Cells(trigger, 2));
    QVERIFY(Grid().Cells(trigger, 2) != "release");

    Click(Column("sample"), 1);
    QVERIFY(Form1->ComboBox1->isVisible()); // the document's sample list is not empty
    // The controls are placed over a cell; when the grid scrolls they would stand over another
    // one, so they are hidden.
    Form1->RegionViewTopLeftChanged();
    QVERIFY(!Form1->ComboBox1->isVisible());
}

void tst_MainWindow::inputControlsFollowTheViewMenu() {
    Start();
    Click(Column("sample"), 1);
    // A new document has no samples: the button offers to add some.
    QVERIFY(Form1->Button1->isVisible());
    QCOMPARE(Form1->Button1->text(), QString("Add"));
    // Switching the setting off hides a control that is already showing, and cells clicked
    // afterwards bring none up. Switching it on again takes effect with the next click on a cell.
    Form1->InputControls1->trigger();
    QVERIFY(!Form1->Button1->isVisible());
    Click(Column("lokey"), 1);
    QVERIFY(!Form1->TrackBar1->isVisible());
    Form1->InputControls1->trigger();
    Click(Column("hikey"), 1);
    QVERIFY(Form1->TrackBar1->isVisible());
}

// 30 rows with 20 in view make row 10 the start of the last page. From there the top row stays 10
// although 5 rows are added. From row 4, an earlier page, it moves on by the number of rows added:
// 4 + 5 = 9.
void tst_MainWindow::scrollRestore_data() {
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("added");
    QTest::addColumn<int>("restored");
    QTest::newRow("last page, 30 to 35 rows") << 10 << 5 << 10;
    QTest::newRow("unchanged count") << 10 << 0 << 10;
    QTest::newRow("earlier page") << 4 << 5 << 9;
}

void tst_MainWindow::scrollRestore() {
    QFETCH(int, top);
    QFETCH(int, added);
    QFETCH(int, restored);
    std::string text;
    // 29 regions and the header make 30 rows. Counting from 100 gives all names the same length,
    // so they sort by number.
    for (int i = 0; i < 29; ++i)
        text += "<region> sample=s" + std::to_string(100 + i) + ".wav\n";
    Start({Write("a.sfz", text)});
    QCOMPARE(Grid().RowCount(), 30);
    // Room for the header and 20 whole rows.
    GridView* view = Form1->RegionView;
    const int rowHeight = Grid().DefaultRowHeight();
    const int frame = view->height() - view->viewport()->height();
    // The height is 21 rows, one of them the header, and half a row more. The half row must not be
    // counted as visible, and the frame is added because the height set is that of the whole view.
    view->setFixedHeight(21 * rowHeight + rowHeight / 2 + frame);
    QTRY_COMPARE(Grid().VisibleRowCount(), 20);
    Grid().SetTopRow(top);
    QCOMPARE(Grid().TopRow(), top);
    // Added to the document alone; the grid learns of them through RefreshView, which is where the
    // top row is worked out.
    for (int i = 0; i < added; ++i)
        Form1->Document->AddRegion();
    Form1->RefreshView();
    QCOMPARE(Grid().RowCount(), 30 + added);
    QCOMPARE(Grid().TopRow(), restored);
}

void tst_MainWindow::invalidFile_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("rows");
    QTest::newRow("control byte") << QByteArray("<region> sample=a.wav\n\x01\n", 25) << 1;
    QTest::newRow("no region") << QByteArray("// only a comment\n") << 1;
}

// Both files can be read but not accepted. The first entry in the log is the file dialog, the
// second the message. What is left has to be a document without a file: no path, the plain caption
// and no recent entry, with one region to type into.
void tst_MainWindow::invalidFile() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, rows);
    const std::string path = Write("bad.sfz", bytes.toStdString());
    Start();
    Open(path);
    QCOMPARE(Answers.Log.size(), 2u);
    QCOMPARE(Answers.Log[1].Kind, DialogKind::Plain);
    QCOMPARE(Answers.Log[1].Text, std::string("Not a valid sfz file"));
    QVERIFY(!Form1->Document->HasFile);
    QCOMPARE(Form1->Document->FullPath, std::string());
    QCOMPARE(Form1->Document->CountRegions(), rows);
    QCOMPARE(Form1->windowTitle(), QString::fromUtf8(MainTitle));
    QCOMPARE(Form1->RecentFiles.Count(), 0);
    // The common ending of an open still runs.
    QVERIFY(Form1->Reopen1->isEnabled());
}

void tst_MainWindow::unreadableFileIsReported() {
    Start();
    const std::string path = Files->Path + "/gone.sfz";
    Open(path);
    // The dialog, the warning with the system's reason, and then the message that the content is
    // not valid, since nothing was read.
    QCOMPARE(Answers.Log.size(), 3u);
    QVERIFY(!Answers.Log[0].Request.MustExist); // the missing name could be typed
    QCOMPARE(Answers.Log[1].Kind, DialogKind::Warning);
    QVERIFY(Answers.Log[1].Text.starts_with("Could not read file\n" + path + "\n"));
    QCOMPARE(Answers.Log[2].Text, std::string("Not a valid sfz file"));
    QVERIFY(!Form1->Document->HasFile);
    QCOMPARE(Form1->Document->CountRegions(), 1);
}

void tst_MainWindow::namedPipeIsNotRead_data() {
    QTest::addColumn<bool>("commandLine");
    QTest::newRow("Open") << false;
    QTest::newRow("command line") << true;
}

void tst_MainWindow::namedPipeIsNotRead() {
    QFETCH(bool, commandLine);
    const std::string path = Files->Path + "/pipe.sfz";
    // Opening a pipe to read waits until someone opens it to write, so a program that tried it
    // would hang. The type of the file has to be checked before it is opened.
    QCOMPARE(::mkfifo(path.c_str(), 0600), 0);
    bool blocked = false;
    auto watchdog = std::make_unique<PipeWatchdog>(path, blocked);
    if (commandLine) {
        Start({path});
    } else {
        Start();
        Open(path);
    }
    // The watchdog is ended before the flag is read, as it works on the variable through a
    // reference.
    watchdog.reset();
    QVERIFY(!blocked);
    std::vector<std::string> messages;
    // Open logs a file dialog that the command line does not, so just the messages are compared
    // and both rows can expect the same.
    for (const ScriptedDialogs::Asked& asked : Answers.Log)
        if (asked.Type == ScriptedDialogs::Asked::What::Message)
            messages.push_back(asked.Text);
    QCOMPARE(messages,
             (std::vector<std::string>{"Could not read file\n" + path + "\nNot a regular file",
                                       "Not a valid sfz file"}));
    QVERIFY(!Form1->Document->HasFile);
}

void tst_MainWindow::escClosesRegionToolsOverTheMainWindow() {
    // A tool window counts as active while its main window is: activate the windows themselves.
    const auto activate = [](QWidget* window) {
        window->windowHandle()->requestActivate();
        QTRY_COMPARE(QApplication::activeWindow(), window);
    };
    Start();
    // The help window is the witness: Escape in the main window closes it, so it shows which
    // window's Escape has run.
    Form1->ShowHelp("\nTitle\n\nText", 100, 100);
    Form1->RegionToolsClick();
    activate(Tools);
    QVERIFY(QApplication::focusWidget() && QApplication::focusWidget()->window() == Tools);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!Tools->isVisible());
    // Closing by Escape also clears the wish to keep the tools open, so they do not come back by
    // themselves.
    QVERIFY(!Tools->KeepOpen);
    QVERIFY(HelpForm->isVisible()); // the main window's Esc did not run

    // In the main window Esc is the main window's.
    Form1->RegionToolsClick();
    activate(Form1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!HelpForm->isVisible());
    QVERIFY(Tools->isVisible());
}

void tst_MainWindow::windowsOpenInsideTheScreen() {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // frameGeometry() takes in the title bar and borders, which have to stay reachable too.
    const auto inside = [&area](const QWidget* window) {
        return area.contains(window->frameGeometry());
    };
    // A main window bigger than the screen.
    CreateForms();
    Form1->SetDialogs(&Answers);
    Form1->resize(area.width() + 300, area.height() + 200);
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    QTRY_VERIFY(Form1->Started());
    QVERIFY(inside(Form1));

    // The main window pushed over the bottom right corner: what opens from it stays on screen.
    Form1->move(area.right() - 200, area.bottom() - 150);
    QCoreApplication::processEvents();
    // 20 pixels from the corner, so the tool window would lie almost wholly outside if it opened
    // where it was left.
    Tools->move(area.right() - 20, area.bottom() - 20);
    Form1->RegionToolsClick();
    QVERIFY(inside(Tools));
    const QRect main = Form1->frameGeometry();
    // Asks for the help text at a point close to the window's bottom right corner, which is itself
    // off the screen by now.
    Form1->ShowHelp("\nTitle\n\nText", main.right() - 10, main.bottom() - 10);
    QVERIFY(HelpForm->isVisible());
    QVERIFY(inside(HelpForm));
    Form6->move(area.right() - 10, area.bottom() - 10);
    Form1->KeyboardClick();
    QVERIFY(Form6->isVisible());
    QVERIFY(inside(Form6));
}

void tst_MainWindow::pastedLinesBecomeBlanksInOneCell_data() {
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("cell");
    // Each control character becomes one blank: the tab gives one, the line end of two characters
    // gives two.
    QTest::newRow("spreadsheet cells") << "Soft.wav\tLoud.wav\r\nPad.wav"
                                       << "Soft.wav Loud.wav  Pad.wav";
    // The literal is split after \x01 because a hex escape takes in all hex digits that follow,
    // and "b" is one.
    QTest::newRow("control bytes") << QString::fromLatin1("a\x01"
                                                          "b\x1f.wav")
                                   << "a b .wav";
}

void tst_MainWindow::pastedLinesBecomeBlanksInOneCell() {
    QFETCH(QString, clipboard);
    QFETCH(QString, cell);
    const std::string path = Write("a.sfz", "<region> sample=x.wav\n<region> sample=y.wav\n");
    Start({path});
    const int col = Column("sample");
    Form1->RegionView->MoveCursor(col, 1);
    QGuiApplication::clipboard()->setText(clipboard);
    // No editor is open, so the text goes into the cursor cell. Lines and tabs must not spread to
    // other cells or break the line in the file.
    Form1->Paste1->trigger();
    QCOMPARE(QString::fromStdString(Grid().Cells(col, 1)), cell);
    Paint();
    // The paint before has committed the text, so the saved file and the reopened document show
    // what became of it.
    Form1->Save1->trigger();

    // The file reads back with the same values in the same regions.
    Form1->Reopen1->trigger();
    QCOMPARE(Form1->Document->CountRegions(), 2);
    QCOMPARE(ColumnTexts("sample").size(), 2);
    QVERIFY(ColumnTexts("sample").contains(cell.trimmed()));
    QVERIFY(ColumnTexts("sample").contains("y.wav"));
}

void tst_MainWindow::clipboardKeysActOnTheCellEditorsText_data() {
    QTest::addColumn<QKeySequence>("cut");
    QTest::addColumn<QKeySequence>("copy");
    QTest::addColumn<QKeySequence>("paste");
    QTest::newRow("Ctrl") << QKeySequence(Qt::CTRL | Qt::Key_X)
                          << QKeySequence(Qt::CTRL | Qt::Key_C)
                          << QKeySequence(Qt::CTRL | Qt::Key_V);
    QTest::newRow("Insert and Delete")
        << QKeySequence(Qt::SHIFT | Qt::Key_Delete) << QKeySequence(Qt::CTRL | Qt::Key_Insert)
        << QKeySequence(Qt::SHIFT | Qt::Key_Insert);
}

// The main window has its own clipboard commands for regions. While the cell editor is open, the
// same keys have to work on the editor's text, in both sets of shortcuts.
void tst_MainWindow::clipboardKeysActOnTheCellEditorsText() {
    QFETCH(QKeySequence, cut);
    QFETCH(QKeySequence, copy);
    QFETCH(QKeySequence, paste);
    Start({Write("a.sfz", ThreeRegions)});
    const int col = Column("sample");
    Type(col, 1, "grand piano.wav");
    QLineEdit* editor = Form1->RegionView->CellEditor();
    QClipboard* clipboard = QGuiApplication::clipboard();

    // The first six characters are "grand ", blank included, which leaves "piano.wav" after the
    // cut.
    editor->setSelection(0, 6);
    QTest::keySequence(editor, cut);
    QVERIFY(Form1->RegionView->EditorMode());
    QCOMPARE(editor->text(), QString("piano.wav"));
    QCOMPARE(clipboard->text(), QString("grand "));

    editor->end(false);
    // The line break in the clipboard turns into a blank, as a cell holds one line.
    clipboard->setText("\nSoft");
    QTest::keySequence(editor, paste);
    QCOMPARE(editor->text(), QString("piano.wav Soft"));

    editor->setSelection(0, 5);
    QTest::keySequence(editor, copy);
    QCOMPARE(clipboard->text(), QString("piano"));
    QCOMPARE(editor->text(), QString("piano.wav Soft"));

    // Return closes the editor and the paint commits, so the document gets the text as cut and
    // pasted.
    QTest::keyClick(editor, Qt::Key_Return);
    Paint();
    QCOMPARE(Form1->Document->FindRegion(1)->GetOpcodeText("sample"),
             std::string("piano.wav Soft"));
}

void tst_MainWindow::copiedRegionsFindTheirSamplesFromAnotherFolder() {
    WriteFile(Files->Path + "/a/s/piano.wav", "");
    const std::string first = Write("a/first.sfz", "<region> sample=s/piano.wav lokey=60\n");
    const std::string second = Write("b/second.sfz", "<region> sample=x.wav lokey=10\n");
    Start({first});
    Form1->SelectAll1->trigger();
    Form1->Copy1->trigger();
    // The copied text holds the full path, since a relative name would point elsewhere once pasted
    // into a document of another folder.
    QVERIFY(QGuiApplication::clipboard()->text().contains(
        QString::fromStdString("sample=" + Files->Path + "/a/s/piano.wav")));

    Open(second);
    Form1->Paste1->trigger();
    const std::string pasted = Files->Path + "/a/s/piano.wav";
    QVERIFY(ColumnTexts("sample").contains(QString::fromStdString(pasted)));
    const SfzSample* entry = Form1->Document->SampleChain;
    // Looks the entry up by name in the linked list; a null result means that pasting added no
    // such sample.
    while (entry && entry->Name != pasted)
        entry = entry->Next;
    QVERIFY(entry);
    QCOMPARE(entry->Path(), pasted);
    Form1->Save1->trigger();
    const std::string saved = ReadFile(second);
    // Saving makes the name relative to the document's folder again: from b, the file is at
    // ../a/s/piano.wav.
    QVERIFY(saved.find("sample=../a/s/piano.wav\r\n") != std::string::npos);
    QVERIFY(saved.find("sample=x.wav\r\n") != std::string::npos);

    // Pasted back into the first document, both regions name the one file as before.
    Open(first);
    Form1->Paste1->trigger();
    Form1->Save1->trigger();
    Form1->Reopen1->trigger();
    // The pasted full path lies in this document's own folder, so after the save both regions use
    // the same short name.
    QCOMPARE(ColumnTexts("sample"), (QStringList{"s/piano.wav", "s/piano.wav"}));
    QCOMPARE(Answers.Unanswered, 0);
}

void tst_MainWindow::samplesWhoseNamesTheFileCannotHoldAreRefused() {
    Start();
    // Names that would not read back from a line of text: a blank followed by something like an
    // opcode, header brackets, blanks at either end, and control bytes.
    const std::vector<std::string> refused = {
        Files->Path + "/Piano vel=64.wav", Files->Path + "/a<b>.wav",
        Files->Path + "/ Lead.wav",        Files->Path + "/Tail.wav ",
        Files->Path + "/Bell\x01.wav",     Files->Path + "/Gong\x1a.wav"};
    const std::string kept = Files->Path + "/Good Piano.wav";
    std::vector<std::string> chosen = refused;
    // The good name stands among the bad ones, so this also shows that a refusal does not end the
    // list.
    chosen.insert(chosen.begin() + 1, kept);
    for (const std::string& file : chosen)
        WriteFile(file, "");
    Answers.AnswerFiles(chosen);
    // Ok is for the warning, Yes for the question whether to create regions.
    Answers.Answer(DialogResult::Ok);
    Answers.Answer(DialogResult::Yes);
    Form1->AddSampleClick();

    QCOMPARE(Answers.Log.size(), 3u);
    std::string listed;
    for (const std::string& file : refused)
        listed += file + "\n";
    QCOMPARE(Answers.Log[1].Kind, DialogKind::Warning);
    QCOMPARE(Answers.Log[1].Text,
             "Could not add samples\n" + listed + "An sfz file cannot hold these file names");
    QCOMPARE(Answers.Log[2].Text, std::string("Create regions"));
    QCOMPARE(ColumnTexts("sample"), QStringList{"Good Piano.wav"});
    int entries = 0;
    // Counts the entries that are listed and have a name. The refused files must not leave any
    // behind, even ones without a region.
    for (const SfzSample* entry = Form1->Document->SampleChain; entry; entry = entry->Next)
        entries += entry->Listed && !entry->Name.empty();
    QCOMPARE(entries, 1);
}

// The question is needed when the file to be written is the one that was read with its includes,
// as its include lines would be lost. Save As to another file leaves the original alone, so that
// row expects no question and its answer goes unused.
void tst_MainWindow::savingAFileWithIncludesAsksFirst_data() {
    QTest::addColumn<bool>("saveAs");
    QTest::addColumn<bool>("ownFile");
    QTest::addColumn<DialogResult>("answer");
    QTest::newRow("Yes") << false << true << DialogResult::Yes;
    QTest::newRow("No") << false << true << DialogResult::No;
    QTest::newRow("SaveAsAnotherFile") << true << false << DialogResult::Ok;
    QTest::newRow("SaveAsItsOwnFile") << true << true << DialogResult::No;
}

void tst_MainWindow::savingAFileWithIncludesAsksFirst() {
    QFETCH(bool, saveAs);
    QFETCH(bool, ownFile);
    QFETCH(DialogResult, answer);
    const std::string map = "<region> sample=a.wav lokey=30 hikey=40\r\n";
    Write("map.sfz", map);
    const std::string main = "<group>\r\ntune=5\r\n#include \"map.sfz\"\r\n";
    const std::string path = Write("a.sfz", main);
    Start({path});
    Change("tune", "9");
    const std::string target = ownFile ? path : Files->Path + "/b.sfz";
    if (saveAs)
        Answers.AnswerFile(target);
    Answers.Answer(answer);
    if (saveAs)
        Form1->SaveAs1Click();
    else
        Form1->Save1Click();
    const ScriptedDialogs::Asked& question = Answers.Log.back();
    // Save As adds its file dialog to the log, the question adds one entry: two entries just when
    // both occur.
    QCOMPARE(Answers.Log.size(), saveAs && ownFile ? 2u : 1u);
    if (ownFile) {
        QCOMPARE(question.Kind, DialogKind::Confirm);
        QCOMPARE(question.Buttons, DialogButtons::YesNo);
        QCOMPARE(question.Text,
                 std::string("a.sfz was read together with the files it includes. Saving writes "
                             "all of it into a.sfz; the included files stay as they are. Save?"));
    }
    // Whatever the answer, the included file is not written to.
    QCOMPARE(ReadFile(Files->Path + "/map.sfz"), map);
    if (answer == DialogResult::No) {
        QCOMPARE(ReadFile(path), main);
        QVERIFY(Form1->Document->Journal.Modified);
        return;
    }
    const std::string written = ReadFile(target);
    // The sample came from the included file and the tune from the main one, so finding both shows
    // that the whole was written.
    QVERIFY(written.find("sample=a.wav\r\n") != std::string::npos);
    QVERIFY(written.find("tune=9\r\n") != std::string::npos);
    QVERIFY(!Form1->Document->Journal.Modified);
    // The file now holds all of it: the next save asks nothing.
    const size_t asked = Answers.Log.size();
    Change("tune", "7");
    Form1->Save1Click();
    QCOMPARE(Answers.Log.size(), asked);
    QVERIFY(ReadFile(target).find("tune=7\r\n") != std::string::npos);
}

void tst_MainWindow::savingThroughALinkedFolderKeepsTheSampleNames() {
    for (const char* folder : {"/real/inst/sub", "/real/s"})
        fs::create_directories(Files->Path + folder);
    for (const char* file : {"/real/inst/a.wav", "/real/s/b.wav", "/real/inst/sub/c.wav"})
        Write(file, "RIFF");
    fs::create_directory_symlink(Files->Path + "/real", Files->Path + "/link");
    Write("real/inst/piano.sfz", "<region> sample=a.wav\n<region> sample=../s/b.wav\n"
                                 "<region> sample=sub/c.wav\n");
    const auto samples = [](const std::string& text) {
        std::vector<std::string> names;
        // Takes the text from after "sample=", 7 characters, up to the carriage return. In
        // "sample=a.wav\r" the return is at 12, which leaves 12 - 0 - 7 = 5 characters.
        for (size_t at = text.find("sample="); at != std::string::npos;
             at = text.find("sample=", at + 1))
            names.push_back(text.substr(at + 7, text.find('\r', at) - at - 7));
        std::sort(names.begin(), names.end()); // in the grid's order
        return names;
    };
    const std::vector<std::string> names = {"../s/b.wav", "a.wav", "sub/c.wav"};

    const std::string linked = Files->Path + "/link/inst/piano.sfz";
    Start({linked});
    // False means that no name needs a change: a path through the link must not make the samples
    // look as if they lay elsewhere.
    QCOMPARE(Form1->Document->UpdateSampleList(), false);
    Form1->Save1Click();
    QCOMPARE(samples(ReadFile(linked)), names);

    Open(Files->Path + "/real/inst/piano.sfz");
    // The document was opened by its real path and is saved by the linked one. Both are the same
    // folder, so the names may not turn into long ways round.
    const std::string copy = Files->Path + "/link/inst/copy.sfz";
    Answers.AnswerFile(copy);
    Form1->SaveAs1Click();
    QCOMPARE(samples(ReadFile(copy)), names);
}

// Save As elsewhere renames the samples relative to the new folder; their note-order keys follow.
void tst_MainWindow::samplesRenamedOnSavingSortByTheirNewNames() {
    Write("deep/low_c4.wav", "RIFF");
    Start({Write("piano.sfz", "<region> sample=deep/low_c4.wav\n")});
    Answers.AnswerFile(Files->Path + "/deep/piano.sfz");
    Form1->SaveAs1Click();
    const SfzSample* renamed = nullptr;
    // Searches by the new name: after the save the sample lies next to the document, so "deep/" is
    // gone.
    for (const SfzSample* entry = Form1->Document->SampleChain; entry; entry = entry->Next)
        if (entry->Name == "low_c4.wav")
            renamed = entry;
    QVERIFY(renamed);
    // The key puts the note's number in place of its name, in three digits, so that names sort by
    // pitch: c4 is 060.
    QCOMPARE(renamed->NoteKey(), std::string("low_060"));
}

void tst_MainWindow::bytesAFileCannotHoldBecomeBlanks_data() {
    using namespace std::string_literals;
    QTest::addColumn<QString>("entry");     // where the text goes in
    QTest::addColumn<QString>("given");     // put on the clipboard and pasted there
    QTest::addColumn<QStringList>("lines"); // lines the saved file holds
    QTest::addColumn<int>("regions");       // when the file is opened again
    // One blank for each byte, and blanks already there stay: \x1a followed by a blank gives two.
    // The tab is kept in comments but becomes a blank in a property. The s suffix matters, since a
    // plain literal would end at the \0.
    QTest::newRow("file comment") << "memo"
                                  << QString::fromStdString("Grand\x01piano\x1a by\tme\0!"s)
                                  << QStringList{"//  Grand piano  by\tme !"} << 2;
    QTest::newRow("property value") << "property" << QString::fromStdString("a.org\0/x\x08y\tz"s)
                                    << QStringList{"//@author_url=a.org /x y z"} << 2;
    // Pasted after a typed "z".
    QTest::newRow("free text in the cell editor")
        << "editor" << QString::fromStdString("soft\x02loud"s)
        << QStringList{"my_opcode=zsoft loud"} << 2;
    QTest::newRow("free text pasted into a cell")
        << "cell" << QString::fromStdString("soft\x1aloud"s) << QStringList{"my_opcode=soft loud"}
        << 2;
    // Comment, property, region and curve text all pass through the same paste. It adds one region
    // to the two in the file, which makes three.
    QTest::newRow("pasted regions")
        << "regions"
        << QString::fromStdString("// from\x01the clipboard\n//@note=b\x07/c\n"
                                  "<region> sample=c\x03.wav my_opcode=v\0w\n"
                                  "// note\x1a\tone\n<curve>\nv000=0\x05"s)
        << QStringList{"//  from the clipboard", "//@note=b /c",   "sample=c .wav",
                       "my_opcode=v w",          "//  note \tone", "v000=0"}
        << 3;
}

// Text pasted anywhere it can go in saves into a file that reads back, with blanks where the
// bytes were.
void tst_MainWindow::bytesAFileCannotHoldBecomeBlanks() {
    QFETCH(QString, entry);
    QFETCH(QString, given);
    QFETCH(QStringList, lines);
    QFETCH(int, regions);
    const std::string path =
        Write("a.sfz", "<region> sample=a.wav my_opcode=x\n<region> sample=b.wav\n");
    Start({path});
    QGuiApplication::clipboard()->setText(given);
    // The grid of properties on the comment page, with names in column 0 and values in column 1.
    GridView* properties = Form1->SpecialGrid;
    if (entry == "memo" || entry == "property") {
        Form1->PageControl1->setCurrentWidget(Form1->CommentTab);
        // Called by hand, so that the page is filled before text goes into it.
        Form1->CommentTabEnter();
    }
    if (entry == "memo") {
        Form1->CommentMemo->setFocus();
        QTest::keyClick(Form1->CommentMemo, Qt::Key_V, Qt::ControlModifier);
        // The byte is already gone from the memo on pasting and not only when the file is written.
        QVERIFY(!Form1->CommentMemo->toPlainText().contains(QChar(1)));
    } else if (entry == "property") {
        properties->setFocus();
        properties->MoveCursor(0, 1);
        properties->ShowEditor();
        QTest::keyClicks(properties->CellEditor(), "author_url");
        properties->MoveCursor(1, 1);
        properties->ShowEditor();
        QTest::keyClick(properties->CellEditor(), Qt::Key_V, Qt::ControlModifier);
        QVERIFY(!properties->CellEditor()->text().contains(QChar(8)));
    } else if (entry == "editor") {
        Type(Column("my_opcode"), 1, "z");
        // The editor is still open, so the paste command has to add to its text: "z" and then the
        // clipboard.
        Form1->Paste1->trigger();
        QTest::keyClick(Form1->RegionView->CellEditor(), Qt::Key_Return);
        Paint();
    } else {
        // Serves both remaining entries. Free text goes into the cell; text that holds regions is
        // added to the document instead, though the same command and cursor cell are used.
        Form1->RegionView->MoveCursor(Column("my_opcode"), 1);
        Form1->Paste1->trigger();
        Paint();
    }
    Form1->Save1->trigger();
    const std::string saved = ReadFile(path);
    // Blanking the saved text once more changes nothing, so no byte is left that could not be read
    // back.
    QVERIFY2(BlankUnreadableBytes(saved) == saved, saved.c_str());
    for (const QString& line : lines)
        QVERIFY2(saved.find(line.toStdString() + "\r\n") != std::string::npos, saved.c_str());

    // The file reads whole, and the document read from it holds the same texts.
    Form1->Reopen1->trigger();
    QCOMPARE(Answers.Log.size(), 0u);
    QVERIFY(Form1->Document->HasFile);
    QCOMPARE(Form1->Document->CountRegions(), regions);
    // The text is built again from the reopened document, which shows that the lines were
    // understood and not just skipped.
    const std::string again = BuildSfzFileText(Form1->Document.get(), path, Form1->Grouping);
    for (const QString& line : lines)
        QVERIFY2(again.find(line.toStdString() + "\r\n") != std::string::npos, qPrintable(line));
}

// The Samples page lists the table's entries and where their files are. A refresh that finds
// the same entries keeps the rows and, as a list filled again, leaves no row chosen.
void tst_MainWindow::sampleListShowsTheSampleTable() {
    Write("a.wav", "RIFF");
    Start({Write("piano.sfz", "<region> sample=a.wav\n<region> sample=b.wav\n")});
    SfzInstrument& document = *Form1->Document;
    QTreeView* list = Form1->SampleView;
    QAbstractItemModel& items = *list->model();
    // Joins the two columns of each row, so one comparison covers names and places.
    const auto rows = [&] {
        QStringList texts;
        for (int i = 0; i < items.rowCount(); ++i)
            texts << items.index(i, 0).data().toString() + " " +
                         items.index(i, 1).data().toString();
        return texts;
    };
    QCOMPARE(items.headerData(0, Qt::Horizontal).toString(), QString("Sample"));
    QCOMPARE(items.headerData(1, Qt::Horizontal).toString(), QString("Filename"));
    const QString found = QString::fromStdString(document.FindOrAddSample("a.wav")->Path());
    QVERIFY(found.endsWith("/a.wav"));
    QCOMPARE(rows(), (QStringList{"a.wav " + found, "b.wav (missing)"}));

    // A filled model sends modelReset. The count tells a kept list from one filled again with the
    // same texts, which rows() cannot do.
    QSignalSpy refilled(&items, &QAbstractItemModel::modelReset);
    list->setCurrentIndex(items.index(1, 0));
    QVERIFY(list->selectionModel()->isRowSelected(1));
    Form1->RefreshView();
    QCOMPARE(refilled.count(), 0);
    // Though the rows were kept, the choice made above has to be gone, both the current row and
    // the selection.
    QVERIFY(!list->currentIndex().isValid());
    QVERIFY(list->selectionModel()->selectedIndexes().isEmpty());
    QCOMPARE(rows(), (QStringList{"a.wav " + found, "b.wav (missing)"}));

    // A file found since is shown where it is.
    Write("b.wav", "RIFF");
    SfzSample* b = document.FindOrAddSample("b.wav");
    // Writing the file changes nothing in the table by itself; the entry has to be located again
    // before the refresh can show a path.
    document.LocateSample(*b);
    Form1->RefreshView();
    QCOMPARE(rows(), (QStringList{"a.wav " + found, "b.wav " + QString::fromStdString(b->Path())}));

    // A list changed behind the window's back is filled again, and so are the names.
    Form1->SampleItems->Reset(0, {});
    document.SampleNames.Clear();
    Form1->RefreshView();
    QCOMPARE(rows().size(), 2);
    QCOMPARE(document.SampleNames.Count(), 2);
    QCOMPARE(document.SampleNames[1], std::string("b.wav"));
    // The name list refers back to the table's own entry, so a refill has to bring the objects
    // back along with the texts.
    QCOMPARE(document.SampleNames.Objects(1), &b->Holder);

    // Rows whose document is gone show nothing until the list is filled again.
    Form1->ReplaceDocument();
    QCOMPARE(items.index(1, 0).data().toString(), QString());
    QCOMPARE(items.index(1, 1).data().toString(), QString());
}

QTEST_MAIN(tst_MainWindow)
#include "tst_MainWindow.moc"
