/*
 * Keeps a document of template regions, each found by a keyword, and uses them to fill regions of
 * the open document. The Template1 menu applies one to the cursor's region, Create1Click stores or
 * deletes one, and AddSampleClick picks templates by the sample's file name. TemplateKeywords
 * pairs each keyword with its region; after an edit it is rebuilt from TemplatesDocument and the
 * file is rewritten. CurrentSampleList and Grouping are shared with the open document, so code
 * that works on the templates swaps them and must put them back.
 */
#include "app/MainForm.h"

#include "app/KeywordForm.h"
#include "app/ToolsForm.h"
#include "app/core/PathText.h"
#include "app/core/TemplatesFile.h"
#include "model/OpcodeCatalogue.h"
#include "model/SfzInstrument.h"
#include "model/SfzParam.h"
#include "model/SfzParamDef.h"
#include "model/SfzRegion.h"
#include "model/SfzSample.h"
#include "model/SfzScanner.h"
#include "model/SfzWriter.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Text.h"
#include "platform/qt/ColumnMenu.h"
#include "platform/qt/QtText.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QTabWidget>

namespace {

// A keyword the templates file gives back as it was typed: the reader would split a value at
// "=" or "<", trim its ends and take a leading "//" for a comment.
bool IsStorableKeyword(const std::string& text) {
    // The casts matter: with a signed char, the bytes of UTF-8 letters would be negative and count
    // as blanks.
    if (text.empty() || text.front() == '/' || static_cast<unsigned char>(text.front()) <= 32 ||
        static_cast<unsigned char>(text.back()) <= 32)
        return false;
    // Blanks inside are kept, so "snare 38" passes while "a=b" does not.
    for (char c : text)
        if (static_cast<unsigned char>(c) < 32 || c == '=' || c == '<')
            return false;
    return true;
}

SfzRegion* TemplateAt(const StringList& keywords, int index) {
    ObjectHolder* holder = keywords.Objects(index);
    return holder ? holder->As<SfzRegion>() : nullptr;
}

// Whether "sample=" + name reads back as that name: no "=" or "<" in it, no line break, no
// blank at either end, no byte that ends a file's text.
bool ReadsBackAsSampleName(const std::string& name) {
    if (BlankUnreadableBytes(name) != name)
        return false;
    SfzScanner scanner;
    // Runs the name through the scanner itself instead of listing forbidden characters: the tokens
    // must be "sample", then a value equal to the name, then the end.
    scanner.SetInput(PrepareSfzStreamText("sample=" + name));
    std::string_view token;
    if (scanner.Next(token) != SfzTokenName || token != "sample")
        return false;
    if (scanner.Next(token) != SfzTokenValue || Trim(token) != name)
        return false;
    return scanner.Next(token) == SfzTokenEnd;
}

// A sample is written as its file name, or as a path to it from the document's folder: both
// must read back.
bool FileCanBeNamed(const std::string& path) {
    return ReadsBackAsSampleName(ExtractFileName(path)) && ReadsBackAsSampleName(path);
}

} // namespace

SfzRegion* TForm1::CursorRegion() const {
    return Document ? Document->FindRegion(RegionView->Grid().Row()) : nullptr;
}

void TForm1::Template1Click() {
    for (QAction* item : Template1->actions()) {
        if (item == Create1)
            continue;
        // actions() returns a list by value, so removing items does not disturb the loop.
        // deleteLater puts off the destruction until the event loop runs again, in case an item is
        // still delivering its signal.
        Template1->removeAction(item);
        item->deleteLater();
    }
    // Create1 stays as the first item, so keyword 14 is the sixteenth item and keyword 15 opens
    // the second column.
    for (int i = 0; i < TemplateKeywords.Count(); ++i) {
        const QString keyword = ToQt(TemplateKeywords[i]);
        QAction* item = Template1->addAction(QString(keyword).replace(u'&', QStringLiteral("&&")));
        item->setData(keyword); // the caption as shown doubles "&"
        // Columns of 16 items, "Set ..." counted.
        ColumnMenu::SetColumnBreak(item, (i + 1) % 16 == 0);
        connect(item, &QAction::triggered, this, [this, item] { keywordClick(item); });
    }
}

