/*
 * Runs auditioning for the main window: a player library, an audio output and an optional MIDI
 * input work together on an AudioThread. RestartAudio builds, loads and starts that thread,
 * StopAudio ends it, and CurrentAudioThread is the shared pointer that the other handlers test for
 * null before acting. While it runs, a timer polls the flags and key velocities the thread
 * exposes, previews edits, writes struck keys into the selected note cell and marks the regions
 * being hit. Function keys sound the selected region, and the held note lives in Form6, so the
 * note-off can come from a key release or a focus change.
 */
#include "app/MainForm.h"

#include "app/KeyboardForm.h"
#include "app/SettingsForm.h"
#include "audition/AudioThread.h"
#include "model/SfzInstrument.h"
#include "model/SfzParam.h"
#include "model/SfzParamDef.h"
#include "platform/audio/MidiIn.h"
#include "platform/audio/WaveOut.h"
#include "platform/core/Text.h"
#include "platform/qt/KeyState.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <sys/stat.h>

namespace {

// The last device, in device order, whose name equals `name` exactly; -1 when none.
int LastDeviceNamed(const std::vector<std::string>& names, const std::string& name) {
    for (int i = static_cast<int>(names.size()) - 1; i >= 0; --i)
        if (names[static_cast<std::size_t>(i)] == name)
            return i;
    return -1;
}

// A cached key or velocity param's stored value, or the fallback when the region has none.
// Values read from a file are not clamped: keep them inside a MIDI data byte.
int StoredValue(const SfzParam* param, int fallback) {
    return param ? std::clamp(param->Cell.Value, 0, 127) : fallback;
}

// Stores the key into a copy of the cell and compares the outcome, so any conversion done by
// StoreFloat is taken into account. A cell with the same number but other flags counts as
// different too.
bool Differs(const SfzParam& param, int key) {
    ValueCell probe = param.Cell;
    param.Def()->StoreFloat(probe, static_cast<float>(key));
    return probe.Value != param.Cell.Value || probe.Flags != param.Cell.Flags;
}

void SetKey(SfzParam& param, int key) {
    param.SetFloat(static_cast<float>(key));
}

// The velocities are atomics loaded one after another, so the answer is not a single snapshot of
// the keyboard.
bool AnyKeyHeld(const AudioThread& thread) {
    return std::any_of(std::begin(thread.KeyVelocity), std::end(thread.KeyVelocity),
                       [](const auto& velocity) { return velocity.load() > 0; });
}

// Packs a MIDI message with the status in the low byte, then key, then velocity: 0x90, 60 and 100
// give 0x643C90. Nothing is masked, so key and velocity must already lie in 0 to 127.
std::uint32_t ShortMessage(std::uint32_t status, int key, int velocity) {
    return status | static_cast<std::uint32_t>(key) << 8 |
           static_cast<std::uint32_t>(velocity) << 16;
}

// Key presses and releases in the grid's input controls reach the grid's handlers.
class InputControlKeys : public QObject {
public:
    explicit InputControlKeys(TForm1* form) : QObject(form), Form(form) {}

protected:
    // The handlers get a local copy of the key code, so a change they make to it does not alter
    // the event. The base class result is returned, which lets the control handle the key as well.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            auto* keyEvent = static_cast<QKeyEvent*>(event);
            int key = keyEvent->key();
            Form->RegionViewKeyDown(key, keyEvent->modifiers(), keyEvent->isAutoRepeat());
        } else if (event->type() == QEvent::KeyRelease) {
            auto* keyEvent = static_cast<QKeyEvent*>(event);
            // Auto-repeat can deliver releases while the key is still down; passing them on would
            // end the held note early.
            if (!keyEvent->isAutoRepeat()) {
                int key = keyEvent->key();
                Form->RegionViewKeyUp(key, keyEvent->modifiers());
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TForm1* Form;
};

// stat follows symbolic links, so a link to a regular file passes, while a folder or a missing
// path does not.
bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The first device, in device order, that opens; "" when none does.
std::string FirstOutputThatOpens(const std::vector<std::string>& names) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Destroyed at the end of each pass, on success too, so no probed device object outlives
        // the search.
        std::unique_ptr<WaveOut> device;
        if (WaveOut::Open(device, static_cast<int>(i), WaveFormat{}, nullptr, nullptr) == DeviceOk)
            return names[i];
    }
    return {};
}

