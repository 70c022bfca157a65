#include "app/MainForm.h"

#include "app/core/PathText.h"
#include "audition/AudioThread.h"
#include "model/SfzInstrument.h"
#include "model/SfzParamDef.h"
#include "model/SfzWriter.h"
#include "model/UndoJournal.h"

#include <QAction>
#include <QToolButton>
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
    const std::string path = ProgramFolder + TemplatesFileName;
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

    SfzInstrument* const document = Document;
    const FileData documentData = DocumentFileData;
    StringList* const samples = CurrentSampleList;
    Document = new SfzInstrument;
    LoadSfzFile(path, true);
    delete TemplatesDocument;
    TemplatesDocument = Document;
    Document = document;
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

void TForm1::PreviewNow() {
    if (!Document || !Document->HasFile || !Preview->isEnabled())
        return;
    BusyScope busy(BusyDepth);
    const std::string path =
        ExtractFilePath(Document->FullPath) + "~" + ExtractFileName(Document->FullPath);
    if (!PreviewFile.empty() && PreviewFile != path)
        ::unlink(PreviewFile.c_str());
    PreviewFile = path;
    const FileWriteResult written = WriteSfzFile(Document, path, Grouping);
    if (!written) {
        // ChangedSincePreview stays set: the next preview tries again.
        Ask->Message(DialogKind::Warning, "Could not write file\n" + path + "\n" + written.Reason,
                     DialogButtons::Ok);
        return;
    }
    if (AudioThread* thread = CurrentAudioThread.load())
        thread->LoadSfz(path);
    Document->Journal.ChangedSincePreview = 0;
}
