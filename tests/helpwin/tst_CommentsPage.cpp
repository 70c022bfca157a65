/*
 * Drives the comment memo, the property grid, the author link, the sample list and two small input
 * dialogs by keys, clicks and direct handler calls, then compares what the document, its journal
 * and the recorded URLs hold. init builds a fresh editor and an empty dialog log before each test
 * and cleanup destroys the editor, so Form1 and the other forms are usable only in between. A page
 * test opens SFZ text, enters the page, types, and reads the document back. Modal dialogs block
 * their caller, so the work on them is queued beforehand through WhenModal.
 */
#include "app/ChooseNumberForm.h"
#include "app/LinkLabel.h"
#include "app/MainForm.h"
#include "app/NameForm.h"
#include "app/UrlForm.h"
#include "model/SfzInstrument.h"
#include "model/SfzParamDef.h"
#include "model/UndoJournal.h"
#include "platform/core/ScriptedDialogs.h"
#include "tests/helpwin/EditorFixture.h"
#include "tests/support/StringListTexts.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolTip>
#include <QTreeView>
#include <QtTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

namespace {

// Gives the name and value cells as one list, so that a whole row compares in a single check.
QStringList Row(const TStringGrid& grid, int row) {
    return {QString::fromStdString(grid.Cells(0, row)), QString::fromStdString(grid.Cells(1, row))};
}

// Runs work once the next modal dialog has started.
void WhenModal(std::function<void()> work) {
    // The timer fires only when an event loop runs, which is the dialog's own loop. WhenModal
    // therefore has to be called before the dialog is opened, and work has to end the dialog, or
    // the call that opened it never returns.
    QTimer::singleShot(0, [work = std::move(work)] {
        QTRY_VERIFY(QApplication::activeModalWidget());
        work();
    });
}

} // namespace

// Qt Test runs all tests on one instance, so the members below carry over from test to test unless
// init or cleanup resets them.
class tst_CommentsPage : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void cleanupTestCase();

    void typedCommentReachesTheDocumentAndItsJournal();
    void commentShownByTheWindowIsNoEdit();
    void editedCommentLineAloneTakesUtf8();
    void pastedBytesAFileCannotHoldShowAsBlanks();
    void propertyGridShowsThePropertiesAndAnEmptyRow_data();
    void propertyGridShowsThePropertiesAndAnEmptyRow();
    void typedPropertyExistsFromItsFirstValueCharacter();
    void propertyChangeOutlivesUndo();
    void propertyNameThatCannotBeReadBackIsRefused_data();
    void propertyNameThatCannotBeReadBackIsRefused();
    void duplicateNamesStayAndTheFirstCounts();
    void reenteringThePageDropsAnOpenEditor();
    void fileAuthorUrlIsEnabledByTheProperty_data();
    void fileAuthorUrlIsEnabledByTheProperty();
    void authorLinkIsFollowedOnlyWhenValid_data();
    void authorLinkIsFollowedOnlyWhenValid();
    void closingTheLinkDialogCancels();
    void sampleDoubleClickOpensOnlySampleFiles_data();
    void sampleDoubleClickOpensOnlySampleFiles();
    void numberChooser();
    void nameDialog();
    void propertyGridHintFollowsViewHints();

private:
    void EnterCommentsPage();
    // Types at the end of a property grid cell as the user does.
    void TypeInCell(int col, int row, const QString& keys);

    std::unique_ptr<EditorFixture> Editor;
    // Form1 is given the address of this member. init assigns a new value to it in place, so the
    // log starts empty.
    ScriptedDialogs Answers;
};

void tst_CommentsPage::init() {
    Editor = std::make_unique<EditorFixture>();
    Answers = ScriptedDialogs();
    // Comes after the fixture is built, because Form1 is created there.
    Form1->SetDialogs(&Answers);
}

void tst_CommentsPage::cleanup() {
    // Destroys the old editor before the next init. The assignment in init alone would build the
    // new fixture while the old one still lived, and both use the same global forms and URL
    // handlers.
    Editor.reset();
}

void tst_CommentsPage::cleanupTestCase() {
    // Runs once, after the last cleanup, when no editor is left.
    ClearOpcodeCatalogue();
}

