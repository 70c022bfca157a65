#pragma once

#include "model/SampleNameIndex.h"
#include "model/SfzRegion.h"
#include "model/SfzSample.h"
#include "model/UndoJournal.h"
#include "platform/core/ObjectHolder.h"
#include "platform/core/StringList.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class SampleFolder;
class SfzParam;
class SfzParamDef;
class TStringGrid;

// A block under a header that regions do not use ("<curve>", "<effect>", ...), kept as read.
struct SfzKeptBlock {
    std::string Header;
    std::vector<std::string> Lines; // name=value, values trimmed
};

// The instrument document: names and path, properties, the undo journal, the region chain
// headed by an inactive head region, the sample table and the grid's sort settings.
class SfzInstrument {
public:
    SfzInstrument();
    ~SfzInstrument();
    SfzInstrument(const SfzInstrument&) = delete;
    SfzInstrument& operator=(const SfzInstrument&) = delete;

    // Region chain. Regions are only appended; deleting one makes it inactive (journalled).
    SfzRegion* AddRegion(); // active, selected, journalled; no row until the next sort
    SfzRegion* FindRegion(int row) const; // the first active region with this row, or null
    bool AnySelected() const;
    int CountRegions() const;
    int RemovePlaceholders();
    void DeleteSelected();
    void GetKeywords(StringList& list);

    // n 0: every region's selection := keep. n > 0: the region of row n (toggled with keep).
    // n < 0: the rows from the anchor to -n. The grid, when given, redraws changed rows.
    int SelectRegions(TStringGrid* grid, int n, bool keep);
    // Call after setting a region's Selected flag other than through SelectRegions.
    void SelectionChanged() { UnselectedUpTo = 0; }

    // Grid support.
    void MarkUsedOpcodes();
    // Fills the grid's rows. A shown column a region has no value of shows the unset value, and
    // from then on the region sorts by that column as unset.
    void FillGrid(TStringGrid& grid);
    SfzParam* GetCellParam(int column, int row, bool create);
    void DrawCell(TStringGrid& grid, int column, int row);
    void DrawRow(TStringGrid& grid, int row);

    // The clipboard text of the selected active regions, in chain order.
    std::string SelectedRegionsText();

    // Renumbers the active regions 1 to N by the sort columns, stable in chain order.
    void SortRegions();

    // Sample table.
    SfzSample* FindOrAddSample(const std::string& name);
    void LocateSample(SfzSample& entry);
    bool UpdateSampleList(); // true when a region's sample has no file
    void MakeSamplePathsRelative();
    SfzSample* AddSampleFile(const std::string& path);
    void SetSamplePath(SfzSample& entry, std::string_view path); // "" for none
    // A folder for entries to point at, held once for all of them while the document lasts.
    const std::string* HoldSampleFolder(std::string folder);
    bool HasSamplesToExtract() const;
    // Drops the sample look-up maps: call after changing the chain other than through the
    // operations above (renaming entries, appending a chain).
    void SampleChainChanged();

    // Changes one opcode in many regions: 0 Set, 1 Add, 2 Multiply, 3 Spread, 4 Random.
    void ApplyTool(SfzParamDef* def, int mode, const std::string& text, bool selectedOnly);

    // Given at creation and never 0: tells a document from one that later takes its address.
    const uint64_t Serial;
    std::string ShortName;
    std::string FullPath;
    uint8_t HasFile = 0;
    int32_t SortColumn = 1;
    uint8_t SortAscending = 1;
    int32_t SecondSortColumn = -1;
    uint8_t SecondSortAscending = 1;
    StringList Properties;
    UndoJournal Journal;
    SfzRegion* SelectionAnchor = nullptr;
    SfzRegion* HeadRegion = nullptr;  // owned, with the chain after it
    SfzSample* SampleChain = nullptr; // owned, with the chain after it
    StringList SampleNames;
    std::unique_ptr<ObjectHolder> Holder;
    // The "<control>" opcodes read, default_path left out, and the kept blocks, in file order;
    // written before the regions.
    std::vector<std::string> ControlLines;
    std::vector<SfzKeptBlock> KeptBlocks;
    // Read with "#include" lines: saving into its own file writes the included text there.
    bool ReadFromSeveralFiles = false;

private:
    SfzParamPool ParamStore; // the params of every region of the chain
    SfzRegion* LastRegion = nullptr;

    // Every region of the chain in order, the head first, for walks that touch each region:
    // read from one array, the regions' memory is fetched many at a time instead of one after
    // the other. Regions are only appended, so an append since is found at its end.
    mutable std::vector<SfzRegion*> ChainOrder;
    const std::vector<SfzRegion*>& Regions() const;

    // The regions of the chain before this index are all unselected: a deselection of all
    // leaves them so, and only a selection (or SelectionChanged) can change that.
    size_t UnselectedUpTo = 0;

    // Row look-up, rebuilt after a sort, an append, or a deletion or its undo or redo: value
    // edits keep it.
    mutable std::vector<SfzRegion*> RowIndex;
    mutable uint64_t RowIndexRevision = 0; // the journal's region list revision it was built at
    mutable bool RowIndexValid = false;
    void BuildRowIndex() const;

    // The keys of a sort; kept empty between sorts, with its storage, for the next one.
    StringList SortList;

    // Grid fills so far that filled rows, and by def index the first of them that showed the
    // def's column (0 never). A region filled since a column was first shown sorts by it as
    // unset where it has no value; a region not, before every value.
    uint32_t Fills = 0;
    std::vector<uint32_t> ShownSince;
    void NoteFill(const TStringGrid& grid);
    bool ShowsUnsetValue(const SfzRegion& region, const SfzParamDef& def) const;
    const SfzParamDef* SortDefOfColumn(int column) const; // null for no column
    // The column's def when the region sorts by it as unset, else null.
    const SfzParamDef* UnsetSortDef(const SfzRegion& region, const SfzParamDef* columnDef) const;

    // Sample look-ups by exact name and, once a file is added, by path, kept up to date by the
    // sample operations. The names are the entries' own: a name changed in place is followed by
    // SampleChainChanged().
    SampleNameIndex SamplesByName;
    std::unordered_map<std::string, SfzSample*> SamplesByPath;
    // The folders the entries' files are in, each held once; an entry points at its own.
    std::unordered_set<std::string> SampleFolders;
    SfzSample* NamesTail = nullptr; // the last entry the name map knows
    SfzSample* PathsTail = nullptr; // the same for the path map
    void IndexSampleNames();
    void IndexSamplePaths();
    void AppendSample(SfzSample* entry);
    SfzSample* FindOrAddSample(const std::string& name, SampleFolder& folder);
    void LocateSample(SfzSample& entry, SampleFolder& folder);
    std::string DocumentFolder() const;

    void SpreadRange(SfzParamDef* def, const std::string& direction);
};

// The inverted form of a note key: descending order under the case-blind comparison.
std::string InvertSortKey(const std::string& noteKey);
// The relative folder from folder a to folder b (both ending in "/"): "../" for every folder of
// a after the shared ones, then b's remaining folders; "" for the same folder.
std::string RelativeFolder(const std::string& a, const std::string& b);
