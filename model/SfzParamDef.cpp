/*
 * Keeps the opcode definitions in one linked chain and finds, by name, pair name or grid column,
 * the def that a caller wants, making a new one when a look-up by name or pair name has no match.
 * Every new def passes through AddDef, which numbers it, and Register, which enters it in the
 * chain, the index array and the hash tables together. LookupDef may therefore grow the catalogue,
 * while FindParamDef leaves it as it is. The lists at the top are shared state: constructors add
 * to some of them, and trimming or clearing the catalogue must keep them in step with the defs.
 */
#include "model/SfzParamDef.h"

#include "model/OpcodeHelp.h"
#include "model/ValueCodec.h"
#include "platform/core/DataGrid.h"
#include "platform/core/StringList.h"
#include "platform/core/Text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <vector>

SfzParamDef* OpcodeCatalogue = nullptr;
std::string CurrentSection;
StringList NoteNames;
StringList TextPool;
namespace {
StringList InitialSampleList;
} // namespace
// Sample defs keep the address of this pointer, not of the list it points to, so pointing it at
// another list changes the entries they see without touching the defs.
StringList* CurrentSampleList = &InitialSampleList;
StringList RangePairs;
// Holds the def with Index i at position i - 1, since indices start at 1.
std::vector<SfzParamDef*> CatalogueByIndex;
StringList OpcodeAliases;
int32_t NoteDisplayMode = 1;

namespace {

// The defs by name, or by the pair name of a range member: the first def registered with a key
// keeps it. Open addressing in one array, at most half full, each slot with its key's hash,
// so that neither growing nor a look-up that misses reads a def.
class DefsByName {
public:
    // The comparison is exact, so case matters. The probe ends at a free slot, and there is one
    // because Add keeps the table at most half full.
    SfzParamDef* Find(std::string_view key) const {
        // With no slots Mask() would wrap round to the largest size_t, so an empty table must
        // answer before the probe.
        if (Slots.empty())
            return nullptr;
        const uint32_t hash = HashText(key, false);
        for (size_t i = hash & Mask(); Slots[i].Def != nullptr; i = (i + 1) & Mask())
            if (Slots[i].Hash == hash && KeyOf(Slots[i]) == key)
                return Slots[i].Def;
        return nullptr;
    }

    void Add(SfzParamDef* def, bool byPair) {
        const std::string_view key = byPair ? def->PairName : def->Name;
        // An empty table grows here too, so the first Add allocates the slots. With 1024 slots,
        // 512 entries fit and the next Add doubles the table, even if its key then proves to be a
        // duplicate.
        if (2 * (Count + 1) > Slots.size())
            Grow();
        const uint32_t hash = HashText(key, false);
        size_t i = hash & Mask();
        for (; Slots[i].Def != nullptr; i = (i + 1) & Mask())
            if (Slots[i].Hash == hash && KeyOf(Slots[i]) == key)
                return; // the first def keeps the key
        Slots[i] = Slot{hash, byPair, def};
        ++Count;
    }

    // Drops the def's entry for its name or pair name, if it holds that key.
    void Remove(const SfzParamDef* def, bool byPair) {
        if (Slots.empty())
            return;
        const std::string_view key = byPair ? def->PairName : def->Name;
        size_t hole = HashText(key, false) & Mask();
        // The search is for this def's own entry, not for an equal key: if an earlier def holds
        // the key, nothing matches and that entry stays.
        for (; Slots[hole].Def != nullptr; hole = (hole + 1) & Mask())
            if (Slots[hole].Def == def && Slots[hole].ByPair == byPair)
                break;
        if (Slots[hole].Def == nullptr)
            return;
        // The entries after the hole up to the next free slot move into it where their probe
        // began at or before it, so that every entry stays reachable from its hash.
        for (size_t j = (hole + 1) & Mask(); Slots[j].Def != nullptr; j = (j + 1) & Mask()) {
            const size_t home = Slots[j].Hash & Mask();
            // The second form handles a probe that wrapped past the end of the array. With hole 5
            // and j 7, an entry whose home is 6 stays and one whose home is 5 moves. With 1024
            // slots, hole 1022 and j 1, home 0 stays and home 1022 moves.
            const bool homeAfterHole =
                hole <= j ? hole < home && home <= j : hole < home || home <= j;
            if (!homeAfterHole) {
                Slots[hole] = Slots[j];
                hole = j;
            }
        }
        Slots[hole] = Slot{};
        --Count;
    }

private:
    struct Slot {
        uint32_t Hash = 0;
        bool ByPair = false;
        SfzParamDef* Def = nullptr; // null: free
    };