void tst_CommentsPage::EnterCommentsPage() {
    Form1->resize(800, 600);
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    // Goes by way of another page, because QTabWidget reports no change when the page asked for is
    // already the current one. Without this step a second visit might not enter the page at all.
    Form1->PageControl1->setCurrentWidget(Form1->RegionTab);
    Form1->PageControl1->setCurrentWidget(Form1->CommentTab);
    // Lets pending events, such as the layout of the page just shown, run before a test types or
    // measures.
    QCoreApplication::processEvents();
}

void tst_CommentsPage::TypeInCell(int col, int row, const QString& keys) {
    GridView* grid = Form1->SpecialGrid;
    grid->setFocus();
    grid->MoveCursor(col, row);
    grid->ShowEditor();
    QVERIFY(grid->EditorMode());
    // End puts the text cursor behind what the cell holds, so the keys are appended: "/x" typed
    // into "a.org" gives "a.org/x". With empty keys the call just opens the editor on the cell.
    QTest::keyClick(grid->CellEditor(), Qt::Key_End);
    QTest::keyClicks(grid->CellEditor(), keys);
}

void tst_CommentsPage::typedCommentReachesTheDocumentAndItsJournal() {
    SfzInstrument& document = Editor->Open("// old\n<region> sample=a.wav\n");
    // The comment leaves out the slashes, keeps the blank after them and ends its lines with CR
    // LF: "// old\n" is held as " old\r\n".
    const std::string before = document.HeadRegion->GetComment();
    EnterCommentsPage();
    QPlainTextEdit* memo = Form1->CommentMemo;
    memo->setFocus();
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, "ab");
    // The comment follows the memo at each key, without the page being left or the focus moved.
    QCOMPARE(document.HeadRegion->GetComment(), before + "ab");
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, "c");
    QCOMPARE(document.HeadRegion->GetComment(), before + "ab\r\nc");
    // The keys a and b, the Return and the c make one change together, so the count is 1 and a
    // single Undo takes back all of them.
    QCOMPARE(document.Journal.Modified, 1);

    // Edit > Undo and Redo; the view's rebuild after them writes nothing back.
    Form1->Undo1->trigger();
    QCOMPARE(document.HeadRegion->GetComment(), before);
    QCOMPARE(document.Journal.Modified, 0);
    // The memo has plain line feeds where the comment has CR LF, so the expected text is converted
    // before the comparison.
    QCOMPARE(memo->toPlainText(), QString::fromStdString(before).replace("\r\n", "\n"));
    Form1->Redo1->trigger();
    QCOMPARE(document.HeadRegion->GetComment(), before + "ab\r\nc");
    QCOMPARE(document.Journal.Modified, 1);
}

void tst_CommentsPage::commentShownByTheWindowIsNoEdit() {
    SfzInstrument& document = Editor->Open("// one\n// two\n<region> sample=a.wav\n");
    const std::string comment = document.HeadRegion->GetComment();
    // Makes sure the test can fail: without a CR LF the memo's text and the comment would be
    // equal, and a write-back from the memo would go unnoticed.
    QVERIFY(comment.find("\r\n") != std::string::npos);
    Form1->RefreshView(); // empties the memo, then shows the comment
    QCOMPARE(Form1->CommentMemo->toPlainText(), QString(" one\n two\n"));
    QCOMPARE(document.HeadRegion->GetComment(), comment);
    // Newest is null as long as nothing was journalled. Filling the memo changes its text twice,
    // and neither change may count as an edit.
    QVERIFY(!document.Journal.Newest);
    // The memo's own change report of the same text records nothing either.
    Form1->CommentMemoChange();
    QVERIFY(!document.Journal.Newest);
    QCOMPARE(document.Journal.Modified, 0);
}

