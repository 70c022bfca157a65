// The main window's Comments page (file comment and document properties), the author's link
// and the sample list's double click.

#include "app/LinkLabel.h"
#include "app/MainForm.h"
#include "app/ShellOpen.h"
#include "app/UrlForm.h"
#include "model/SfzInstrument.h"
#include "platform/core/Text.h"
#include "platform/qt/QtText.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextDocument>
#include <QTreeView>
#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// The file comment's lines; CR LF, a lone CR and a lone LF each end one.
std::vector<std::string> CommentLines(const std::string& comment) {
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < comment.size(); ++i) {
        const char c = comment[i];
        if (c != '\r' && c != '\n') {
            lines.back() += c;
            continue;
        }
        if (c == '\r' && i + 1 < comment.size() && comment[i + 1] == '\n')
            ++i;
        lines.emplace_back();
    }
    return lines;
}

// Each line is read on its own, so a Latin-1 line beside a UTF-8 one shows as it reads.
QString CommentToMemo(const std::string& comment) {
    QStringList lines;
    for (const std::string& line : CommentLines(comment))
        lines << ToQt(line);
    return lines.join(u'\n');
}

// The memo's lines joined with CR LF. A line the memo shows as it showed a line of the comment
// keeps that line's bytes; only edited lines take the UTF-8 form.
std::string MemoToComment(const QString& memo, const std::string& comment) {
    std::unordered_map<std::string, std::string> shown; // the shown text's UTF-8 -> the bytes
    for (const std::string& line : CommentLines(comment))
        shown.emplace(FromQt(ToQt(line)), line);
    std::string text;
    const QStringList lines = memo.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += "\r\n";
        std::string line = FromQt(lines[i]);
        const auto kept = shown.find(line);
        text += kept != shown.end() ? kept->second : line;
    }
    return text;
}

// Bytes a file cannot hold, pasted into the memo, become blanks there, in the paste's own undo
// step, so that the memo shows the comment as it is kept.
void BlankUnreadableCharacters(QPlainTextEdit* memo) {
    static const QRegularExpression unreadable(QStringLiteral("[\\x{0}-\\x{8}\\x{1a}]"));
    QTextDocument* text = memo->document();
    QTextCursor at = text->find(unreadable);
    if (at.isNull())
        return;
    const QSignalBlocker quiet(memo);
    QTextCursor step(text);
    step.joinPreviousEditBlock();
    for (; !at.isNull(); at = text->find(unreadable, at))
        at.insertText(QStringLiteral(" "));
    step.endEditBlock();
}

bool IsStorablePropertyName(const std::string& name) {
    for (char c : name)
        if (static_cast<unsigned char>(c) < 32 || c == '=')
            return false;
    return true;
}

} // namespace

void TForm1::ConnectCommentPage() {
    // The property grid takes every keystroke, not only the finished cell.
    connect(SpecialGrid->CellEditor(), &QLineEdit::textEdited, this, [this](const QString& text) {
        TStringGrid& grid = SpecialGrid->Grid();
        QLineEdit* editor = SpecialGrid->CellEditor();
        std::string value = FromQt(text);
        if (grid.Col() == 0 && !IsStorablePropertyName(value)) {
            // The file would give it back split at "=" or on other lines: the edit is undone.
            const QString kept = ToQt(grid.Cells(grid.Col(), grid.Row()));
            const qsizetype at = editor->cursorPosition() - (text.size() - kept.size());
            editor->setText(kept);
            editor->setCursorPosition(static_cast<int>(std::clamp<qsizetype>(at, 0, kept.size())));
            Ask->Message(DialogKind::Plain, "Please enter a name without = or control characters",
                         DialogButtons::Ok);
            return;
        }
        if (grid.Col() == 1 && BlankControls(value) != value) {
            // A value is one line, as the editor leaves it when it closes; shown so at once.
            value = BlankControls(value);
            const int at = editor->cursorPosition();
            editor->setText(ToQt(value));
            editor->setCursorPosition(at);
        }
        grid.SetCell(grid.Col(), grid.Row(), value);
        SpecialGridSetEditText(grid.Col(), grid.Row(), value);
    });
}

void TForm1::SetCommentMemoText(const std::string& comment) {
    const QSignalBlocker quiet(CommentMemo);
    CommentMemo->setPlainText(CommentToMemo(comment));
}

void TForm1::CommentMemoChange() {
    if (!Document)
        return;
    BlankUnreadableCharacters(CommentMemo);
    const std::string& comment = Document->HeadRegion->GetComment();
    const std::string text = MemoToComment(CommentMemo->toPlainText(), comment);
    if (text != comment)
        Document->HeadRegion->SetComment(text);
}

void TForm1::CommentTabEnter() {
    if (!Document)
        return;
    // What an editor still open holds has reached the properties already; its text must not
    // land in the rows filled below.
    SpecialGrid->CancelEditor();
    TStringGrid& grid = SpecialGrid->Grid();
    grid.SetDefaultColWidth(SpecialGrid->viewport()->width() / 2 - 2);
    grid.SetRowCount(2);
    grid.SetCell(0, 0, "Special parameter (sample_url or author_url)");
    grid.SetCell(1, 0, "URL");
    grid.SetCell(0, 1, "");
    grid.SetCell(1, 1, "");
    const StringList& properties = Document->Properties;
    for (int i = 0; i < properties.Count(); ++i) {
        grid.SetRowCount(grid.RowCount() + 1);
        grid.SetCell(0, i + 1, properties.Names(i));
        grid.SetCell(1, i + 1, properties.ValueFromIndex(i));
    }
}

// Property edits are not journalled, but they are unsaved changes.
void TForm1::SpecialGridSetEditText(int, int, const std::string&) {
    if (!Document)
        return;
    const TStringGrid& grid = SpecialGrid->Grid();
    StringList& properties = Document->Properties;
    std::vector<std::string> before;
    for (int i = 0; i < properties.Count(); ++i)
        before.push_back(properties[i]);
    properties.Clear();
    for (int row = 1; row < grid.RowCount(); ++row) {
        const std::string& name = grid.Cells(0, row);
        const std::string& value = grid.Cells(1, row);
        if (!name.empty() && !value.empty())
            properties.Add(name + "=" + value);
    }
    bool changed = before.size() != static_cast<size_t>(properties.Count());
    for (size_t i = 0; !changed && i < before.size(); ++i)
        changed = before[i] != properties[static_cast<int>(i)];
    if (changed)
        UndoMarkUnjournalled(&Document->Journal);
}

void TForm1::Help1Click() {
    FileHelp1->setEnabled(Document && Document->Properties.IndexOfName("author_url") >= 0);
}

void TForm1::FileHelp1Click() {
    if (!Document || !UrlForm)
        return;
    const StringList& properties = Document->Properties;
    const int index = properties.IndexOfName("author_url");
    if (index < 0)
        return;
    UrlForm->Message->setText(
        QStringLiteral("The author of the file has supplied the following URL "
                       "for additional information"));
    UrlForm->Url->setText(ToQt(Trim(properties.ValueFromIndex(index))));
    UrlForm->exec();
}

void TForm1::SampleViewDblClick() {
    if (!Document)
        return;
    const QModelIndex current = SampleView->currentIndex().siblingAtColumn(0);
    if (!current.isValid() || !SampleView->selectionModel()->isSelected(current))
        return;
    if (const SfzSample* entry = SampleOfRow(current.row()))
        OpenSampleFile(entry->Path());
}