std::string FirstInputThatOpens(const std::vector<std::string>& names) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::unique_ptr<MidiIn> device;
        if (MidiIn::Open(device, static_cast<int>(i), nullptr, nullptr) == DeviceOk)
            return names[i];
    }
    return {};
}

} // namespace

// The folder is joined to the file name as it stands, so it must end with a separator. A player
// beside the program wins over the path set at build time, and an empty result means neither is a
// regular file.
std::string TForm1::BuiltPlayerPath(const std::string& programFolder) {
    if (const std::string beside = programFolder + "sfz.dll"; IsRegularFile(beside))
        return beside;
#ifdef ZUMAR_BUILT_PLAYER
    if (IsRegularFile(ZUMAR_BUILT_PLAYER))
        return ZUMAR_BUILT_PLAYER;
#endif
    return {};
}

void TForm1::OfferAuditionDefaults(const std::vector<std::string>& midiInputs,
                                   const std::vector<std::string>& audioOutputs) {
    // The player path is filled in even when auditioning is off; the devices are probed below only
    // when it is on.
    if (Trim(PlayerPath).empty())
        PlayerPath = BuiltPlayerPath(ProgramFolder);
    if (!Auditioning)
        return;
    // "None" is what an empty choice is stored as; no output is never a choice for auditioning,
    // while no MIDI input is one, so only a first run gets an input.
    if (WaveOutName.empty() || WaveOutName == "None")
        WaveOutName = FirstOutputThatOpens(audioOutputs);
    if (MidiInName.empty())
        MidiInName = FirstInputThatOpens(midiInputs);
}

void TForm1::ConnectAuditionControls() {
    auto* keys = new InputControlKeys(this);
    for (QWidget* control : {static_cast<QWidget*>(TrackBar1), static_cast<QWidget*>(ComboBox1),
                             static_cast<QWidget*>(Button1)})
        control->installEventFilter(keys);
    // The focus leaving the Regions page for another control of this window.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // A null new widget, or one in another window, does not count as leaving the page, so a
        // held note goes on when the keyboard window takes the focus.
        if (old && RegionTab->isAncestorOf(old) && now && now->window() == this &&
            !RegionTab->isAncestorOf(now))
            RegionTabExit();
    });
    // SfzPanelEnter adds the editor's host to this layout, so it has to exist before the first
    // audition starts.
    auto* hostLayout = new QVBoxLayout(SfzPanel);
    hostLayout->setContentsMargins(0, 0, 0, 0);
}

// Position 1000 is unity gain and 600 steps are a factor of ten, so 400 gives 0.1. Below 100 a
// linear factor is added that starts at 1 and reaches true silence at 0; at 50 the gain is about
// 0.026 * 0.5 = 0.013.
float TForm1::VolumeGain(int position) {
    double gain = std::pow(10.0, (position - 1000) / 600.0);
    if (position < 100)
        gain = gain * position * 0.01;
    return static_cast<float>(gain);
}

// Without a thread nothing is lost, because RestartAudio reads the slider again for a new one.
void TForm1::VolumeChange() {
    if (AudioThread* thread = CurrentAudioThread.load())
        thread->Gain = VolumeGain(Volume->value());
}

void TForm1::StopAudio() {
    AudioThread* thread = CurrentAudioThread.load();
    if (!thread)
        return;
    // Must come before CurrentAudioThread is cleared: SfzPanelExit finds the thread through that
    // pointer and would return without closing the editor.
    SfzPanelExit();
    thread->Stop();
    CurrentAudioThread = nullptr;
    if (thread->Running.load() || !thread->Finished()) {
        // Its body may still call the player: neither the object nor the library may go.
        StuckAudioThreads.push_back(thread);
        Ask->Message(DialogKind::Warning, "Audio not closed", DialogButtons::Ok);
    } else {
        delete thread;
    }
    MidiTimer->stop();
    Overload->setEnabled(false);
}

