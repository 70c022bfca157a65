#pragma once

#include "model/ValueCell.h"
#include "platform/core/ObjectHolder.h"
#include "platform/core/StringList.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class SfzParam;
class TStringGrid;
struct CatalogueMark;

// One opcode of the catalogue: name, section, kind, limits, default, choices, range partner,
// grid column and help texts. The defs form one chain headed by OpcodeCatalogue, in catalogue
// order; the chain only grows and lives until the program ends.
class SfzParamDef {
public:
    // Called only by AddParamDef and Instantiate. The help texts are helpFrom's, or else made
    // from the help table.
    SfzParamDef(const std::string& name, const std::string& section, const std::string& kind,
                const std::string& defaultText, const std::string& minText,
                const std::string& maxText, const std::string& pairName, int32_t index,
                const std::string& role, const SfzParamDef* helpFrom);
    SfzParamDef(const SfzParamDef&) = delete;
    SfzParamDef& operator=(const SfzParamDef&) = delete;

    // A run-time def for a numbered opcode (locc64 from loccN), appended to the catalogue.
    static SfzParamDef* Instantiate(const SfzParamDef* templateDef, const std::string& name,
                                    const std::string& number);

    // Adds a grid column for each used def from this one to the chain's end: header = Name,
    // width = FixedWidth or the name's text width + 6. The flag has no effect.
    void AddGridColumns(TStringGrid& grid, bool flag);
    // The other member of this def's range pair, as RangePairs registers it; null when it is
    // not registered (yet).
    SfzParamDef* RangePartner() const;
    // Appends name and Holder of each used def (kind "row" excepted) from this one on.
    void ListUsedNames(StringList& list) const;
    // The first def from this one on shown in the column; null when none.
    SfzParamDef* FindByColumn(int column);

    // Value codec. None of these clamps.
    void StoreValue(ValueCell& cell, int64_t value) const; // stored units, saturated to 32 bits
    void StoreInt(int64_t n, ValueCell& cell) const;       // n times Scale
    void StoreFloat(ValueCell& cell, float x) const;       // x times Scale, halves away from zero
    void ParseValue(std::string_view text, ValueCell& cell) const;
    void AddToValue(int64_t delta, ValueCell& cell) const;
    std::string ValueToText(const ValueCell& cell) const;
    void AppendValueText(const ValueCell& cell, std::string& out) const; // out += ValueToText
    // ValueToText without a copy: a view of the list entry that holds the text, or of scratch
    // holding the text made. Valid until the lists or scratch next change.
    std::string_view ValueTextView(const ValueCell& cell, std::string& scratch) const;
    // Asks the cache for the text of a pooled value, which a pass is about to read.
    void PrefetchValueText(const ValueCell& cell) const;
    std::string FormatLine(const ValueCell& cell) const; // name=value, no line end
    double ValueToFloat(const ValueCell& cell) const;
    double ScaledToFloat(int64_t n) const;
    // Clamps a param's value to the def's limits and the param's own (its range partner's).
    // A list kind first takes its current list's size as its maximum.
    void Clamp(SfzParam& param);
    // The sort-key text of a cell: a sample's value text, else the value with its sign bit
    // flipped (complemented when descending) in at least 8 upper-case hex digits.
    std::string SortKeyText(const ValueCell& cell, bool ascending) const;
    // The list a list kind takes its valid texts from (Choices, or the current sample list).
    const StringList& List() const { return **ListSource; }

