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
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace {

// The memo separates lines with "\n"; the file comment with CR LF.
QString CommentToMemo(const std::string& comment) {
    QString text = ToQt(comment);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

std::string MemoToComment(const QString& memo) {
    QString text = memo;
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return FromQt(text);
}

} // namespace

void TForm1::ConnectCommentPage() {
    // The property grid takes every keystroke, not only the finished cell.
    connect(SpecialGrid->CellEditor(), &QLineEdit::textEdited, this, [this](const QString& text) {
        TStringGrid& grid = SpecialGrid->Grid();
        const std::string value = FromQt(text);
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
    const std::string text = MemoToComment(CommentMemo->toPlainText());
    if (text != Document->HeadRegion->GetComment())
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
    if (changed) {
        Document->Journal.Modified = 1;
        Document->Journal.ChangedSincePreview = 1;
    }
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
    QTreeWidgetItem* item = SampleView->currentItem();
    if (!item || !item->isSelected())
        return;
    const int row = SampleView->indexOfTopLevelItem(item);
    // The list shows the sample table's listed entries in this order.
    std::vector<SampleListItem> items;
    if (Document->SampleChain)
        Document->SampleChain->AddToListView(items);
    if (row < 0 || static_cast<size_t>(row) >= items.size() || !items[row].Data)
        return;
    OpenSampleFile(items[row].Data->Path);
}