void TForm1::RestartAudio() {
    // A nested call, such as one made while a message below is open, returns here instead of
    // building a second thread. The guard object resets the flag on every way out.
    if (RestartingAudio)
        return;
    RestartingAudio = true;
    struct Clear {
        bool& Flag;
        ~Clear() { Flag = false; }
    } clear{RestartingAudio};

    StopAudio();
    Preview->setEnabled(false);
    if (!Auditioning)
        return;
    if (WaveOutName.empty() || PlayerPath.empty()) {
        Ask->Message(DialogKind::Warning, "Please complete settings", DialogButtons::Ok);
        Preview->setEnabled(false);
        return;
    }

    auto* thread = new AudioThread(true, PlayerPath);
    CurrentAudioThread = thread;
    thread->Gain = VolumeGain(Volume->value());
    // For failures before the thread is running, so the object can be deleted at once, without the
    // wait and the stuck list of StopAudio.
    auto discard = [&](const char* message) {
        Ask->Message(DialogKind::Warning, message, DialogButtons::Ok);
        CurrentAudioThread = nullptr;
        delete thread;
    };
    if (!thread->Effect) {
        discard("Sfz not found or invalid");
        return;
    }
    // A missing MIDI input is passed on as -1 and auditioning goes ahead, whereas a missing audio
    // output below ends the attempt.
    const int midiIndex =
        MidiInName.empty() ? -1 : LastDeviceNamed(MidiIn::DeviceNames(), MidiInName);
    const int audioIndex = LastDeviceNamed(WaveOut::DeviceNames(), WaveOutName);
    if (audioIndex < 0) {
        discard("Please complete settings");
        return;
    }
    thread->LoadSfz(Document ? Document->FullPath : std::string());
    if (thread->PlayerFailed()) {
        discard("Sfz not found or invalid");
        return;
    }
    const int started = thread->Start(audioIndex, midiIndex);
    // Results from 10000 up are let through like 0, so the audition carries on with them.
    if (started != 0 && started < 10000) { // the audio device did not open
        discard("Please complete settings");
        return;
    }
    // Keys and flag are reset before the timer starts, so the first tick does not act on leftovers
    // from opening the devices.
    for (auto& velocity : thread->KeyVelocity)
        velocity = 0;
    thread->KeysChanged = 0;
    MidiTimer->start();
    if (PageControl1->currentWidget() == Sfz)
        SfzPanelEnter();
}

void TForm1::EndAuditionControls() {
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    // Threads that have ended since StopAudio gave up on them can be deleted now.
    for (AudioThread* thread : StuckAudioThreads)
        if (!thread->Running.load() && thread->Finished())
            delete thread;
    // The others are left to the end of the process.
    StuckAudioThreads.clear();
}