// A comment read as Latin-1 beside one in UTF-8: each line shows as it reads, and an edit
// rewrites only the edited line, in UTF-8.
void tst_CommentsPage::editedCommentLineAloneTakesUtf8() {
    SfzInstrument& document =
        Editor->Open("// caf\xe9 latin\n// caf\xc3\xa9 utf\n// plain\n<region> sample=a.wav\n");
    // E9 followed by a blank is no valid UTF-8, so the first line can only be read as Latin-1. C3
    // A9 in the second line is the same letter in UTF-8. The document keeps both lines byte for
    // byte.
    QCOMPARE(document.HeadRegion->GetComment(),
             std::string(" caf\xe9 latin\r\n caf\xc3\xa9 utf\r\n plain\r\n"));
    EnterCommentsPage();
    QPlainTextEdit* memo = Form1->CommentMemo;
    QCOMPARE(memo->toPlainText(),
             QString::fromUtf8(" caf\xc3\xa9 latin\n caf\xc3\xa9 utf\n plain\n"));
    memo->setFocus();
    memo->moveCursor(QTextCursor::Start);
    // Two steps down from the start reach the third line, the one with plain ASCII text.
    memo->moveCursor(QTextCursor::Down);
    memo->moveCursor(QTextCursor::Down);
    memo->moveCursor(QTextCursor::EndOfLine);
    QTest::keyClicks(memo, "!");
    // The memo shows one text in one encoding, but just the third line changed, so the first one
    // keeps its E9. Writing the whole memo back would have turned that byte into C3 A9.
    QCOMPARE(document.HeadRegion->GetComment(),
             std::string(" caf\xe9 latin\r\n caf\xc3\xa9 utf\r\n plain!\r\n"));
    memo->moveCursor(QTextCursor::Start);
    memo->moveCursor(QTextCursor::EndOfLine);
    QTest::keyClicks(memo, "!");
    // Now the first line is the edited one and its E9 becomes C3 A9. The line that was UTF-8 from
    // the start is the same as before.
    QCOMPARE(document.HeadRegion->GetComment(),
             std::string(" caf\xc3\xa9 latin!\r\n caf\xc3\xa9 utf\r\n plain!\r\n"));
}

// The memo shows the blanks the comment takes, and its own undo takes the paste back whole.
void tst_CommentsPage::pastedBytesAFileCannotHoldShowAsBlanks() {
    SfzInstrument& document = Editor->Open("// old\n<region> sample=a.wav\n");
    EnterCommentsPage();
    QPlainTextEdit* memo = Form1->CommentMemo;
    memo->setFocus();
    memo->moveCursor(QTextCursor::End);
    // The literal is split after \x01 because a hex escape takes in every hex digit that follows,
    // and the b would become part of it.
    QGuiApplication::clipboard()->setText(QString::fromLatin1("a\x01"
                                                              "b\x1a\tc"));
    QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
    // The bytes 01 and 1A each turn into one blank and the tab stays, so "a", 01, "b", 1A, tab,
    // "c" reads "a b \tc". Memo and comment have to agree on this.
    QCOMPARE(memo->toPlainText(), QString(" old\na b \tc"));
    QCOMPARE(document.HeadRegion->GetComment(), std::string(" old\r\na b \tc"));
    QTest::keyClicks(memo, "!");
    QCOMPARE(document.HeadRegion->GetComment(), std::string(" old\r\na b \tc!"));

    // The first undo takes back the exclamation mark, the second the paste together with its
    // blanks. If putting in the blanks were an undo step of its own, two steps would not reach the
    // old text.
    memo->undo();
    memo->undo();
    QCOMPARE(memo->toPlainText(), QString(" old\n"));
    QCOMPARE(document.HeadRegion->GetComment(), std::string(" old\r\n"));
    // One redo brings the paste back with the blanks already in it, so the raw bytes do not return
    // by this way either.
    memo->redo();
    QCOMPARE(memo->toPlainText(), QString(" old\na b \tc"));
    QCOMPARE(document.HeadRegion->GetComment(), std::string(" old\r\na b \tc"));
}

void tst_CommentsPage::propertyGridShowsThePropertiesAndAnEmptyRow_data() {
    QTest::addColumn<QString>("sfz");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::newRow("no properties") << "<region> sample=a.wav\n" << QList<QStringList>{{"", ""}};
    // The first equals sign ends the name and later ones belong to the value, so "note=a=b" gives
    // the name note and the value a=b.
    QTest::newRow("two properties")
        << "//@author_url=www.example.org\n//@note=a=b\n<region> sample=a.wav\n"
        << QList<QStringList>{{"author_url", "www.example.org"}, {"note", "a=b"}, {"", ""}};
}