    std::string Name;
    std::string Section;
    std::string Kind;
    std::string Role;     // "range1", "range2" or empty
    std::string PairName; // non-empty exactly when Role is
    // The help texts: the def's own, or those of the template it is an instance of.
    const std::string& HelpText;
    const std::string& HintText;
    int32_t Index = 0; // 1-based position in the chain
    StringList* const* ListSource = nullptr;
    StringList Choices;
    uint8_t Used = 0;
    uint8_t Numbered = 0;
    int32_t Column = -99;
    int32_t FixedWidth = 0;
    uint8_t HasMin = 0;
    uint8_t HasMax = 0;
    uint8_t HasDefault = 0;
    int32_t Max = 0;
    int32_t Min = 0;
    int32_t Default = 0;
    int32_t Decimals = 0;
    int32_t Scale = 1;
    uint8_t IsList = 0;
    uint8_t IsSample = 0;
    uint8_t IsString = 0;
    uint8_t IsNote = 0;
    uint8_t IsRow = 0;
    SfzParamDef* Next = nullptr;
    std::string MinText;
    std::string MaxText;
    std::string DefaultText;
    // What lists and grid cells hold to stand for the def; handed out by const defs too.
    mutable ObjectHolder Holder{this};

private:
    friend void TrimOpcodeCatalogue(const CatalogueMark& mark);

    std::string OwnHelpText;
    std::string OwnHintText;
    StringList* OwnChoices = &Choices;
    // RangePairs only grows, so a partner once found stays the first match.
    mutable SfzParamDef* PartnerFound = nullptr;
    void StoreText(std::string_view text, ValueCell& cell) const;
    bool HeldValueText(const ValueCell& cell, std::string_view& text) const;
    void AppendNumberText(int32_t value, std::string& out) const;
};

// Adds one catalogue line; a line whose kind is empty is a section heading and gives null.
SfzParamDef* AddParamDef(const std::string& name, const std::string& kind,
                         const std::string& defaultText, const std::string& minText,
                         const std::string& maxText, const std::string& pairName,
                         const std::string& role);
// The def for an opcode name, created when needed; never null. The first def named so or
// having that pair name (letter case significant), else an instance of a numbered template,
// else a run-time def of kind "3" ("sf2" names) or "string".
SfzParamDef* LookupDef(std::string_view name);
// The def with exactly this name, or null; creates nothing.
SfzParamDef* FindParamDef(std::string_view name);
// The defs in catalogue order (Index - 1), as AddParamDef registers them.
extern std::vector<SfzParamDef*> CatalogueByIndex;
// The def with this Index, or null.
inline SfzParamDef* DefByIndex(int32_t index) {
    const auto i = static_cast<size_t>(index) - 1;
    return i < CatalogueByIndex.size() ? CatalogueByIndex[i] : nullptr;
}
// The longest common leading part of two texts, letter case significant.
std::string CommonPrefix(const std::string& a, const std::string& b);
// The long help of a def: a heading, the raw help split at its first "|", and the limits.
std::string ComposeHelpText(const SfzParamDef& def, const std::string& rawHelp);
// The shortest general form of a number, as the help's limit line writes it.
std::string FormatGeneral(double value);

// Deletes every def and empties the side lists, as before the catalogue was built.
void ClearOpcodeCatalogue();

// How many defs, pooled texts and range pairs the catalogue holds at one time.
struct CatalogueMark {
    size_t Defs = 0;
    int Texts = 0;
    int Pairs = 0;
};
CatalogueMark MarkOpcodeCatalogue();
// Deletes the defs and forgets the pooled texts added since the mark, for a caller that knows
// that no value or look-up refers to them any more (the documents read since are gone).
void TrimOpcodeCatalogue(const CatalogueMark& mark);

// The catalogue's side lists. Look-ups ignore letter case and return the first match.
extern SfzParamDef* OpcodeCatalogue;  // head of the chain; null until built
extern std::string CurrentSection;    // section in force while AddParamDef runs
extern StringList NoteNames;          // 128 sharp names, then 128 flat names
extern StringList TextPool;           // interned free texts; only grows
extern StringList* CurrentSampleList; // the sample names kind "sample" offers
extern StringList RangePairs;         // pair name + role, object = the member's Holder
extern StringList OpcodeAliases;      // alias, object = holder of the canonical name (const char)
extern int32_t NoteDisplayMode;       // 0 numbers, 1 sharp names, 2 flat names