// One poll of the audio thread. Failure, overload and preview are looked at on each tick; the rest
// runs only when KeysChanged is set, turning the velocity table into a list of held notes, then
// into a key range for the selected cell, then into hit marks on the visible rows.
void TForm1::MidiTimerTimer() {
    AudioThread* thread = CurrentAudioThread.load();
    if (!thread)
        return;
    if (thread->PlayerFailed()) {
        // A player that threw is dropped as one that does not load.
        StopAudio();
        Preview->setEnabled(false);
        // Shown after StopAudio, which has stopped the timer, so no further tick reports the same
        // failure while the message is open.
        Ask->Message(DialogKind::Warning, "Sfz not found or invalid", DialogButtons::Ok);
        return;
    }
    const bool ctrl = KeyState::CtrlDown();
    const bool overloaded = thread->Overloaded.load() != 0;
    if (Overload->isEnabled() != overloaded)
        Overload->setEnabled(overloaded);
    // Reset after each reading, so the indicator goes out on the next tick unless the thread
    // reports a new overload.
    thread->Overloaded = 0;

    if (Document && BusyDepth == 0) {
        const bool changed = Document->Journal.ChangedSincePreview != 0;
        // Loading the preview replaces the instrument and silences it: the keys are let go
        // first, so that the note struck to hear a change is not cut off.
        if (AutoReload->isChecked() && changed && thread->KeysChanged.load() &&
            !AnyKeyHeld(*thread)) {
            PreviewNow();
        } else if (Preview->isEnabled() != changed) {
            Preview->setEnabled(changed);
            Previewnow->setEnabled(changed);
        }
    }
    if (thread->Stopping.load() || CurrentAudioThread.load() != thread || !thread->Effect)
        return;
    thread->Idle();
    if (!thread->KeysChanged.load())
        return;
    // Cleared before the table is read: a key that changes during the scan sets the flag again and
    // is picked up by the next tick. Clearing it afterwards could lose that key.
    thread->KeysChanged = 0;

    int held = 0;
    for (int key = 0; key < 128; ++key) {
        const int velocity = thread->KeyVelocity[key].load();
        if (velocity > 0) {
            thread->HeldNotes[held] = key;
            thread->HeldVelocities[held] = velocity;
            ++held;
        }
    }
    // The scan runs upwards, so the first entry is the lowest key and the last the highest. Keys
    // 60 and 64 give 60, 64, -1; with 128 keys down the end mark is the 129th entry.
    thread->HeldNotes[held] = -1;
    thread->HeldVelocities[held] = -1;

    // With Ctrl down, a new strike takes the span of the held keys as a pending range. Holding 60
    // and adding 64 changes 60-60 to 60-64; adding 62 then leaves the span as it was, so nothing
    // is pending. A key change without a new strike, or without Ctrl, forgets the span, so the
    // same keys can be entered again.
    if (ctrl && held > 0 && thread->NoteStruck.load()) {
        const int lowest = thread->HeldNotes[0];
        const int highest = thread->HeldNotes[held - 1];
        if (lowest != thread->LastLow || highest != thread->LastHigh) {
            thread->LastLow = thread->PendingLow = lowest;
            thread->LastHigh = thread->PendingHigh = highest;
        }
        thread->NoteStruck = 0;
    } else {
        thread->NoteStruck = 0;
        thread->LastLow = thread->LastHigh = thread->PendingLow = thread->PendingHigh = -1;
    }

    TStringGrid& grid = RegionView->Grid();
    if (Document && thread->PendingLow >= 0) {
        const int col = grid.Col();
        const int row = grid.Row();
        SfzParam* param = Document->GetCellParam(col, row, true);
        SfzRegion* region = Document->FindRegion(row);
        int value = thread->PendingLow;
        int partnerValue = thread->PendingHigh;
        SfzParam* partner = nullptr;
        if (param && region && param->Def()->Kind == "note") {
            // With 60 and 64 held, a range1 cell takes 60 and its partner 64, while a range2 cell
            // takes 64 and its partner 60. A single key, or a note parameter with neither role,
            // sets just the selected cell, in the latter case to the lowest key.
            const bool differ = thread->PendingLow != thread->PendingHigh;
            SfzParamDef* partnerDef = differ ? param->Def()->RangePartner() : nullptr;
            if (differ && param->Def()->Role == "range2") {
                value = thread->PendingHigh;
                partnerValue = thread->PendingLow;
                if (partnerDef && partnerDef->Role == "range1")
                    partner = region->GetOrAddParam(partnerDef);
            } else if (differ && param->Def()->Role == "range1") {
                if (partnerDef && partnerDef->Role == "range2")
                    partner = region->GetOrAddParam(partnerDef);
            }
            RegionView->CancelEditor(); // the struck range replaces what was typed
            if (Differs(*param, value))
                SetKey(*param, value);
            if (partner && Differs(*partner, partnerValue))
                SetKey(*partner, partnerValue);
            // Checked again after the partner is written: if the selected parameter no longer
            // holds the wanted key, it is stored once more.
            if (Differs(*param, value))
                SetKey(*param, value);
            EditBackup.clear(); // Esc now restores nothing
            EditBackupHeld = false;
            Document->DrawCell(grid, col, row);
            // The neighbours are redrawn because the partner changed above may be shown beside the
            // selected cell.
            Document->DrawCell(grid, col + 1, row);
            Document->DrawCell(grid, col - 1, row);
        }
        // Used up even when the cell takes no note, so the range cannot land in a cell selected
        // later. LastLow and LastHigh stay, which keeps an unchanged span from being written
        // twice.
        thread->PendingLow = thread->PendingHigh = -1;
    }

    if (Document) {
        const int top = grid.TopRow();
        const int last = top + grid.VisibleRowCount();
        for (int row = top; row <= last; ++row) {
            SfzRegion* region = Document->FindRegion(row);
            if (!region)
                continue;
            region->UpdateNoteHit(thread->HeldNotes, thread->HeldVelocities);
            // Comparing with the state last drawn limits repainting to rows whose mark really
            // changed.
            if (region->NoteHit != region->NoteHitDrawn) {
                region->NoteHitDrawn = region->NoteHit;
                RegionView->InvalidateCell(0, row);
            }
        }
    }
}

