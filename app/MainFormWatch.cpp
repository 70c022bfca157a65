#include "app/MainForm.h"

#include "app/core/PathText.h"
#include "audition/AudioThread.h"
#include "model/SfzInstrument.h"
#include "model/SfzParamDef.h"
#include "model/SfzWriter.h"
#include "model/UndoJournal.h"

#include <QAction>
#include <QToolButton>
#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

void TForm1::FormActivate() {
    FileTimerTimer();
}

void TForm1::FileTimerTimer() {
    // Timers and activation fire inside message boxes too: a check then waits for the next one.
    if (BusyDepth > 0)
        return;
    BusyScope busy(BusyDepth);
    CheckTemplatesFile();
    CheckDocumentFile();
}

void TForm1::CheckTemplatesFile() {
    const std::string path = TemplatesFolder + TemplatesFileName;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return; // missing: the keywords read before stay
    FileData now;
    if (!GetFileData(path, now)) {
        TemplatesFileData = {};
        return;
    }
    if (SameFileData(now, TemplatesFileData))
        return;

    CommitCellEdits(); // the refresh below rebuilds the grid from the document
    // The templates file is read the way documents are: as the current document for a moment.
    std::unique_ptr<SfzInstrument> document = std::move(Document);
    const FileData documentData = DocumentFileData;
    StringList* const samples = CurrentSampleList;
    Document = std::make_unique<SfzInstrument>();
    LoadSfzFile(path, true);
    TemplatesDocument = std::move(Document);
    Document = std::move(document);
    DocumentFileData = documentData;
    CurrentSampleList = samples; // also without a document, which the refresh would not set
    TemplatesDocument->GetKeywords(TemplateKeywords);
    TemplateKeywords.Sort();
    TemplatesFileData = now;
    RefreshView();
}

void TForm1::CheckDocumentFile() {
    if (!AutoReload->isChecked() || !Document || !Document->HasFile || Document->FullPath.empty())
        return;
    FileData now;
    if (!GetFileData(Document->FullPath, now) || SameFileData(now, DocumentFileData))
        return;
    CommitCellEdits(); // a typed value is an unsaved change too
    // Unchecked before the question, so a check inside the box leaves the document alone.
    AutoReload->setChecked(false);
    if (Document->Journal.Modified || ConfirmReload) {
        const DialogResult answer = Ask->Message(DialogKind::Confirm, "File has changed - reload?",
                                                 DialogButtons::YesNoYesToAll);
        if (answer == DialogResult::No)
            return;
        ConfirmReload = answer == DialogResult::Yes;
    }

    ReloadDocument();
}

// The action has toggled its check mark before it triggers; the watch reads the mark.
void TForm1::AutoReloadClick() {}

void TForm1::PreviewClick() {
    if (!Document)
        return;
    CommitCellEdits();
    if (Document->HasFile)
        PreviewNow();
    else
        Ask->Message(DialogKind::Confirm, "You must save the file before you can preview",
                     DialogButtons::Ok);
}

// "~" + the document's file name beside it, or "~1" + the name, "~2" + the name, ... when
// that is a file of someone else's; empty when no name is free.
std::string TForm1::PreviewPathFor(const std::string& documentPath) const {
    const std::string folder = ExtractFilePath(documentPath);
    const std::string name = ExtractFileName(documentPath);
    for (int n = 0; n < 1000; ++n) {
        const std::string path = folder + "~" + (n == 0 ? "" : std::to_string(n)) + name;
        struct stat st {};
        const bool free = ::lstat(path.c_str(), &st) != 0 && errno == ENOENT;
        if (free || IsOwnPreviewCopy(path))
            return path;
    }
    return {};
}

bool TForm1::IsOwnPreviewCopy(const std::string& path) const {
    return PreviewCopies.count(path) > 0 && !(Document && Document->FullPath == path);
}

void TForm1::DeletePreviewCopy(const std::string& path) {
    if (!IsOwnPreviewCopy(path))
        return;
    ::unlink(path.c_str());
    PreviewCopies.erase(path);
}

void TForm1::PreviewNow() {
    if (!Document || !Document->HasFile || !Preview->isEnabled())
        return;
    BusyScope busy(BusyDepth);
    const std::string path = PreviewPathFor(Document->FullPath);
    if (path.empty()) {
        Ask->Message(DialogKind::Warning,
                     "Could not write file\n" + ExtractFilePath(Document->FullPath) + "~" +
                         ExtractFileName(Document->FullPath) +
                         "\nNo free name for the preview copy",
                     DialogButtons::Ok);
        return;
    }
    if (!PreviewFile.empty() && PreviewFile != path)
        DeletePreviewCopy(PreviewFile);
    PreviewFile = path;
    const FileWriteResult written = WriteSfzFile(Document.get(), path, Grouping);
    if (!written) {
        // ChangedSincePreview stays set: the next preview tries again.
        Ask->Message(DialogKind::Warning, "Could not write file\n" + path + "\n" + written.Reason,
                     DialogButtons::Ok);
        return;
    }
    PreviewCopies.insert(path);
    if (AudioThread* thread = CurrentAudioThread.load())
        thread->LoadSfz(path);
    Document->Journal.ChangedSincePreview = 0;
}