    // Reads the def itself, so a def must leave the tables before it is deleted.
    static std::string_view KeyOf(const Slot& slot) {
        return slot.ByPair ? slot.Def->PairName : slot.Def->Name;
    }
    size_t Mask() const { return Slots.size() - 1; }

    // Needs no duplicate test, because the entries being moved already have distinct keys, and no
    // rehashing, because the slot carries its hash.
    void Place(const Slot& slot) {
        size_t i = slot.Hash & Mask();
        while (Slots[i].Def != nullptr)
            i = (i + 1) & Mask();
        Slots[i] = slot;
    }

    void Grow() {
        std::vector<Slot> old = std::move(Slots);
        // Starting at 1024 and doubling keeps the size a power of two, which Mask() depends on.
        Slots.assign(std::max<size_t>(1024, 2 * old.size()), Slot{});
        for (const Slot& slot : old)
            if (slot.Def != nullptr)
                Place(slot);
    }

    std::vector<Slot> Slots; // a power of two in size
    size_t Count = 0;
};

// Look-up structures over the chain. The chain grows and is trimmed only at its end, so they
// are kept up to date by AddParamDef and TrimOpcodeCatalogue and keep the chain's first-match
// answers.
struct ChainIndex {
    // Null while the chain is empty; otherwise its Index is the last one given out.
    SfzParamDef* Tail = nullptr;
    DefsByName ByName; // first def of a name
    // Names and pair names share one set of keys here, so a pair name registered early hides a
    // later def of that same name.
    DefsByName ByNameOrPair;
    // The numbered templates in chain order, by the first letter of the name they stand for
    // (their name less the final "N"); one standing for the empty name is in every list.
    std::array<std::vector<SfzParamDef*>, 256> NumberedByFirst;
    std::vector<SfzParamDef*> ByColumn; // as AddGridColumns assigned the columns
};

ChainIndex& Chain() {
    static ChainIndex index;
    return index;
}

// The steps must stay together: a def missing from one of these structures would be found by some
// look-ups and not by others. The name goes in before the pair name, so it wins if the two are
// equal.
void Register(SfzParamDef* def) {
    ChainIndex& chain = Chain();
    if (chain.Tail == nullptr)
        OpcodeCatalogue = def;
    else
        chain.Tail->Next = def;
    chain.Tail = def;
    CatalogueByIndex.push_back(def);
    chain.ByName.Add(def, false);
    chain.ByNameOrPair.Add(def, false);
    if (!def->PairName.empty())
        chain.ByNameOrPair.Add(def, true);
    if (def->Numbered && def->Name.size() == 1)
        for (std::vector<SfzParamDef*>& list : chain.NumberedByFirst)
            list.push_back(def);
    else if (def->Numbered)
        chain.NumberedByFirst[static_cast<unsigned char>(def->Name[0])].push_back(def);
}

size_t CommonPrefixLength(std::string_view a, std::string_view b) {
    size_t n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n])
        ++n;
    return n;
}

// The product is formed in 64 bits, so 3000 times 1000000, too large for an int32_t, is still
// exact when Saturate32 gets it.
int32_t Multiply32(int32_t value, int32_t scale) {
    return Saturate32(static_cast<int64_t>(value) * scale);
}

} // namespace