void TForm1::KeyboardClick() {
    if (!Form6)
        return;
    Form6->setVisible(!Form6->isVisible());
}

void TForm1::Settings1Click() {
    if (Form5 && Form5->exec() == QDialog::Accepted)
        RestartAudio();
}

void TForm1::SfzPanelEnter() {
    AudioThread* thread = CurrentAudioThread.load();
    if (!thread)
        return;
    // An editor still open is closed first, so there is one host at a time.
    if (EditorHost)
        SfzPanelExit();
    auto* host = new QWidget(SfzPanel);
    // Gives the host a native window of its own, whose handle the player's editor receives below.
    host->setAttribute(Qt::WA_NativeWindow);
    QPalette maroon = host->palette();
    maroon.setColor(QPalette::Window, QColor(0x80, 0, 0));
    host->setPalette(maroon);
    host->setAutoFillBackground(true);
    SfzPanel->layout()->addWidget(host);
    host->show();
    EditorHost = host;
    thread->ShowEditor(true, reinterpret_cast<void*>(host->winId()));
}

void TForm1::SfzPanelExit() {
    AudioThread* thread = CurrentAudioThread.load();
    if (!thread)
        return;
    // The editor is told to close while its parent window still exists; the host is deleted after
    // that.
    thread->ShowEditor(false, nullptr);
    delete EditorHost;
    EditorHost = nullptr;
}

// Once the focus is elsewhere the key release no longer arrives here, so the note is ended now.
void TForm1::RegionTabExit() {
    ReleaseHeldNote();
}

// F5 plays the region's lowest key and F6 its highest, both at the top velocity; F7 and F8 play
// the middle key at the lowest and top velocity. For keys 60 to 71 the middle is 131 / 2 = 65.
void TForm1::AuditionKeyDown(int key, bool autoRepeat) {
    if (key < Qt::Key_F5 || key > Qt::Key_F8 || autoRepeat)
        return;
    AudioThread* thread = CurrentAudioThread.load();
    if (!Document || !thread || !Form6)
        return;
    SfzRegion* region = Document->FindRegion(RegionView->Grid().Row());
    if (!region)
        return;
    const int lokey = StoredValue(region->LokeyParam, 0);
    const int hikey = StoredValue(region->HikeyParam, 127);
    const int hivel = StoredValue(region->HivelParam, 127);
    // At least 1, since a MIDI note-on with velocity 0 means note-off.
    const int lovel = std::max(StoredValue(region->LovelParam, 0), 1);
    int note = (lokey + hikey) / 2;
    if (key == Qt::Key_F5)
        note = lokey;
    else if (key == Qt::Key_F6)
        note = hikey;
    const int velocity = key == Qt::Key_F7 ? lovel : hivel;
    // While a note sounds (from here or the keyboard window) it stays the held one, so that
    // its note-off follows.
    if (Form6->HeldVelocity != 0)
        return;
    thread->SendMidi(ShortMessage(0x90, note, velocity));
    Form6->HeldNote = note;
    Form6->HeldVelocity = velocity;
}

// The key is not examined, so releasing any key in the grid ends the held note.
void TForm1::RegionViewKeyUp(int&, Qt::KeyboardModifiers) {
    ReleaseHeldNote();
}

void TForm1::ReleaseHeldNote() {
    AudioThread* thread = CurrentAudioThread.load();
    if (!Form6 || Form6->HeldVelocity < 1 || !thread)
        return;
    thread->SendMidi(ShortMessage(0x80, Form6->HeldNote, Form6->HeldVelocity));
    // Zero means that no note is held, so a second release does nothing and AuditionKeyDown may
    // strike again.
    Form6->HeldVelocity = 0;
}
