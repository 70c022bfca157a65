#pragma once

#include "model/SfzParam.h"
#include "model/SfzParamDef.h"
#include "model/ValueCell.h"
#include "platform/core/ObjectHolder.h"
#include "platform/core/StringList.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class SfzTextBuilder;
struct SfzWrittenValue;
class TStringGrid;
struct UndoJournal;

// Sample names and the full paths of their files.
using SamplePathMap = std::unordered_map<std::string, std::string>;

// The comments a region was given, kept for undo and held from the first on; entry 0 is "".
class CommentList {
public:
    const std::string& operator[](int index) const; // "" outside the list
    int Count() const { return List ? List->Count() : 0; }
    int Add(const std::string& text);
    void SetString(int index, const std::string& text);

private:
    std::unique_ptr<StringList> List;
};

// A grid's columns as a fill shows them: the def of each and the text of its unset value.
struct ShownColumns {
    explicit ShownColumns(const TStringGrid& grid);
    std::vector<const SfzParamDef*> Defs; // by column; null where none sits
    std::vector<std::string> UnsetTexts;  // by column
    std::vector<uint8_t> Held;            // by column: the row being filled has a value there
};

// One region of an instrument; also the document's inactive head region, the reader's group
// template and the scratch region of grouping and conversion. A region owns its params, and the
// rest of the chain after it.
class SfzRegion {
public:
    SfzRegion();                              // active, no journal
    explicit SfzRegion(UndoJournal* journal); // active
    SfzRegion(bool active, UndoJournal* journal);
    ~SfzRegion(); // deletes the rest of the chain (iteratively)
    SfzRegion(const SfzRegion&) = delete;
    SfzRegion& operator=(const SfzRegion&) = delete;

    static SfzParamDef* LookupDef(std::string_view name) { return ::LookupDef(name); }

    bool IsActive() const { return Active.Value != 0; }
    void SetActive(bool active); // journalled

    std::string GetComment() const;
    void SetComment(const std::string& text);

    void CopyParamsFrom(const SfzRegion& source);

    void SetOpcode(std::string_view name, std::string_view text);
    void SetOpcodeFloat(const std::string& name, float x);
    void SetOpcodeInt(const std::string& name, int64_t n);
    void AddToOpcode(const std::string& name, int64_t delta);
    std::string GetOpcodeText(const std::string& name);

    SfzParam* GetOrAddParam(std::string_view name);
    SfzParam* GetOrAddParam(SfzParamDef* def);
    SfzParam* FindParam(std::string_view name);        // never creates a param
    SfzParam* FindParam(const SfzParamDef* def) const; // never creates a param
    SfzParam* GetOrAddParamAtColumn(int column);       // null when no def has the column

    // Stores each range member's partner value as its own limit (creating the partner), and
    // gives a region whose sample loops a "loop_mode" param. Never clamps.
    void UpdateLimits();
    // Appends this region's row to the grid; Row must equal the grid's row count. A shown
    // column the region has no value of shows the unset value.
    void FillGridRow(TStringGrid& grid, ShownColumns* columns = nullptr);
    // Fills this region's row of a grid that already has it, as FillGridRow does. The columns,
    // when given, are the grid's, kept for the rows of one fill.
    void FillGridCells(TStringGrid& grid, ShownColumns* columns = nullptr);
    // A document's grid fill (numbered from 1) filled the region's row.
    void MarkFilled(uint32_t fill);
    uint32_t FilledAt() const { return LastFill; } // 0 before the first fill
    // keys ends with -1; velocities has the same length.
    void UpdateNoteHit(const int* keys, const int* velocities);
    void ClearValues(bool all);
    void ApplyTemplate(const SfzRegion& templateRegion);
    void MakeTemplateFrom(const SfzRegion& source);
    int CountActive() const; // active regions from this one to the chain's end

    // Reading: while a scan fills the region, values are stored as read, without clamping, so
    // that a file's values survive a load and a save. FinishReading ends it and stores the
    // partners' limits as they finally stand.
    void BeginReading() { Reading = 1; }
    void FinishReading();

    // Writing: the region with its group block and its values, given in catalogue order with
    // their groups (read unless lastGroup is 0); lastGroup is the group whose block was written
    // last (0 no groups, below 0 none written yet).
    void Write(SfzTextBuilder& file, int32_t* lastGroup, const SfzWrittenValue* values,
               size_t count);
    // The region as self-contained clipboard text with its comment, values in text order. A
    // sample name found in samplePaths is written as the path it maps to.
    std::string GetSfzText(const SamplePathMap* samplePaths = nullptr);

    // Adds the region to sortList under its sort key: primary part, secondary part, then the
    // chain index. Without a value in a part's column, the region sorts as that column's unset
    // value when the column's def is given, and before every value when not.
    void BuildSortKey(int primaryColumn, bool primaryAscending, int secondaryColumn,
                      bool secondaryAscending, int chainIndex, StringList& sortList,
                      const SfzParamDef* primaryDef = nullptr,
                      const SfzParamDef* secondaryDef = nullptr);
    // The params in the order of the region's text: the params it held at its first grid fill in
    // list order, then the ones added since in catalogue order, the order of the columns.
    void ParamsInTextOrder(std::vector<const SfzParam*>& params) const;

    ValueCell Active;
    ValueCell CommentIndex;
    CommentList CommentHistory; // entry 0 "" is added with the first comment
    SfzParam* Params = nullptr; // the list, held in Pool
    // Where the params live: the document's pool, or, left null, one of the region's own made
    // with its first param.
    SfzParamPool* Pool = nullptr;
    UndoJournal* Journal = nullptr;
    SfzParam* LokeyParam = nullptr;
    SfzParam* HikeyParam = nullptr;
    SfzParam* LovelParam = nullptr;
    SfzParam* HivelParam = nullptr;
    int32_t Row = 0;
    int32_t SampleIndex = 0;
    int32_t LoopStartLevel = 0;
    int32_t LoopEndLevel = 0;
    int32_t LoopStartOffset = 0;
    int32_t LoopEndOffset = 0;
    int32_t SampleLength = 0;
    uint8_t Selected = 1; // see SfzInstrument::SelectionChanged
    uint8_t NoteHit = 0;
    uint8_t NoteHitDrawn = 0;
    uint8_t Placeholder = 0;
    uint8_t SuspendLimits = 0;
    uint8_t Reading = 0;
    uint8_t Loops = 0;
    ObjectHolder Holder{this};
    SfzRegion* Next = nullptr; // owned

private:
    void Init(bool active, UndoJournal* journal);
    SfzParam* ParamOf(int32_t defIndex) const; // null when the region has none
    void Append(SfzParam* param);
    void Index(SfzParam* param); // into LongListIndex

    int32_t ParamCount = 0;
    int32_t ParamsBeforeFill = -1; // -1 until the first fill
    uint32_t LastFill = 0;
    std::unique_ptr<SfzParamPool> OwnPool;
    SfzParam* LastParam = nullptr;
    // The params by def index (null where none), once the list is too long to walk at every
    // look-up (a region or group read with thousands of opcodes); regions as instruments have
    // them walk their list.
    std::unique_ptr<std::vector<SfzParam*>> LongListIndex;
};