SfzParamDef::SfzParamDef(const std::string& name, const std::string& section,
                         const std::string& kind, const std::string& defaultText,
                         const std::string& minText, const std::string& maxText,
                         const std::string& pairName, int32_t index, const std::string& role,
                         const SfzParamDef* helpFrom)
    : Name(name), Section(section), Kind(kind), Role(role),
      HelpText(helpFrom != nullptr ? helpFrom->HelpText : OwnHelpText),
      HintText(helpFrom != nullptr ? helpFrom->HintText : OwnHintText), Index(index),
      ListSource(&OwnChoices) {
    Numbered = !name.empty() && name.back() == 'N';
    MinText = minText;
    MaxText = maxText;
    DefaultText = defaultText;
    PairName = pairName;
    // The first def built on an empty pool makes entries 0 and 1 empty strings. After
    // ClearOpcodeCatalogue the next def does so again.
    if (TextPool.Count() == 0) {
        TextPool.Add("");
        TextPool.Add("");
    }
    // For these kinds minText is a comma-separated list of choices, and Min, Max and Default are
    // positions in it. "off,on" with the default text "on" gives Max 1 and Default 1; an empty
    // list gives Max -1.
    if (kind == "choice" || kind == "sample" || kind == "string") {
        if (!Trim(minText).empty())
            Choices.SetCommaText(minText);
        IsList = 1;
        Min = 0;
        Max = Choices.Count() - 1;
        Default = 0;
        HasMin = HasMax = 1;
        HasDefault = 0;
        if (!defaultText.empty()) {
            const int i = Choices.IndexOf(defaultText);
            if (i >= 0)
                Default = i;
            // Set even when the default text is not among the choices; Default is then 0, the
            // first entry.
            HasDefault = 1;
        }
        IsSample = kind == "sample";
        IsString = kind == "string";
        if (IsSample) {
            HasDefault = 0;
            ListSource = &CurrentSampleList;
        }
        if (IsString)
            HasDefault = 0;
    } else {
        // A numeric kind is the number of decimals. It is held to 9 because 10 to the power 9 is
        // the largest power of ten that fits an int32_t.
        if (IsNumber(kind)) {
            const int64_t decimals = ReadWholeNumber(kind);
            Decimals = decimals < 0 ? 0 : (decimals > 9 ? 9 : static_cast<int32_t>(decimals));
        }
        // A text that is not a number leaves both the flag and the value as they were, so an empty
        // limit text means no limit.
        const auto read = [](const std::string& text, uint8_t& has, int32_t& value) {
            if (IsNumber(text)) {
                value = Saturate32(ReadWholeNumber(text));
                has = 1;
            }
        };
        read(minText, HasMin, Min);
        read(maxText, HasMax, Max);
        read(defaultText, HasDefault, Default);
        IsNote = kind == "note";
        IsRow = kind == "row";
    }
    // Values are held as whole numbers in units of the last decimal. With Scale starting at 1,
    // kind "3" makes it 1000 and a maximum text of "12" becomes 12000.
    for (int i = 0; i < Decimals; ++i)
        Scale *= 10;
    Min = Multiply32(Min, Scale);
    Max = Multiply32(Max, Scale);
    Default = Multiply32(Default, Scale);
    if (!role.empty()) {
        // The key is the pair name followed by the role, such as "velrange1", which RangePartner
        // builds with the other role to find the partner. The entry points into this def, so it
        // must be dropped when the def is deleted.
        RangePairs.AddObject(pairName + role, &Holder);
        FixedWidth = 64;
    }
    if (helpFrom != nullptr)
        return;
    // Comes last because ComposeHelpText reads the limits, flags and scale set above.
    const std::string rawHelp = GetOpcodeHelpText(name);
    OwnHintText = MakeOpcodeHint(rawHelp);
    OwnHelpText = ComposeHelpText(*this, rawHelp);
}

