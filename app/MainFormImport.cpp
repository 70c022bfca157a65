#include "app/MainForm.h"

#include "app/ChooseInstForm.h"
#include "app/core/PathText.h"
#include "audition/AudioThread.h"
#include "model/SfzInstrument.h"
#include "model/SfzParamDef.h"
#include "model/SfzSample.h"
#include "model/UndoJournal.h"
#include "platform/qt/QtText.h"
#include "soundfont/SfzSoundfont.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTimer>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The file an entry is written to: its name's last component, in the folder.
fs::path TargetOf(const fs::path& folder, const SfzSample& entry) {
    const std::string& name = entry.Name;
    const size_t slash = name.find_last_of("/\\");
    // Both separators count on every platform: "bank\kick.wav" and "bank/kick.wav" each give
    // kick.wav in the folder.
    return folder / (slash == std::string::npos ? name : name.substr(slash + 1));
}

bool Exists(const fs::path& path) {
    std::error_code error;
    // Links are not followed, so a dangling symlink counts as existing. A query that fails counts
    // as absent.
    return fs::symlink_status(path, error).type() != fs::file_type::not_found && !error;
}

} // namespace

void TForm1::ImportClick() {
    if (!LastSoundfontPath.empty())
        OpenDialog1.InitialDir = LastSoundfontPath;
    std::vector<std::string> files;
    if (!Ask->OpenFiles(OpenDialog1, files) || files.empty())
        return;
    const std::string path = files.front();

    BusyScope busy(BusyDepth);
    SfzSoundfont reader;
    StringList presets;
    LogLines.Clear();
    reader.ReadSoundfont(path, "", nullptr, &presets, &LogLines, nullptr, 0, 0, SfzSoundfont::List);
    if (Form3)
        Form3->SetItems(presets);
    if (presets.Count() == 0) {
        Ask->Message(DialogKind::Plain, "Not a valid Soundfont", DialogButtons::Ok);
        return;
    }

    std::string preset = presets[0];
    if (presets.Count() > 1) {
        if (!Form3 || Form3->exec() != QDialog::Accepted || Form3->ItemIndex() < 0)
            return;
        preset = presets[Form3->ItemIndex()];
    }

    bool canClose = true;
    FormCloseQuery(canClose);
    if (!canClose)
        return;

    ReplaceDocument(); // unlike New, no opcodes on the head region

    LogLines.Clear();
    reader.ReadSoundfont(path, preset, Document.get(), nullptr, &LogLines, nullptr, 0, 0,
                         SfzSoundfont::Convert);
    // Banks often lie in folders nobody may write to (/usr/share/sounds/sf2): Save As offers
    // the proposed name where SFZ files were opened or saved last, else in the home folder.
    if (!Document->FullPath.empty()) {
        std::string folder = LastSfzPath.empty() ? FromQt(QDir::homePath()) : LastSfzPath;
        if (folder.empty() || folder.back() != '/')
            folder += '/';
        Document->FullPath = folder + ExtractFileName(Document->FullPath);
    }
    if (LogLines.Count() > 0)
        Ask->Message(DialogKind::Plain, LogLines.Text(), DialogButtons::Ok);

    PageControl1->setCurrentWidget(RegionTab);
    RefreshView();
    UndoClear(&Document->Journal);

    if (AudioThread* thread = CurrentAudioThread.load())
        thread->LoadSfz("C:?.sfz"); // names no file: the document has none yet
    LastSoundfontPath = ExtractFilePath(path);
}

void TForm1::SaveSamples(SfzInstrument& document) {
    BusyScope busy(BusyDepth);
    std::error_code error;
    const fs::path folder = fs::absolute(document.FullPath, error).parent_path();
    if (!error)
        fs::current_path(folder, error);
    if (error) {
        // Written anywhere else, a sample could land beside the wrong file.
        LogLines.Clear();
        LogLines.Add("Samples not written - cannot enter " + folder.string() + ": " +
                     error.message());
        Ask->Message(DialogKind::Plain, LogLines.Text(), DialogButtons::Ok);
        return;
    }

    std::vector<SfzSample*> pending;
    bool anyExists = false;
    for (SfzSample* entry = document.SampleChain; entry; entry = entry->Next) {
        if (entry->Listed == 0 || entry->Pending != 1)
            continue;
        pending.push_back(entry);
        anyExists = anyExists || Exists(TargetOf(folder, *entry));
    }
    if (anyExists && Ask->Message(DialogKind::Confirm, "Overwrite existing sample files?",
                                  DialogButtons::YesNo) != DialogResult::Yes) {
        LogLines.Clear();
        std::vector<SfzSample*> kept;
        for (SfzSample* entry : pending) {
            if (Exists(TargetOf(folder, *entry)))
                LogLines.Add(entry->Name + " exists - not overwritten");
            else
                kept.push_back(entry);
        }
        pending.swap(kept);
        Ask->Message(DialogKind::Plain, LogLines.Text(), DialogButtons::Ok);
    }

    // The files are written together and put in place at the end; then each sample's messages
    // are shown in turn, as if each had been written alone.
    SampleExtraction extraction;
    std::vector<LogPane> messages(pending.size());
    for (size_t i = 0; i < pending.size(); ++i)
        extraction.Extract(*pending[i], messages[i]);
    extraction.Finish();
    for (const LogPane& lines : messages) {
        LogLines.Clear();
        for (const std::string& line : lines.Lines)
            LogLines.Add(line);
        if (LogLines.Count() > 0)
            Ask->Message(DialogKind::Plain, LogLines.Text(), DialogButtons::Ok);
    }
}

void TForm1::SaveSamplesStep(SfzInstrument& document) {
    if (document.HasSamplesToExtract() && Ask->Message(DialogKind::Confirm, "Save samples",
                                                       DialogButtons::YesNo) == DialogResult::Yes)
        SaveSamples(document);
    if (LogLines.Count() > 0)
        Log->show();
}

// Appends just the newest line, so it has to run once for each line added; an empty list clears
// the view.
void TForm1::LogLinesChange() {
    if (LogLines.Count() == 0)
        Log->clear();
    else
        Log->appendPlainText(ToQt(LogLines.Lines.back()));
}

void TForm1::LogChange() {
    // Many lines in one turn of the event loop make one copy, of the last state.
    if (LogCopyQueued)
        return;
    LogCopyQueued = true;
    // The flag drops before the copy, so a later change can queue the next one. With this as
    // context, the timer's call is dropped if the form is destroyed first.
    QTimer::singleShot(0, this, [this] {
        LogCopyQueued = false;
        QGuiApplication::clipboard()->setText(Log->toPlainText());
    });
}