void tst_CommentsPage::propertyGridShowsThePropertiesAndAnEmptyRow() {
    QFETCH(QString, sfz);
    QFETCH(QList<QStringList>, rows);
    Editor->Open(sfz.toStdString());
    TStringGrid& grid = Form1->SpecialGrid->Grid();
    // What an earlier visit left is replaced.
    if (rows.size() > 1) {
        // Six rows are more than the two properties need, so entering the page has to shrink the
        // grid as well as fill it.
        grid.SetRowCount(6);
        grid.SetCell(0, 5, "stale");
    }
    EnterCommentsPage();
    // The expected rows already include the empty one at the end, so just the header is added: two
    // properties give 3 + 1 = 4 rows.
    QCOMPARE(grid.RowCount(), rows.size() + 1);
    QCOMPARE(Row(grid, 0), (QStringList{"Special parameter (sample_url or author_url)", "URL"}));
    for (int i = 0; i < rows.size(); ++i)
        QCOMPARE(Row(grid, i + 1), rows[i]);
    // Measured before the rows are added (more rows may bring a scroll bar).
    if (rows.size() == 1)
        QCOMPARE(grid.DefaultColWidth(), Form1->SpecialGrid->viewport()->width() / 2 - 2);
}

void tst_CommentsPage::typedPropertyExistsFromItsFirstValueCharacter() {
    SfzInstrument& document = Editor->Open("//@sample_url=x.org\n<region> sample=a.wav\n");
    EnterCommentsPage();
    // The last row is the empty one that takes a new property. Here row 0 is the header and row 1
    // is sample_url, which leaves row 2.
    const int last = Form1->SpecialGrid->Grid().RowCount() - 1;
    QCOMPARE(last, 2);

    TypeInCell(0, last, "author_url");
    // A name without a value is no property yet, so neither the list nor the change count moves.
    QCOMPARE(Texts(document.Properties), std::vector<std::string>{"sample_url=x.org"});
    QCOMPARE(document.Journal.Modified, 0);
    TypeInCell(1, last, "w");
    QCOMPARE(Texts(document.Properties),
             (std::vector<std::string>{"sample_url=x.org", "author_url=w"}));
    QCOMPARE(document.Journal.Modified, 1);
    QCOMPARE(document.Journal.ChangedSincePreview, 1);
    QVERIFY(!document.Journal.Newest); // not journalled
    // Typing goes on in the open editor, and the property made by the first w grows to the full
    // value instead of being added again.
    QTest::keyClicks(Form1->SpecialGrid->CellEditor(), "ww.example.org");
    QCOMPARE(Texts(document.Properties).back(), std::string("author_url=www.example.org"));

    // Erasing the name drops the property at once.
    TypeInCell(0, last, "");
    QLineEdit* editor = Form1->SpecialGrid->CellEditor();
    // Selecting all and one Backspace empties the name in a single change, so no shortened name is
    // stored on the way.
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Backspace);
    QCOMPARE(Texts(document.Properties), std::vector<std::string>{"sample_url=x.org"});
}

// Properties are not journalled: undoing another edit must not make the document look saved.
void tst_CommentsPage::propertyChangeOutlivesUndo() {
    SfzInstrument& document = Editor->Open("<region> sample=a.wav\n");
    EnterCommentsPage();
    const int last = Form1->SpecialGrid->Grid().RowCount() - 1;
    TypeInCell(0, last, "author_url");
    TypeInCell(1, last, "www.example.org");
    // Counts 1 although fifteen characters were typed into the value.
    QCOMPARE(document.Journal.Modified, 1);
    QPlainTextEdit* memo = Form1->CommentMemo;
    memo->setFocus();
    QTest::keyClicks(memo, "x");
    // Takes back the x in the comment. The property change has no journal entry, so it must keep
    // Modified at 1 when the journal is back at its start.
    Form1->Undo1Click();
    QCOMPARE(document.HeadRegion->GetComment(), std::string());
    QCOMPARE(document.Journal.Modified, 1);
    // A second round through the journal, which must not wear the count down to 0 either.
    Form1->Redo1Click();
    Form1->Undo1Click();
    QCOMPARE(document.Journal.Modified, 1);
    QCOMPARE(Texts(document.Properties), std::vector<std::string>{"author_url=www.example.org"});

    // The answer has to be ready before the close query asks its question.
    Answers.Answer(DialogResult::Cancel);
    // Starts as true, so that false afterwards can come only from the query.
    bool canClose = true;
    Form1->FormCloseQuery(canClose);
    QVERIFY(!canClose);
    QCOMPARE(Answers.Log.size(), size_t{1});
    QCOMPARE(Answers.Log[0].Text, std::string("Do you want to save the changes you have made?"));
}