namespace {

// An empty kind marks a section heading: it sets the section for the defs that follow, creates no
// def and returns null. A name already in use is still appended to the chain, but look-ups by name
// keep answering with the first def.
SfzParamDef* AddDef(const std::string& name, const std::string& kind,
                    const std::string& defaultText, const std::string& minText,
                    const std::string& maxText, const std::string& pairName,
                    const std::string& role, const SfzParamDef* helpFrom) {
    ChainIndex& chain = Chain();
    const int32_t index = chain.Tail == nullptr ? 1 : chain.Tail->Index + 1;
    if (kind.empty()) {
        CurrentSection = name;
        return nullptr;
    }
    auto* def = new SfzParamDef(name, CurrentSection, kind, defaultText, minText, maxText, pairName,
                                index, role, helpFrom);
    Register(def);
    return def;
}

} // namespace

SfzParamDef* AddParamDef(const std::string& name, const std::string& kind,
                         const std::string& defaultText, const std::string& minText,
                         const std::string& maxText, const std::string& pairName,
                         const std::string& role) {
    return AddDef(name, kind, defaultText, minText, maxText, pairName, role, nullptr);
}

SfzParamDef* SfzParamDef::Instantiate(const SfzParamDef* templateDef, const std::string& name,
                                      const std::string& number) {
    // The number goes on the pair name as well, so both members of a numbered range end up with
    // the same pair name and find each other: "velN" style pairs with number 2 share one key and
    // those with number 3 another. An empty pair name stays empty, so that no pair is registered.
    const std::string pair =
        templateDef->PairName.empty() ? std::string() : templateDef->PairName + number;
    // An instance shows its template's help.
    return AddDef(name, templateDef->Kind, templateDef->DefaultText, templateDef->MinText,
                  templateDef->MaxText, pair, templateDef->Role, templateDef);
}

// Does not return null: a name with no match becomes a new def, which the next call for it finds
// in the table at once.
SfzParamDef* LookupDef(std::string_view wanted) {
    ChainIndex& chain = Chain();
    if (SfzParamDef* def = chain.ByNameOrPair.Find(wanted))
        return def;
    const std::string name(wanted);
    const unsigned char first = name.empty() ? 0 : static_cast<unsigned char>(name[0]);
    // Instantiate may append to the very list being walked, which is harmless only because the
    // loop returns straight after it.
    for (const SfzParamDef* templateDef : chain.NumberedByFirst[first]) {
        // The template's name is the common prefix and its final "N".
        const size_t prefix = CommonPrefixLength(name, templateDef->Name);
        // True when all of the template's name but its final "N" begins the wanted name. For "ccN"
        // and "cc64" the common prefix is 2 and the template's size 3, so the number is "64". The
        // first such template in chain order wins.
        if (templateDef->Name.size() == prefix + 1)
            return SfzParamDef::Instantiate(templateDef, name, name.substr(prefix, 999));
    }
    const bool soundFont = name.compare(0, 3, "sf2") == 0;
    // An unknown name starting with "sf2" becomes a number with three decimals, any other a free
    // string.
    return AddParamDef(name, soundFont ? "3" : "string", "", "", "", "", "");
}

SfzParamDef* FindParamDef(std::string_view name) {
    const ChainIndex& chain = Chain();
    return chain.ByName.Find(name);
}

std::string CommonPrefix(const std::string& a, const std::string& b) {
    return a.substr(0, CommonPrefixLength(a, b));
}

std::string FormatGeneral(double value) {
    // Also turns negative zero into "0" rather than "-0".
    if (value == 0)
        return "0";
    char buffer[64];
    // Fifteen significant digits hide binary rounding, so 0.1 + 0.2 gives "0.3". The longest such
    // text is far shorter than the buffer, so the call cannot run out of room.
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    return std::string(buffer, result.ptr);
}

