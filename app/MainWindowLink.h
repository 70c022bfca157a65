#pragma once

#include <cstdint>
#include <string>

class Dialogs;
class SfzInstrument;

// The main window's audition settings, as the settings dialog shows and sets them.
struct AuditionSettings {
    std::string MidiInName;
    std::string WaveOutName;
    std::string PlayerPath;
    bool Auditioning = false;
};

// What the other windows may use of the main window: the region tools window works on its
// current document and calls its refresh and undo grouping; the settings dialog reads and sets
// its audition settings and its grouping choice. Both ask the user through its dialogs. GUI
// thread only.
class MainWindowLink {
public:
    // The message boxes and file dialogs of the main window; not owned.
    virtual Dialogs* GetDialogs() const = 0;

    // The current document; null only before the start-up sequence made the first one.
    virtual SfzInstrument* CurrentDocument() const = 0;
    // Closes the cell editor and commits the text typed or pasted into the grid.
    virtual void CommitCellEdits() = 0;
    // Rebuilds all the main window shows from the document.
    virtual void RefreshView() = 0;
    // Opens (true) or closes (false) a group of journalled changes that undo as one.
    virtual void UndoGroup(bool open) = 0;

    virtual AuditionSettings GetAuditionSettings() const = 0;
    virtual void SetAuditionSettings(const AuditionSettings& settings) = 0;
    // Grouping on save: 0 none, 1 one group, 2 multiple groups.
    virtual std::int32_t GetGrouping() const = 0;
    virtual void SetGrouping(std::int32_t grouping) = 0;

protected:
    ~MainWindowLink() = default;
};
