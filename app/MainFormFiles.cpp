/*
 * Moves the form's document between memory and disk. Creating, opening and reopening ask about
 * unsaved changes through FormCloseQuery, swap in a fresh document with ReplaceDocument and, when
 * there is a file, read it with LoadSfzFile. Saving goes through SaveInstrument, which renames the
 * samples for the target folder, writes, and takes on the new path only after the write has
 * succeeded. The audio thread, when there is one, is then pointed at the resulting file. Cell text
 * still being typed is committed before the Modified flag is read or anything is written.
 */
#include "app/MainForm.h"

#include "app/LinkLabel.h"
#include "app/UrlForm.h"
#include "app/core/FileData.h"
#include "app/core/PathText.h"
#include "audition/AudioThread.h"
#include "model/SfzInstrument.h"
#include "model/SfzParser.h"
#include "model/SfzRegion.h"
#include "model/SfzSample.h"
#include "model/SfzScanner.h"
#include "model/SfzWriter.h"
#include "model/UndoJournal.h"
#include "platform/core/Text.h"
#include "platform/qt/QtText.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <chrono>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>

namespace {

// The attribute record of a file, all zero when it cannot be taken.
FileData FileDataOf(const std::string& path) {
    FileData data;
    GetFileData(path, data);
    return data;
}

// stat follows symbolic links, so a link to a regular file counts. A folder, a device or a path
// that stat fails on gives false.
bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The head region names these first, so that their columns lead the grid.
void SetLeadingColumns(SfzInstrument& document) {
    for (const char* name : {"sample", "lokey", "hikey"})
        document.HeadRegion->SetOpcode(name, "");
}

// A document read together with the files it includes asks before its own file gets all of it.
bool MaySaveIntoItsOwnFile(Dialogs* ask, const SfzInstrument& document) {
    // A document read from a single file passes without a question.
    if (!document.ReadFromSeveralFiles)
        return true;
    const std::string& name = document.ShortName;
    // Only Yes lets the save go on; any other result counts as a refusal and the caller returns
    // without writing.
    return ask->Message(DialogKind::Confirm,
                        name +
                            " was read together with the files it includes. Saving writes all "
                            "of it into " +
                            name + "; the included files stay as they are. Save?",
                        DialogButtons::YesNo) == DialogResult::Yes;
}

// The names of the document's samples, in chain order.
std::vector<std::string> SampleNamesOf(const SfzInstrument& document) {
    std::vector<std::string> names;
    for (const SfzSample* entry = document.SampleChain; entry != nullptr; entry = entry->Next)
        names.push_back(entry->Name);
    return names;
}

// The names the document's samples take when it is saved as path, in chain order: a stand-in
// document at path with copies of the entries works them out, so the document keeps its own.
// The copies point at the document's sample folders, which outlast the stand-in.
std::vector<std::string> SampleNamesSavedAs(const SfzInstrument& document,
                                            const std::string& path) {
    SfzInstrument standIn;
    standIn.FullPath = path;
    standIn.HasFile = 1;
    delete standIn.SampleChain;
    // tail is the address of the link to fill next, so copies are appended in the document's
    // order. RenameSamples pairs names with entries by position and depends on that order.
    SfzSample** tail = &standIn.SampleChain;
    *tail = nullptr;
    for (const SfzSample* entry = document.SampleChain; entry != nullptr; entry = entry->Next) {
        auto* copy = new SfzSample;
        copy->Name = entry->Name;
        copy->SetPath(entry->PathFolder(), entry->FileName());
        copy->Pending = entry->Pending;
        copy->Listed = entry->Listed;
        *tail = copy;
        tail = &copy->Next;
    }
    standIn.SampleChainChanged();
    standIn.MakeSamplePathsRelative();
    return SampleNamesOf(standIn);
}

// Gives the document's samples these names, in chain order.
void RenameSamples(SfzInstrument& document, const std::vector<std::string>& names) {
    // Names and entries are paired by position, and the walk stops at the shorter of the two. An
    // entry that already has its name is left alone.
    size_t k = 0;
    for (SfzSample* entry = document.SampleChain; entry != nullptr && k < names.size();
         entry = entry->Next, ++k)
        if (entry->Name != names[k])
            entry->SetName(names[k]);
    document.SampleChainChanged();
}

} // namespace