std::string ComposeHelpText(const SfzParamDef& def, const std::string& rawHelp) {
    std::string help;
    help.reserve(def.Name.size() + rawHelp.size() + 96);
    help.append("\nOpcode '").append(def.Name).append("'\n\n");
    const std::string_view raw = rawHelp;
    // The first bar splits the raw help into two paragraphs, each trimmed; without a bar the whole
    // text is the first.
    const size_t bar = raw.find('|');
    help += TrimView(raw.substr(0, bar));
    if (bar != std::string_view::npos)
        help.append("\n\n").append(TrimView(raw.substr(bar + 1)));
    help += "\n\n";
    // A list's limits are positions among its choices, which would mean nothing to a reader of the
    // help.
    if (def.IsList)
        return help;
    const auto limit = [&](std::string_view caption, int32_t value) {
        help.append(caption).append(FormatGeneral(def.ScaledToFloat(value))).append("  ");
    };
    if (def.HasMin)
        limit("Minimum value: ", def.Min);
    if (def.HasMax)
        limit("Maximum value: ", def.Max);
    if (def.HasDefault)
        limit("Default: ", def.Default);
    return help;
}

std::string SfzParamDef::SortKeyText(const ValueCell& cell, bool ascending) const {
    // The name itself is the key and ascending has no effect on it, so a descending order by
    // sample is up to the caller.
    if (IsSample)
        return ValueToText(cell);
    // Flipping the sign bit makes unsigned order match signed order: -1 becomes 7FFFFFFF, 0
    // becomes 80000000 and 1 becomes 80000001. Inverting all bits then reverses that order for a
    // descending sort.
    uint32_t key = static_cast<uint32_t>(cell.Value) ^ 0x80000000u;
    if (!ascending)
        key = ~key;
    // Upper-case hex digits without leading zeros, right-aligned in eight places.
    static const char digits[] = "0123456789ABCDEF";
    // A space sorts before every digit, so in a plain character comparison a shorter key comes
    // before a longer one, as its smaller number should.
    std::string text(8, ' ');
    size_t at = 8;
    do {
        text[--at] = digits[key & 15];
        key >>= 4;
    } while (key != 0);
    return text;
}

SfzParamDef* SfzParamDef::RangePartner() const {
    // Only a partner that was found is remembered. A miss is looked up again next time, so a
    // partner registered later is still found.
    if (PartnerFound == nullptr && !Role.empty()) {
        const int entry = RangePairs.IndexOf(PairName + (Role == "range1" ? "range2" : "range1"));
        if (entry >= 0)
            PartnerFound = RangePairs.Objects(entry)->As<SfzParamDef>();
    }
    return PartnerFound;
}

// Covers this def and those after it, so call it on the head of the chain for the whole catalogue.
// The list receives pointers into the defs and must not be used for them once they are deleted.
void SfzParamDef::ListUsedNames(StringList& list) const {
    for (const SfzParamDef* def = this; def != nullptr; def = def->Next)
        if (def->Used && !def->IsRow)
            list.AddObject(def->Name, &def->Holder);
}

void SfzParamDef::AddGridColumns(TStringGrid& grid, bool) {
    std::vector<SfzParamDef*>& byColumn = Chain().ByColumn;
    for (SfzParamDef* def = this; def != nullptr; def = def->Next) {
        if (!def->Used)
            continue;
        // Columns are added after those the grid already has: with a ColCount of 3, the first used
        // def gets column 3.
        grid.SetColCount(grid.ColCount() + 1);
        def->Column = grid.ColCount() - 1;
        grid.SetCell(def->Column, 0, def->Name);
        grid.SetColWidth(def->Column,
                         def->FixedWidth != 0 ? def->FixedWidth : grid.TextWidth(def->Name) + 6);
        if (byColumn.size() <= static_cast<size_t>(def->Column))
            byColumn.resize(def->Column + 1, nullptr);
        byColumn[def->Column] = def;
    }
}

