#pragma once

#include <string>
#include <vector>

class StringList;
class RegSettings;

// The values the editor keeps in its settings list, with their defaults.
struct StoredSettings {
    int NoteStyle = 1; // 0 numbers, 1 sharps, 2 flats
    bool Hints = true;
    bool InputControls = true;
    std::string MidiInName;
    std::string WaveOutName;
    std::string PlayerPath;
    int Volume = 800; // 0..1000
    bool Auditioning = true;
    std::string Closed; // the clean-close marker as the store held it at start-up
    std::string LastSfzPath;
    std::string LastSoundfontPath;
    std::string LastSamplePath;
    int Grouping = 1; // 0 no groups, 1 one group, 2 multiple groups
    std::vector<std::string> RecentFiles;
};

inline constexpr int MaxRecentFiles = 5;

// Start-up: takes every known value from the list, defaults for missing or empty ones. A
// noteStyle, volume or grouping that is not a whole decimal number gives its default; the volume
// is kept within 0..1000.
StoredSettings ReadStoredSettings(const StringList& list);

// Start-up, after reading: writes "closed" = "No" straight into the store and sets the list's
// "closed" to "Yes", which the shut-down write stores.
void MarkRunStarted(StringList& list, RegSettings& store);

// Shut-down: puts the values into the list in the table's order (an empty player path becomes
// " " in settings too). Returns the recent names at or beyond the recent list's length, which
// the store must drop so that removed entries do not come back.
std::vector<std::string> WriteStoredSettings(StringList& list, StoredSettings& settings);