// Pointers to regions, params or samples of the previous document are dead after this call, so
// callers copy what they still need beforehand.
void TForm1::ReplaceDocument() {
    // CurrentSampleList points into the document itself, so it must let go before the assignment
    // below destroys the old one.
    if (Document && CurrentSampleList == &Document->SampleNames)
        CurrentSampleList = nullptr;
    Document = std::make_unique<SfzInstrument>();
    CurrentSampleList = &Document->SampleNames;
}

// This only ever lowers canClose, so callers pass in true and go on if it is still true
// afterwards. Without a document, or without changes, nothing is asked.
void TForm1::FormCloseQuery(bool& canClose) {
    // Text still in the cell editor is a change too, and has to reach the journal before Modified
    // is read.
    CommitCellEdits();
    if (!Document || !Document->Journal.Modified)
        return;
    const DialogResult answer =
        Ask->Message(DialogKind::Confirm, "Do you want to save the changes you have made?",
                     DialogButtons::YesNoCancel);
    if (answer == DialogResult::Yes)
        Save1Click();
    // Modified is read again because Yes does not mean saved: if the user leaves the file dialog
    // or the write fails, the flag is still set and closing is called off. No lets the changes go,
    // and Cancel keeps the document.
    if (Document->Journal.Modified && answer != DialogResult::No)
        canClose = false;
}

void TForm1::AddInstClick() {
    bool canClose = true;
    FormCloseQuery(canClose);
    if (!canClose)
        return;
    ReplaceDocument();
    Document->ShortName = "New.sfz";
    SetLeadingColumns(*Document);
    // The grid starts with one row to type in. Its Placeholder mark lets a later paste remove it
    // once there are other regions.
    SfzRegion* region = Document->AddRegion();
    region->Placeholder = 1;
    region->Selected = 0;
    PageControl1->setCurrentWidget(RegionTab);
    RefreshView();
    // Cleared last, so that the steps of setting up the empty document cannot be undone.
    UndoClear(&Document->Journal);
    // There is no file to read again yet; SaveAs1Click enables the action once there is one.
    Reopen1->setEnabled(false);
    // The pointer is loaded once into a local, so the null check and the call use the same thread
    // object.
    if (AudioThread* thread = CurrentAudioThread.load())
        thread->LoadSfz("C:?.sfz"); // names no file
}

// Reads path into the current document, which callers replace beforehand so that nothing of the
// old one remains. With quiet, no box is shown for a failed read and the method returns before the
// view is touched. The result is whether the document still counts as having a file.
bool TForm1::LoadSfzFile(const std::string& path, bool quiet) {
    if (!Document)
        return false;
    BusyScope busy(BusyDepth);
    SfzInstrument& document = *Document;
    document.ShortName = ExtractFileName(path);
    document.FullPath = GetLongFileName(path);
    document.HasFile = 1;
    CurrentSampleList = &document.SampleNames;
    SetLeadingColumns(document);

    SfzFileText text;
    std::string reason;
    // A failed read does not return here. Whatever text holds goes on to the parser, and a
    // document without regions is dealt with further down.
    if (!ReadSfzFileText(path, text, reason) && !quiet)
        Ask->Message(DialogKind::Warning, "Could not read file\n" + path + "\n" + reason,
                     DialogButtons::Ok);
    // text is moved from here and must not be read afterwards.
    ReadPreparedSfzText(&document, std::move(text), quiet, Ask, &LogLines, path);
    // Taken after the read here and after the write in SaveInstrument, so the record describes the
    // file as the form last handled it.
    DocumentFileData = FileDataOf(document.FullPath);
    // The journal is cleared here for quiet loads, which return next, and again at the end, after
    // the added region and the view refresh.
    UndoClear(&document.Journal);
    if (quiet)
        return document.HasFile != 0;

    // Without regions the document is cut loose from the path, so that a later Save asks for a
    // name instead of writing over a file that was not understood. An empty region keeps the grid
    // usable.
    if (document.CountRegions() == 0) {
        document.HasFile = 0;
        document.FullPath.clear();
        Ask->Message(DialogKind::Plain, "Not a valid sfz file", DialogButtons::Ok);
        document.AddRegion();
    }
    AutoReload->setChecked(true);
    const bool missing = document.UpdateSampleList();
    const int url = document.Properties.IndexOfName("sample_url");
    const std::string link = url >= 0 ? Trim(document.Properties.ValueFromIndex(url)) : "";
    // The link is offered only when samples are missing and the file names a place for them; a
    // sample_url of nothing but blanks trims to empty and shows no dialog.
    if (missing && !link.empty() && UrlForm) {
        UrlForm->Message->setText(
            QStringLiteral("You have some samples missing and the author of the file suggests "
                           "that relevant samples my be found here"));
        UrlForm->Url->setText(ToQt(link));
        UrlForm->exec();
    }
    activateWindow();
    // Row 0 stands for all regions, so with false this clears the selection; SelectAll1Click
    // passes true for the opposite.
    document.SelectRegions(nullptr, 0, false);
    PageControl1->setCurrentWidget(RegionTab);
    RefreshView();
    // The cursor goes to the first value cell, past the header row and the selector column.
    RegionView->Grid().SetSelection({1, 1, 1, 1});
    UndoClear(&document.Journal);
    return document.HasFile != 0;
}