void tst_CommentsPage::propertyNameThatCannotBeReadBackIsRefused_data() {
    QTest::addColumn<QString>("typed");  // keys typed into an empty name cell
    QTest::addColumn<QString>("pasted"); // then pasted at its end
    QTest::addColumn<QString>("name");   // what the cell holds afterwards
    QTest::addColumn<int>("refusals");
    // A typed equals sign is refused by itself, and the b after it still arrives: "a=b" leaves
    // "ab".
    QTest::newRow("equals sign typed") << "a=b"
                                       << ""
                                       << "ab" << 1;
    // A paste is refused as a whole. "b=c" leaves the cell at "a", with none of the harmless
    // characters taken over.
    QTest::newRow("equals sign pasted") << "a"
                                        << "b=c"
                                        << "a" << 1;
    QTest::newRow("control byte pasted") << "a"
                                         << "b\x01"
                                         << "a" << 1;
    QTest::newRow("line feed pasted") << "a"
                                      << "b\nc"
                                      << "a" << 1;
    // Blanks and slashes can stand in a name, also at its ends, and no message appears.
    QTest::newRow("blanks and slashes are kept") << " a/b c "
                                                 << ""
                                                 << " a/b c " << 0;
}

void tst_CommentsPage::propertyNameThatCannotBeReadBackIsRefused() {
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    QFETCH(QString, name);
    QFETCH(int, refusals);
    SfzInstrument& document = Editor->Open("<region> sample=a.wav\n");
    EnterCommentsPage();
    const int last = Form1->SpecialGrid->Grid().RowCount() - 1;
    TypeInCell(0, last, typed);
    if (!pasted.isEmpty()) {
        QGuiApplication::clipboard()->setText(pasted);
        QTest::keyClick(Form1->SpecialGrid->CellEditor(), Qt::Key_V, Qt::ControlModifier);
    }
    // The name is checked three times: in the open editor, in the cell after the editor has moved
    // on, and in the stored property, which exists only once the value v is typed.
    QCOMPARE(Form1->SpecialGrid->CellEditor()->text(), name);
    TypeInCell(1, last, "v");
    QCOMPARE(QString::fromStdString(Form1->SpecialGrid->Grid().Cells(0, last)), name);
    QCOMPARE(Texts(document.Properties), std::vector<std::string>{name.toStdString() + "=v"});
    // There is one message for each refused key or paste, whatever the length of the pasted text.
    QCOMPARE(int(Answers.Log.size()), refusals);
    for (const ScriptedDialogs::Asked& asked : Answers.Log) {
        QCOMPARE(asked.Kind, DialogKind::Plain);
        QCOMPARE(asked.Text, std::string("Please enter a name without = or control characters"));
    }
}

void tst_CommentsPage::duplicateNamesStayAndTheFirstCounts() {
    // The names differ in letter case only, which the look-up of author_url ignores. Both stay in
    // the list, in the order of the text.
    SfzInstrument& document =
        Editor->Open("//@author_url=first.org\n//@Author_URL=second.org\n<region> sample=a\n");
    EnterCommentsPage();
    TypeInCell(1, 1, "/x");
    // Editing row 1 changes the entry of that row and leaves the other one of the same name alone.
    QCOMPARE(Texts(document.Properties),
             (std::vector<std::string>{"author_url=first.org/x", "Author_URL=second.org"}));
    WhenModal([] {
        QCOMPARE(UrlForm->Url->text(), QString("first.org/x"));
        // Ends the dialog, so that FileHelp1Click below can return.
        UrlForm->reject();
    });
    Form1->FileHelp1Click();
}