void TForm1::keywordClick(QAction* sender) {
    // The list may have been rebuilt while the menu was open: look the caption up again.
    const int k = TemplateKeywords.IndexOf(FromQt(sender->data().toString()));
    SfzRegion* templateRegion = k < 0 ? nullptr : TemplateAt(TemplateKeywords, k);
    SfzRegion* region = CursorRegion();
    if (!templateRegion || !region)
        return;
    // The open cell edit is committed before the group starts, so it stays out of the template's
    // undo group.
    CommitCellEdits();
    UndoGroup(true);
    region->ApplyTemplate(*templateRegion);
    RefreshView();
    UndoGroup(false);
}

void TForm1::Create1Click() {
    if (!Form7)
        return;
    Form7->ComboBox1->clear();
    for (int i = 0; i < TemplateKeywords.Count(); ++i)
        Form7->ComboBox1->addItem(ToQt(TemplateKeywords[i]));
    if (Form7->exec() != QDialog::Accepted)
        return;
    const std::string text = FromQt(Form7->ComboBox1->currentText());
    if (text.empty())
        return;
    if (!IsStorableKeyword(text)) {
        Ask->Message(DialogKind::Plain,
                     "Please enter a keyword without =, <, control characters, a leading / or "
                     "blanks at its ends",
                     DialogButtons::Ok);
        return;
    }
    // Must exist before the code below, which points CurrentSampleList into it, and before
    // WriteTemplatesFile, which dereferences it.
    if (!TemplatesDocument)
        TemplatesDocument = std::make_unique<SfzInstrument>();
    const int k = TemplateKeywords.IndexOf(text);

    if (Form7->Action == TForm7::AddUpdate) {
        CommitCellEdits(); // the template takes the value typed last
        SfzRegion* source = CursorRegion();
        if (!source)
            return;
        // The template's "dummy" sample belongs to the templates' sample names, not the document's.
        StringList* const samples = CurrentSampleList;
        CurrentSampleList = &TemplatesDocument->SampleNames;
        SfzRegion* target =
            k < 0 ? TemplatesDocument->AddRegion() : TemplateAt(TemplateKeywords, k);
        // An existing keyword reuses its region: old values are cleared first so none survive
        // beside the new ones, and a region switched off by a deletion is switched on again.
        if (k >= 0) {
            target->ClearValues(true);
            target->SetActive(true);
        }
        target->MakeTemplateFrom(*source);
        // Set after the copy, so that the typed keyword is the one that stays.
        target->SetOpcode("keyword", text);
        CurrentSampleList = samples;
    } else if (Form7->Action == TForm7::DeleteKeyword && k >= 0) {
        // Deleting only deactivates the region; it remains in TemplatesDocument.
        TemplateAt(TemplateKeywords, k)->SetActive(false);
    }

    TemplatesDocument->GetKeywords(TemplateKeywords);
    TemplateKeywords.Sort();
    WriteTemplatesFile();
}

// Falls back to ProgramFolder when no separate folder is set or MoveFileOnce returns false, so
// later writes go there.
void TForm1::MoveTemplatesFile() {
    if (TemplatesFolder.empty() ||
        !MoveFileOnce(ProgramFolder + TemplatesFileName, TemplatesFolder + TemplatesFileName))
        TemplatesFolder = ProgramFolder;
}

void TForm1::WriteTemplatesFile() {
    const std::string path = TemplatesFolder + TemplatesFileName;
    MakeParentFolders(path); // a failure shows as the write's
    StringList* const samples = CurrentSampleList;
    const int32_t grouping = Grouping;
    Grouping = SfzNoGroups;
    CurrentSampleList = &TemplatesDocument->SampleNames;
    TemplatesDocument->SortRegions();
    const FileWriteResult written = WriteSfzFile(TemplatesDocument.get(), path, Grouping);
    Grouping = grouping;
    CurrentSampleList = samples;
    // Taken after the write, so the stored data describe the file as this write left it.
    GetFileData(path, TemplatesFileData);
    // Shown only after both globals are restored, since events can be handled while the dialog is
    // open.
    if (!written)
        Ask->Message(DialogKind::Warning, "Could not write file\n" + path + "\n" + written.Reason,
                     DialogButtons::Ok);
}