// Asks nothing about unsaved changes, so callers run FormCloseQuery first. FinishOpen runs even
// when no regions were found; FullPath is then empty.
void TForm1::OpenDocument(const std::string& path, const std::string& folder) {
    ReplaceDocument();
    LoadSfzFile(path, false);
    LastSfzPath = folder;
    FinishOpen();
}

void TForm1::FinishOpen() {
    AutoReload->setChecked(true);
    if (AudioThread* thread = CurrentAudioThread.load()) {
        const auto start = std::chrono::steady_clock::now();
        thread->LoadSfz(Document->FullPath);
        // The time LoadSfz takes to return stands for the cost of later reloads: a call of 5200 ms
        // brings the question, one of exactly 5000 ms does not. The steady clock is unaffected by
        // changes to the system time.
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(5000)) {
            const DialogResult answer = Ask->Message(
                DialogKind::Warning,
                "This file will take some time to reload.\n Do you want automatic preview? ",
                DialogButtons::YesNo);
            AutoReload->setChecked(answer == DialogResult::Yes);
        }
    }
    ConfirmReload = true;
    Reopen1->setEnabled(true);
}

void TForm1::OpenFileClick() {
    if (!LastSfzPath.empty())
        OpenSfz.InitialDir = LastSfzPath;
    // The file is chosen before the question about unsaved changes, so leaving the dialog costs
    // the user nothing. If several files come back, the first is opened.
    std::vector<std::string> files;
    if (!Ask->OpenFiles(OpenSfz, files) || files.empty())
        return;
    bool canClose = true;
    FormCloseQuery(canClose);
    if (!canClose)
        return;
    const std::string& path = files.front();
    OpenDocument(path, ExtractFilePath(GetLongFileName(path)));
}

void TForm1::Reopen1Click() {
    // The action can be enabled for a document whose load found no regions; HasFile is 0 then and
    // the click does nothing.
    if (!Document || !Document->HasFile)
        return;
    bool canClose = true;
    FormCloseQuery(canClose);
    if (!canClose)
        return;
    ReloadDocument();
    ConfirmReload = true;
}

void TForm1::ReloadDocument() {
    // The path and the sort settings live in the document that ReplaceDocument is about to
    // destroy, so they are copied, not referenced.
    const std::string path = Document->FullPath;
    const std::int32_t sortColumn = Document->SortColumn;
    const std::uint8_t sortAscending = Document->SortAscending;
    const std::int32_t secondColumn = Document->SecondSortColumn;
    const std::uint8_t secondAscending = Document->SecondSortAscending;
    ReplaceDocument();
    // Put back before loading, because the RefreshView inside LoadSfzFile sorts the regions.
    Document->SortColumn = sortColumn;
    Document->SortAscending = sortAscending;
    Document->SecondSortColumn = secondColumn;
    Document->SecondSortAscending = secondAscending;
    LoadSfzFile(path, false);
    if (AudioThread* thread = CurrentAudioThread.load())
        thread->LoadSfz(Document->FullPath);
}

