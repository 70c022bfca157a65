/*
 * Moves the editor's settings between a name=value list and a StoredSettings struct.
 * ReadStoredSettings fills the struct at start-up, MarkRunStarted then marks the run as open, and
 * WriteStoredSettings puts the struct back into the list at shut-down. Apart from the "closed"
 * marker nothing here touches the store, so saving the list and dropping the returned names is
 * left to the caller.
 */
#include "app/core/SettingsTable.h"

#include "app/core/RegSettings.h"
#include "platform/core/StringList.h"

#include <algorithm>
#include <charconv>

namespace {

// A whole decimal number (an optional sign and digits only) that fits in 32 bits.
bool ReadWholeNumber(const std::string& text, int& value) {
    const char* first = text.data();
    const char* last = first + text.size();
    // std::from_chars accepts a minus sign but no plus, so a leading plus is stepped over first.
    if (first != last && *first == '+')
        ++first;
    if (first == last)
        return false;
    int number = 0;
    auto [end, error] = std::from_chars(first, last, number);
    // Rejects trailing text such as "12px" and numbers too large for an int; value is still
    // untouched here, so the caller's default survives.
    if (error != std::errc() || end != last)
        return false;
    value = number;
    return true;
}

void ReadNumber(const StringList& list, const char* name, int& value) {
    // value holds the default; only a whole number replaces it.
    std::string text = list.Values(name);
    if (!text.empty())
        ReadWholeNumber(text, value);
}

const char* YesNo(bool on) {
    return on ? "Yes" : "No";
}

std::string RecentName(int index) {
    return "recent" + std::to_string(index);
}

} // namespace

StoredSettings ReadStoredSettings(const StringList& list) {
    StoredSettings s;
    ReadNumber(list, "noteStyle", s.NoteStyle);
    // Anything but the exact text "No", a missing value included, counts as on.
    s.Hints = list.Values("hints") != "No";
    s.InputControls = list.Values("inputControls") != "No";
    s.MidiInName = list.Values("midiIn");
    s.WaveOutName = list.Values("waveOut");
    s.PlayerPath = list.Values("sfzpath");
    ReadNumber(list, "volume", s.Volume);
    s.Volume = std::clamp(s.Volume, 0, 1000);
    s.Auditioning = list.Values("audition") != "No";
    s.Closed = list.Values("closed");
    s.LastSfzPath = list.Values("lastSfzPath");
    s.LastSoundfontPath = list.Values("lastSoundfontPath");
    s.LastSamplePath = list.Values("lastSamplePath");
    ReadNumber(list, "grouping", s.Grouping);
    for (int i = 0; i < MaxRecentFiles; ++i) {
        std::string file = list.Values(RecentName(i));
        // Gaps close up: with only recent0 and recent2 filled, RecentFiles gets two entries in
        // that order.
        if (!file.empty())
            s.RecentFiles.push_back(file);
    }
    return s;
}

void MarkRunStarted(StringList& list, RegSettings& store) {
    // A run that never reaches the shut-down write leaves "No" in the store for the next start to
    // find. The list's own marker changes below, so Closed must have been read before this call.
    store.WriteValue("closed", "No");
    list.SetValues("closed", "Yes");
}

std::vector<std::string> WriteStoredSettings(StringList& list, StoredSettings& s) {
    list.SetValues("noteStyle", std::to_string(s.NoteStyle));
    list.SetValues("hints", YesNo(s.Hints));
    list.SetValues("inputControls", YesNo(s.InputControls));
    list.SetValues("midiIn", s.MidiInName.empty() ? "None" : s.MidiInName);
    list.SetValues("waveOut", s.WaveOutName.empty() ? "None" : s.WaveOutName);
    if (s.PlayerPath.empty())
        s.PlayerPath.assign(1, ' '); // not = " ": g++ 12 warns falsely (-Wrestrict)
    list.SetValues("sfzpath", s.PlayerPath);
    std::vector<std::string> removed;
    for (int i = 0; i < MaxRecentFiles; ++i) {
        bool listed = i < static_cast<int>(s.RecentFiles.size());
        list.SetValues(RecentName(i), listed ? s.RecentFiles[i] : "");
        // With two recent files, recent2, recent3 and recent4 are returned for removal.
        if (!listed)
            removed.push_back(RecentName(i));
    }
    list.SetValues("audition", YesNo(s.Auditioning));
    list.SetValues("volume", std::to_string(s.Volume));
    list.SetValues("lastSfzPath", s.LastSfzPath);
    list.SetValues("lastSoundfontPath", s.LastSoundfontPath);
    list.SetValues("lastSamplePath", s.LastSamplePath);
    list.SetValues("grouping", std::to_string(s.Grouping));
    return removed;
}