void TForm1::Apply2Click() {
    if (!Document || !OpcodeCatalogue)
        return;
    CommitCellEdits(); // the value typed last is the one applied
    const TStringGrid& grid = RegionView->Grid();
    SfzParam* param = Document->GetCellParam(grid.Col(), grid.Row(), false);
    const std::string text = param ? param->GetValueText() : std::string();
    // A cell without a parameter still names an opcode through its column; the text applied is
    // then empty.
    SfzParamDef* def = param ? param->Def() : OpcodeCatalogue->FindByColumn(grid.Col());
    if (!def)
        return;
    UndoGroup(true);
    Document->ApplyTool(def, 0, text, false);
    RefreshView();
    UndoGroup(false);
}

void TForm1::AddSampleClick() {
    if (!Document)
        return;
    if (!LastSamplePath.empty())
        OpenSample.InitialDir = LastSamplePath;
    std::vector<std::string> chosen;
    if (!Ask->OpenFiles(OpenSample, chosen) || chosen.empty())
        return;
    LastSamplePath = ExtractFilePath(chosen.front());
    std::vector<std::string> files;
    std::vector<std::string> refused;
    for (const std::string& file : chosen)
        (FileCanBeNamed(file) ? files : refused).push_back(file);
    if (!refused.empty()) {
        const bool one = refused.size() == 1;
        std::string text = one ? "Could not add sample\n" : "Could not add samples\n";
        for (const std::string& file : refused)
            text += file + "\n";
        text += one ? "An sfz file cannot hold this file name"
                    : "An sfz file cannot hold these file names";
        Ask->Message(DialogKind::Warning, text, DialogButtons::Ok);
    }
    if (files.empty())
        return;
    const bool regions = Ask->Message(DialogKind::Confirm, "Create regions",
                                      DialogButtons::YesNo) == DialogResult::Yes;
    CommitCellEdits();
    // The undo group is opened only when regions are wanted, and the same flag closes it at the
    // end.
    if (regions) {
        Document->SelectRegions(nullptr, 0, false);
        UndoGroup(true);
    }
    bool made = false;
    for (const std::string& file : files) {
        SfzSample* entry = Document->AddSampleFile(file);
        if (!regions || !entry)
            continue;
        SfzRegion* region = Document->AddRegion();
        made = true;
        region->SetOpcode("sample", entry->Name);
        const std::string name = LowerAscii(entry->Name);
        // Length of the longest match so far, shared by both loops. For "snare_c4.wav", keyword
        // "snare" sets it to 5, so a note name "c4" of length 2 no longer counts; without that
        // keyword it would set the keys.
        size_t best = 0;
        for (int k = 0; k < TemplateKeywords.Count(); ++k) {
            const std::string& keyword = TemplateKeywords[k];
            SfzRegion* templateRegion = TemplateAt(TemplateKeywords, k);
            if (keyword.size() > best && templateRegion &&
                name.find(keyword) != std::string::npos) {
                // Each longer match is applied over the previous one: "kick" followed by
                // "kick_hard" applies both, while in the reverse order "kick" is skipped.
                region->ApplyTemplate(*templateRegion);
                best = keyword.size();
            }
        }
        // Up to 256 names cover the 128 keys twice, so a key can have two spellings: indexes 60
        // and 188 both give key 60.
        for (int k = 0; k < 256 && k < NoteNames.Count(); ++k) {
            const std::string& note = NoteNames[k];
            if (note.size() > best && name.find(note) != std::string::npos) {
                // All three opcodes get the same key, so the region plays on that key alone.
                for (const char* opcode : {"lokey", "hikey", "pitch_keycenter"})
                    region->SetOpcodeInt(opcode, k % 128);
                best = note.size();
            }
        }
    }
    // Placeholders go only once a real region has been added; if every AddSampleFile returned
    // null, they stay.
    if (made)
        Document->RemovePlaceholders();
    RefreshView();
    if (regions) {
        UndoGroup(false);
        PageControl1->setCurrentWidget(RegionTab);
        if (Tools) {
            Tools->PageControl1->setCurrentWidget(Tools->Samples);
            Tools->show();
        }
    }
}