void tst_CommentsPage::reenteringThePageDropsAnOpenEditor() {
    SfzInstrument& document = Editor->Open("//@author_url=a.org\n<region> sample=a.wav\n");
    EnterCommentsPage();
    TypeInCell(1, 1, "/x");
    // Another document's properties arrive while the editor is still open.
    document.Properties.Clear();
    document.Properties.Add("sample_url=b.org");
    // Fills the grid anew and has to drop the open editor first. If that editor lived on, hiding
    // it afterwards could write "a.org/x" over the new entry in row 1.
    Form1->CommentTabEnter();
    Form1->SpecialGrid->HideEditor();
    QCOMPARE(Row(Form1->SpecialGrid->Grid(), 1), (QStringList{"sample_url", "b.org"}));
    QCOMPARE(Texts(document.Properties), std::vector<std::string>{"sample_url=b.org"});
}

void tst_CommentsPage::fileAuthorUrlIsEnabledByTheProperty_data() {
    QTest::addColumn<bool>("document");
    QTest::addColumn<QString>("sfz");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("no document") << false << "" << false;
    QTest::newRow("no author_url") << true << "//@sample_url=a.org\n<region>\n" << false;
    QTest::newRow("author_url") << true << "//@author_url=a.org\n<region>\n" << true;
    QTest::newRow("any letter case") << true << "//@AUTHOR_URL=a.org\n<region>\n" << true;
}

void tst_CommentsPage::fileAuthorUrlIsEnabledByTheProperty() {
    QFETCH(bool, document);
    QFETCH(QString, sfz);
    QFETCH(bool, enabled);
    // Without Open the window stays as start-up left it, which is the case with no document.
    if (document)
        Editor->Open(sfz.toStdString());
    // Set to the opposite of what is expected, so the check passes only if the menu's aboutToShow
    // handler sets the state. The signal is sent by hand, which spares opening a popup.
    Form1->FileHelp1->setEnabled(!enabled);
    emit Form1->Help1->aboutToShow();
    QCOMPARE(Form1->FileHelp1->isEnabled(), enabled);
}

void tst_CommentsPage::authorLinkIsFollowedOnlyWhenValid_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("opened");
    QTest::newRow("http") << "http://example.org/a?b=1"
                          << "http://example.org/a?b=1" << QStringList{"http://example.org/a?b=1"};
    QTest::newRow("ftp") << "ftp://files.example.org/s.zip"
                         << "ftp://files.example.org/s.zip"
                         << QStringList{"ftp://files.example.org/s.zip"};
    QTest::newRow("blanks and no scheme")
        << "  www.example.org/info \t"
        << "www.example.org/info" << QStringList{"http://www.example.org/info"};
    QTest::newRow("scheme in capitals")
        << "HTTP://example.org"
        << "HTTP://example.org" << QStringList{"http://http//example.org"};
    // An address of this scheme is still shown, but nothing is handed to the desktop.
    QTest::newRow("script") << "javascript:alert(1)"
                            << "javascript:alert(1)" << QStringList{};
    QTest::newRow("no host") << "http://"
                             << "http://" << QStringList{};
    QTest::newRow("blanks inside") << "example.org/a b"
                                   << "example.org/a b" << QStringList{};
}

void tst_CommentsPage::authorLinkIsFollowedOnlyWhenValid() {
    QFETCH(QString, value);
    QFETCH(QString, shown);
    QFETCH(QStringList, opened);
    SfzInstrument& document = Editor->Open("<region> sample=a.wav\n");
    // Added directly instead of through SFZ text, so that the value, with its outer blanks and
    // tab, reaches the link code as given.
    document.Properties.Add("author_url=" + value.toStdString());
    // Neither QDialog::Accepted nor QDialog::Rejected, so the test fails if the queued work does
    // not run.
    int result = -1;
    // Capturing locals by reference works because FileHelp1Click does not return until the dialog
    // has ended.
    WhenModal([&] {
        QCOMPARE(UrlForm->Message->text(),
                 QString("The author of the file has supplied the following URL for additional "
                         "information"));
        QCOMPARE(UrlForm->Url->text(), shown);
        QTest::mouseClick(UrlForm->Url, Qt::LeftButton);
        // A click closes the dialog as accepted even for an address that is not followed. Only the
        // recorded list tells the two cases apart.
        result = UrlForm->result();
    });
    Form1->FileHelp1Click();
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(Editor->Urls.Opened, opened);
}