SfzParamDef* SfzParamDef::FindByColumn(int column) {
    // The columns AddGridColumns assigned answer at once while they still stand; anything else
    // is found by the walk.
    const std::vector<SfzParamDef*>& byColumn = Chain().ByColumn;
    if (column >= 0 && static_cast<size_t>(column) < byColumn.size()) {
        SfzParamDef* def = byColumn[column];
        // The def's own Column shows whether the remembered entry still holds, and the Index test
        // keeps out defs that come before this one, which the walk would not reach either.
        if (def != nullptr && def->Column == column && def->Index >= Index)
            return def;
    }
    for (SfzParamDef* def = this; def != nullptr; def = def->Next)
        if (def->Column == column)
            return def;
    return nullptr;
}

void ClearOpcodeCatalogue() {
    SfzParamDef* def = OpcodeCatalogue;
    while (def != nullptr) {
        SfzParamDef* next = def->Next;
        delete def;
        def = next;
    }
    OpcodeCatalogue = nullptr;
    // Resets the tail too, so the next def becomes the head of a new chain with index 1.
    Chain() = ChainIndex();
    CatalogueByIndex = std::vector<SfzParamDef*>();
    CurrentSection.clear();
    // The lists are replaced, not cleared, so that their memory goes too.
    NoteNames = StringList();
    TextPool = StringList();
    InitialSampleList = StringList();
    CurrentSampleList = &InitialSampleList;
    RangePairs = StringList();
    OpcodeAliases = StringList();
    NoteDisplayMode = 1;
}

// Counts are enough, because trimming cuts each of the three from its end. The section, note
// names, aliases and sample list are not part of the mark.
CatalogueMark MarkOpcodeCatalogue() {
    return {CatalogueByIndex.size(), TextPool.Count(), RangePairs.Count()};
}

void TrimOpcodeCatalogue(const CatalogueMark& mark) {
    // Done before the early return, since texts or pairs may have been added without a new def.
    while (TextPool.Count() > mark.Texts)
        TextPool.Delete(TextPool.Count() - 1);
    while (RangePairs.Count() > mark.Pairs)
        RangePairs.Delete(RangePairs.Count() - 1);
    if (CatalogueByIndex.size() <= mark.Defs)
        return;
    // Indices start at 1, so with a mark of 300 defs those with Index 1 to 300 stay. The test
    // reads the def, so every use of it must come before the deletion below.
    const auto gone = [&mark](const SfzParamDef* def) {
        return def != nullptr && static_cast<size_t>(def->Index) > mark.Defs;
    };
    ChainIndex& chain = Chain();
    for (size_t i = CatalogueByIndex.size(); i-- > mark.Defs;) {
        const SfzParamDef* def = CatalogueByIndex[i];
        chain.ByName.Remove(def, false);
        chain.ByNameOrPair.Remove(def, false);
        if (!def->PairName.empty())
            chain.ByNameOrPair.Remove(def, true);
    }
    // Each list is in chain order, so the defs to drop are together at its back.
    for (std::vector<SfzParamDef*>& list : chain.NumberedByFirst)
        while (!list.empty() && gone(list.back()))
            list.pop_back();
    std::replace_if(chain.ByColumn.begin(), chain.ByColumn.end(), gone, nullptr);
    // A def that stays may have remembered a partner that goes; forgetting it makes RangePartner
    // look again instead of returning a deleted def.
    for (size_t i = 0; i < mark.Defs; ++i)
        if (gone(CatalogueByIndex[i]->PartnerFound))
            CatalogueByIndex[i]->PartnerFound = nullptr;
    for (size_t i = mark.Defs; i < CatalogueByIndex.size(); ++i)
        delete CatalogueByIndex[i];
    CatalogueByIndex.resize(mark.Defs);
    // Ends the chain at the last def kept, whose Next would otherwise lead every walk into deleted
    // defs, and lets new defs continue from its index.
    chain.Tail = CatalogueByIndex.empty() ? nullptr : CatalogueByIndex.back();
    if (chain.Tail == nullptr)
        OpcodeCatalogue = nullptr;
    else
        chain.Tail->Next = nullptr;
}