void TForm1::recent0Click(int index) {
    if (index < 0 || index >= RecentFiles.Count())
        return;
    // A copy, since opening the file rearranges RecentFiles and a reference into the list could
    // then name another entry.
    const std::string path = RecentFiles[index];
    if (LowerAscii(ExtractFileExt(path)) != ".sfz")
        return;
    // A file that has gone is taken off the list, and RefreshView brings the menu up to date. The
    // open document stays, so nothing is asked about saving it.
    if (!IsRegularFile(path)) {
        const int found = RecentFiles.IndexOfExact(path);
        if (found >= 0)
            RecentFiles.Delete(found);
        RefreshView();
        return;
    }
    bool canClose = true;
    FormCloseQuery(canClose);
    if (!canClose)
        return;
    OpenDocument(path, ExtractFilePath(path));
}

void TForm1::Save1Click() {
    CommitCellEdits();
    if (!Document)
        return;
    if (!Document->HasFile) {
        SaveAs1Click();
        return;
    }
    if (!MaySaveIntoItsOwnFile(Ask, *Document))
        return;
    // SaveInstrument has already told the user why it failed, so there is nothing more to show
    // here.
    if (!SaveInstrument(*Document, Document->FullPath))
        return;
    if (AudioThread* thread = CurrentAudioThread.load())
        thread->LoadSfz(Document->FullPath);
}

void TForm1::SaveAs1Click() {
    CommitCellEdits();
    if (!Document)
        return;
    SaveDialog1.FileName = Document->FullPath;
    SaveDialog1.InitialDir = Document->FullPath.empty() ? LastSfzPath : std::string();
    std::string path;
    if (!Ask->SaveFile(SaveDialog1, path) || path.empty())
        return;
    std::error_code error;
    // equivalent compares the files, not the spelling, so another path or a link to the document's
    // own file still brings the question. With the error argument it returns false instead of
    // throwing, for instance when the target does not exist yet.
    if (std::filesystem::equivalent(path, Document->FullPath, error) &&
        !MaySaveIntoItsOwnFile(Ask, *Document))
        return;
    if (!SaveInstrument(*Document, path))
        return;
    Reopen1->setEnabled(true);
    LastSfzPath = ExtractFilePath(path);
    if (AudioThread* thread = CurrentAudioThread.load())
        thread->LoadSfz(path);
    // The refresh inside SaveInstrument ran before the document took the new path, so the title
    // and the recent files are brought up to date here.
    RefreshView();
}

bool TForm1::SaveInstrument(SfzInstrument& document, const std::string& path) {
    BusyScope busy(BusyDepth);
    // The file is written with the samples named from its folder, which the writer reads from
    // the document; the document takes the file only once it is written.
    const std::vector<std::string> names = SampleNamesOf(document);
    // Worked out while the document still has its old path and names; names above is kept for
    // putting them back.
    const std::vector<std::string> savedNames = SampleNamesSavedAs(document, path);
    RenameSamples(document, savedNames);
    RefreshView(); // also sorts the regions into the order the writer follows
    const FileWriteResult written = WriteSfzFile(&document, path, Grouping);
    if (!written) {
        // After a failed write the document gets its old names back and keeps its old path, so it
        // still matches the file it came from.
        if (savedNames != names) {
            RenameSamples(document, names);
            RefreshView();
        }
        Ask->Message(DialogKind::Warning, "Could not write file\n" + path + "\n" + written.Reason,
                     DialogButtons::Ok);
        return false;
    }
    document.FullPath = path;
    document.ShortName = ExtractFileName(path);
    document.HasFile = 1;
    DocumentFileData = FileDataOf(document.FullPath);
    PreviewCopies.erase(document.FullPath); // written over: the user's file now
    document.ReadFromSeveralFiles = false;  // the file now holds all of it
    SaveSamplesStep(document);
    // Reached only after a successful write. FormCloseQuery looks at Modified afterwards to learn
    // whether the save went through.
    UndoMarkSaved(&document.Journal);
    return true;
}