void tst_CommentsPage::closingTheLinkDialogCancels() {
    UrlForm->Message->setText("Message");
    UrlForm->Url->setText("example.org");
    // Closes the window itself, as its title bar would, and exec has to report this as a
    // rejection.
    WhenModal([] { UrlForm->close(); });
    QCOMPARE(UrlForm->exec(), int(QDialog::Rejected));
    QVERIFY(Editor->Urls.Opened.isEmpty());
    QCOMPARE(UrlForm->Url->text(), QString("example.org"));
}

void tst_CommentsPage::sampleDoubleClickOpensOnlySampleFiles_data() {
    QTest::addColumn<QString>("file");   // made in the document's folder
    QTest::addColumn<bool>("directory"); // made as a folder
    QTest::addColumn<QString>("named");  // the name the entry locates
    QTest::addColumn<bool>("opens");
    QTest::newRow("wave") << "a.wav" << false << "a.wav" << true;
    // The file type is recognised in capitals too.
    QTest::newRow("upper-case type") << "B.FLAC" << false << "B.FLAC" << true;
    QTest::newRow("aiff") << "c.aiff" << false << "c.aiff" << true;
    QTest::newRow("missing") << "" << false << "gone.wav" << false;
    // The file exists, so it is its type that keeps it from being opened.
    QTest::newRow("not a sample type") << "run.sh" << false << "run.sh" << false;
    // The name ends like a sample but belongs to a folder, so the ending alone does not decide.
    QTest::newRow("folder") << "d.wav" << true << "d.wav" << false;
}

void tst_CommentsPage::sampleDoubleClickOpensOnlySampleFiles() {
    QFETCH(QString, file);
    QFETCH(bool, directory);
    QFETCH(QString, named);
    QFETCH(bool, opens);
    QTemporaryDir folder;
    const std::string path = folder.path().toStdString() + "/" + file.toStdString();
    if (directory)
        std::filesystem::create_directory(path);
    else if (!file.isEmpty())
        std::ofstream(path) << "RIFF";
    // The region names a different sample, so no region refers to the entry under test, and its
    // row in the list has to be looked up.
    SfzInstrument& document = Editor->Open("<region> sample=other.ogg\n");
    SfzSample* entry = document.FindOrAddSample(named.toStdString());
    document.SetSamplePath(*entry, file.isEmpty() ? std::string() : path);

    // The sample list as the window shows it.
    Form1->ShowSampleList();
    QTreeView* list = Form1->SampleView;
    const auto rows = Form1->SampleRows;
    // An entry missing from the list would give a row equal to the number of rows, which the next
    // check is there to catch.
    const int row = static_cast<int>(std::find(rows.begin(), rows.end(), entry) - rows.begin());
    QVERIFY(row < list->model()->rowCount());
    QCOMPARE(list->model()->index(row, 0).data().toString(), named);
    Form1->resize(800, 600);
    Form1->show();
    Form1->PageControl1->setCurrentWidget(Form1->SampleTab);
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    const QModelIndex shown = list->model()->index(row, 0);
    // Taken only after the tab is current and the window exposed, since the view has to be laid
    // out before a row has its place on screen.
    const QPoint at = list->visualRect(shown).center();
    // The single click comes first, as with a real mouse, and makes the row current.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(list->currentIndex(), shown);
    // UrlRecorder takes over the file scheme as well, so an opened sample is recorded as a file
    // URL and no program starts.
    const QStringList expected{QUrl::fromLocalFile(QString::fromStdString(path)).toString()};
    QCOMPARE(Editor->Urls.Opened, opens ? expected : QStringList{});
}

void tst_CommentsPage::numberChooser() {
    QCOMPARE(Form2->windowTitle(), QString("Choose"));
    // The entries run from 0 to 127, so an index and the number it shows are the same.
    QCOMPARE(Form2->ComboBox1->count(), 128);
    QCOMPARE(Form2->ComboBox1->itemText(0), QString("0"));
    QCOMPARE(Form2->ComboBox1->itemText(127), QString("127"));
    QVERIFY(!Form2->ComboBox1->isEditable());
    QCOMPARE(Form2->ComboBox1->currentText(), QString("0"));
    QCOMPARE(Form2->ResultText, std::string());

    WhenModal([] {
        Form2->ComboBox1->setCurrentIndex(64);
        QTest::mouseClick(Form2->Button1, Qt::LeftButton);
    });
    QCOMPARE(Form2->exec(), int(QDialog::Accepted));
    QCOMPARE(Form2->ResultText, std::string("64"));

    // The next use opens on the last number; closing it keeps the result.
    WhenModal([] {
        QCOMPARE(Form2->ComboBox1->currentText(), QString("64"));
        // A different choice that is then given up. ResultText stays at 64, so it follows the
        // button and not the box.
        Form2->ComboBox1->setCurrentIndex(3);
        Form2->close();
    });
    QCOMPARE(Form2->exec(), int(QDialog::Rejected));
    QCOMPARE(Form2->ResultText, std::string("64"));
}

void tst_CommentsPage::nameDialog() {
    QCOMPARE(Form4->windowTitle(), QString("Name"));
    QCOMPARE(Form4->Button1->text(), QString("OK"));
    QCOMPARE(Form4->ResultText, std::string());

    WhenModal([] {
        QTest::keyClicks(Form4->Edit1, "my_opcode");
        // Return in the text field accepts the dialog just as the button does.
        QTest::keyClick(Form4->Edit1, Qt::Key_Return);
    });
    QCOMPARE(Form4->exec(), int(QDialog::Accepted));
    QCOMPARE(Form4->ResultText, std::string("my_opcode"));

    // Emptied so that the next keys are not appended to text left from the first use.
    Form4->Edit1->clear();
    WhenModal([] {
        QTest::keyClicks(Form4->Edit1, " spaced ");
        QTest::mouseClick(Form4->Button1, Qt::LeftButton);
    });
    QCOMPARE(Form4->exec(), int(QDialog::Accepted));
    // Blanks around the name are kept, so whoever uses ResultText gets exactly what was typed.
    QCOMPARE(Form4->ResultText, std::string(" spaced "));

    WhenModal([] {
        QTest::keyClicks(Form4->Edit1, "dropped");
        Form4->close();
    });
    QCOMPARE(Form4->exec(), int(QDialog::Rejected));
    // Closing the window gives up the typed text, and the result of the last accepted use remains.
    QCOMPARE(Form4->ResultText, std::string(" spaced "));
}

void tst_CommentsPage::propertyGridHintFollowsViewHints() {
    Editor->Open("<region> sample=a.wav\n");
    EnterCommentsPage();
    QWidget* area = Form1->SpecialGrid->viewport();
    const QPoint at(area->width() / 2, area->height() / 2);
    // The event is sent straight to the grid's viewport, so the test need not wait for a resting
    // mouse. It carries the same point in local and in screen coordinates.
    QHelpEvent help(QEvent::ToolTip, at, area->mapToGlobal(at));
    // The action toggles, so the starting state has to be known for the triggers below to mean off
    // and on.
    QVERIFY(Form1->Hints1->isChecked());
    QApplication::sendEvent(area, &help);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QString("Special parameters (sample_url or author_url)"));
    QToolTip::hideText();
    // The first tooltip has to be gone, or the check after switching off would still see it.
    QTRY_VERIFY(!QToolTip::isVisible());
    Form1->Hints1->trigger(); // off
    QApplication::sendEvent(area, &help);
    // That something stays away cannot be waited for as a condition, so a tooltip gets a fixed 50
    // ms to appear.
    QTest::qWait(50);
    QVERIFY(!QToolTip::isVisible());
    Form1->Hints1->trigger(); // on again
}

// The Q_OBJECT class is declared in a source file, so its moc code has to be included here as
// well. Without it the program would not link.
QTEST_MAIN(tst_CommentsPage)
#include "tst_CommentsPage.moc"
