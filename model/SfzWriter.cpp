#include "model/SfzWriter.h"

#include "model/SfzInstrument.h"
#include "model/SfzParam.h"
#include "model/SfzParamDef.h"
#include "model/SfzRegion.h"
#include "model/SfzTextBuilder.h"
#include "platform/core/Text.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <span>
#include <vector>

namespace {

constexpr char GroupSeparator[] = "//========================";
constexpr int32_t NewParamGroup = -999999;
// The last group after an empty block that stands for no group at all.
constexpr int32_t EmptyGroup = INT32_MAX;

bool IsWritten(const SfzParamDef* def, const ValueCell& cell) {
    return !CellIsDefault(cell) && !def->IsRow;
}

// The line of a written value, as SfzParam::GetLine gives it, made in place.
void WriteValueLine(SfzTextBuilder& file, const SfzParamDef* def, const ValueCell& cell) {
    file.Text += def->Name;
    file.Text += '=';
    def->AppendValueText(cell, file.Text);
    file.EndLine();
}

// Whether the value goes in a group block ahead of its region: it is grouped, in another group
// than the block in force, and written.
bool GoesInNewBlock(const SfzWrittenValue& v, int32_t entry) {
    if (v.Group == 0 || v.Group == entry)
        return false;
    return IsWritten(DefByIndex(v.DefIndex), v.Cell);
}

void StartGroupBlock(SfzTextBuilder& file, int32_t entryGroup) {
    file.EndLine();
    if (entryGroup > 0)
        file.Line(GroupSeparator);
    file.Line("<group>");
}

} // namespace

void SfzRegion::Write(SfzTextBuilder& file, int32_t* lastGroup, const SfzWrittenValue* values,
                      size_t count) {
    const int32_t entry = *lastGroup;
    int32_t w = entry;
    const SfzWrittenValue* const end = values + count;
    if (entry != 0) {
        bool started = false;
        for (const SfzWrittenValue* v = values; v != end; ++v) {
            if (!GoesInNewBlock(*v, entry))
                continue;
            if (v->Group != w) {
                StartGroupBlock(file, entry);
                started = true;
            }
            w = v->Group;
            WriteValueLine(file, DefByIndex(v->DefIndex), v->Cell);
        }
        // After a block, a region of another group whose grouped values are all at their
        // default must not take on that block's values: it gets a block of its own, empty.
        if (entry > 0 && !started) {
            int32_t own = 0;
            for (const SfzWrittenValue* v = values; v != end && own == 0; ++v)
                own = v->Group;
            if (own != entry && !(own == 0 && entry == EmptyGroup)) {
                StartGroupBlock(file, entry);
                w = own != 0 ? own : EmptyGroup;
            }
        }
    }
    file.EndLine();
    file.Line("<region>");
    // Entry 0 of the history is the empty comment of a region never given one: the history
    // itself, elsewhere in memory, is read only for the others.
    if (CommentIndex.Value != 0) {
        const std::string& comment = CommentHistory[CommentIndex.Value];
        if (!comment.empty())
            file.CommentLines(Trim(comment));
    }
    for (const SfzWrittenValue* v = values; v != end; ++v) {
        if (v->Group != 0 && entry != 0)
            continue;
        const SfzParamDef* def = DefByIndex(v->DefIndex);
        if (IsWritten(def, v->Cell))
            WriteValueLine(file, def, v->Cell);
    }
    *lastGroup = w;
}

std::string SfzRegion::GetSfzText(const SamplePathMap* samplePaths) {
    SfzTextBuilder text(false);
    text.EndLine();
    text.Line("<region>");
    const std::string comment = GetComment();
    if (!comment.empty())
        text.CommentLines(Trim(comment));
    std::vector<const SfzParam*> params;
    ParamsInTextOrder(params);
    for (const SfzParam* p : params) {
        if (!IsWritten(p->Def(), p->Cell))
            continue;
        const std::string* path = nullptr;
        if (samplePaths && p->Def()->IsSample)
            if (const auto it = samplePaths->find(p->GetValueText()); it != samplePaths->end())
                path = &it->second;
        text.Line(path ? p->Def()->Name + "=" + *path : p->GetLine());
    }
    return text.Text;
}

std::string SfzInstrument::SelectedRegionsText() {
    // Pasted into a document in another folder, relative names would find nothing: located
    // samples go as full paths, which saving makes relative again.
    SamplePathMap located;
    for (const SfzSample* entry = SampleChain; HasFile && entry; entry = entry->Next)
        if (entry->Listed && entry->Pending != 1 && entry->Located())
            located.emplace(entry->Name, entry->Path());
    std::string text;
    for (SfzRegion* r = HeadRegion->Next; r; r = r->Next)
        if (r->IsActive() && r->Selected)
            text += r->GetSfzText(&located);
    return text;
}

namespace {

// What grouping remembers of one opcode: the last value text seen and its status (-999999
// never changed, 0 ungrouped for good, i > 0 grouped, changed last at region i). The cell the
// text was taken from is kept too: an equal cell of the same def shows the same text, so most
// comparisons need no text.
struct GroupSlot {
    std::string Text;
    std::string DefaultText;
    ValueCell Cell;
    bool HasCell = false; // Text is the text of Cell
    int32_t Status = NewParamGroup;
    size_t Seen = 0; // the last region that holds a value of the opcode
};

std::string DefaultTextOf(const SfzParamDef* def) {
    ValueCell cell;
    def->ParseValue("", cell);
    return def->ValueToText(cell);
}

bool SameCell(const ValueCell& a, const ValueCell& b) {
    return a.Value == b.Value && (a.Flags & 3) == (b.Flags & 3);
}

// Asks the cache for what writing a row reads beyond its values: the region's comment index
// and the pooled texts its values show (sample names mostly), which lie anywhere.
void PrefetchRow(const SfzRegion* region, std::span<const SfzWrittenValue> values) {
    __builtin_prefetch(&region->CommentIndex);
    for (const SfzWrittenValue& v : values)
        DefByIndex(v.DefIndex)->PrefetchValueText(v.Cell);
}

// The values of the rows in catalogue order, visited in row order, gathered a batch of rows at
// a time: the lists of a batch are walked side by side, so that their cache misses overlap
// rather than come one after another. A batch's values stay in the cache for the work on its
// rows. A region holds one param per def, so its values are ordered by def.
class RowValues {
public:
    // Texts: the pass reads the pooled texts of the values too (writing does).
    RowValues(const std::vector<SfzRegion*>& rows, bool texts) : Rows(rows), Texts(texts) {}

    // The values of row n, group ids 0; rows are asked for in order.
    std::span<SfzWrittenValue> Of(size_t n) {
        if (n < First || n >= First + Batch)
            Gather(n);
        return Lists[n - First];
    }

private:
    static constexpr size_t Batch = 16;

    void Gather(size_t first) {
        First = first;
        const size_t count = std::min(Batch, Rows.size() - first);
        SfzParam* cursor[Batch];
        for (size_t j = 0; j < count; ++j) {
            Lists[j].clear();
            cursor[j] = Rows[first + j]->Params;
        }
        for (size_t j = first + Batch; j < first + 2 * Batch && j < Rows.size(); ++j)
            __builtin_prefetch(&Rows[j]->Params);
        for (bool more = true; more;) {
            more = false;
            for (size_t j = 0; j < count; ++j)
                if (const SfzParam* p = cursor[j]) {
                    Lists[j].push_back({p->DefIndex, 0, p->Cell});
                    cursor[j] = p->Next;
                    more = true;
                }
        }
        for (size_t j = 0; j < count; ++j) {
            std::sort(Lists[j].begin(), Lists[j].end(),
                      [](const auto& a, const auto& b) { return a.DefIndex < b.DefIndex; });
            if (Texts)
                PrefetchRow(Rows[first + j], Lists[j]);
        }
    }

    const std::vector<SfzRegion*>& Rows;
    bool Texts;
    std::vector<SfzWrittenValue> Lists[Batch];
    size_t First = SIZE_MAX;
};

// The values of every row, one row's run after another, gathered in one walk over the lists:
// a second pass reads them in order rather than walking the lists again.
class RowTable {
public:
    explicit RowTable(const std::vector<SfzRegion*>& rows) {
        RowValues values(rows, false);
        constexpr size_t SampleRows = 64;
        Ends.reserve(rows.size());
        for (size_t n = 0; n < rows.size(); ++n) {
            if (n == SampleRows)
                Values.reserve(Values.size() / SampleRows * rows.size() * 9 / 8);
            const std::span<const SfzWrittenValue> row = values.Of(n);
            Values.insert(Values.end(), row.begin(), row.end());
            Ends.push_back(Values.size());
        }
    }

    std::span<SfzWrittenValue> Row(size_t n) {
        const size_t start = n == 0 ? 0 : Ends[n - 1];
        return {Values.data() + start, Ends[n] - start};
    }

private:
    std::vector<SfzWrittenValue> Values;
    std::vector<size_t> Ends;
};

// The regions in row order and one slot per opcode, made when the opcode is first met. A region
// that lacks an opcode counts as holding its default, as the file reads back; so does an opcode
// not met yet, which is what a slot holds before its first use.
class Grouping {
public:
    explicit Grouping(int mode) : Mode(mode) {}

    // Pass 1 over every row; then AssignRow for each row in order.
    void ObserveAll(RowTable& table, size_t rows) {
        for (size_t i = 1; i <= rows; ++i)
            Observe(i, table.Row(i - 1));
        for (GroupSlot& s : Slots) {
            s.Text = s.DefaultText;
            s.HasCell = false;
            s.Seen = 0;
        }
    }

    // Pass 2 for row i (1-based): sets the group ids of its values, which are final then.
    void AssignRow(size_t i, std::span<SfzWrittenValue> values) { Assign(i, values); }

private:
    uint32_t SlotOf(const SfzWrittenValue& v) {
        const size_t def = static_cast<size_t>(v.DefIndex);
        if (def >= SlotOfDef.size())
            SlotOfDef.resize(def + 1, NoSlot);
        if (SlotOfDef[def] == NoSlot) {
            SlotOfDef[def] = static_cast<uint32_t>(Slots.size());
            GroupSlot& s = Slots.emplace_back();
            s.DefaultText = DefaultTextOf(DefByIndex(v.DefIndex));
            s.Text = s.DefaultText;
        }
        return SlotOfDef[def];
    }

    // The value's text, as SfzParam::GetValueText gives it.
    static std::string ValueText(const SfzWrittenValue& v) {
        const SfzParamDef* def = DefByIndex(v.DefIndex);
        return def->IsRow ? std::string() : def->ValueToText(v.Cell);
    }

    // Whether the value shows the slot's text; text receives the value's text when it had to be
    // made.
    static bool ShowsSlotText(const GroupSlot& s, const SfzWrittenValue& v, std::string& text,
                              bool& made) {
        made = false;
        if (s.HasCell && SameCell(s.Cell, v.Cell))
            return true;
        text = ValueText(v);
        made = true;
        return text == s.Text;
    }

    static void TakeText(GroupSlot& s, const SfzWrittenValue& v, std::string& text, bool made) {
        if (!made)
            return; // the slot shows this text already
        s.Text = std::move(text);
        s.Cell = v.Cell;
        s.HasCell = true;
    }

    // Pass 1: which opcodes stay grouped.
    void Observe(size_t i, std::span<const SfzWrittenValue> values) {
        for (const SfzWrittenValue& v : values) {
            GroupSlot& s = Slots[SlotOf(v)];
            s.Seen = i;
            if (s.Status == 0)
                continue;
            bool made;
            if (ShowsSlotText(s, v, Scratch, made))
                continue;
            TakeText(s, v, Scratch, made);
            Changed(s, i);
        }
        for (GroupSlot& s : Slots)
            if (s.Seen != i && s.Status != 0 && s.Text != s.DefaultText) {
                s.Text = s.DefaultText;
                s.HasCell = false;
                Changed(s, i);
            }
    }

    void Changed(GroupSlot& s, size_t region) {
        const int64_t i = static_cast<int64_t>(region);
        if (Mode == SfzOneGroup) {
            if (s.Status > 0 || i > 1)
                s.Status = 0;
        } else if (Mode == SfzMultipleGroups) {
            if (s.Status >= i - 2)
                s.Status = 0;
        }
        if (s.Status != 0)
            s.Status = static_cast<int32_t>(i);
    }

    // Pass 2: the group ids of one region's values; a new id wherever a grouped value changes.
    void Assign(size_t i, std::span<SfzWrittenValue> values) {
        const size_t count = values.size();
        Texts.resize(std::max(Texts.size(), count));
        Made.assign(count, false);
        for (size_t k = 0; k < count; ++k) {
            GroupSlot& s = Slots[SlotOfDef[values[k].DefIndex]];
            s.Seen = i;
            bool made = false;
            if (s.Status > 0 && !ShowsSlotText(s, values[k], Texts[k], made))
                ++Next;
            Made[k] = made;
        }
        for (GroupSlot& s : Slots)
            if (s.Seen != i && s.Status > 0 && s.Text != s.DefaultText)
                ++Next;
        for (size_t k = 0; k < count; ++k) {
            SfzWrittenValue& v = values[k];
            GroupSlot& s = Slots[SlotOfDef[v.DefIndex]];
            if (s.Status <= 0) {
                v.Group = 0;
            } else {
                v.Group = Next;
                TakeText(s, v, Texts[k], Made[k]);
            }
        }
        for (GroupSlot& s : Slots)
            if (s.Seen != i && s.Status > 0) {
                s.Text = s.DefaultText;
                s.HasCell = false;
            }
    }

    static constexpr uint32_t NoSlot = UINT32_MAX;

    int Mode;
    int32_t Next = 1;
    std::vector<uint32_t> SlotOfDef;
    std::vector<GroupSlot> Slots;
    std::string Scratch;
    std::vector<std::string> Texts; // the texts made for one region in pass 2
    std::vector<bool> Made;
};

} // namespace

namespace {

std::vector<SfzRegion*> RowsOf(const SfzInstrument& document) {
    std::vector<SfzRegion*> rows;
    for (int n = 1; SfzRegion* r = document.FindRegion(n); ++n)
        rows.push_back(r);
    return rows;
}

// Assigns the group ids for the mode and calls done(n, values) for each row n (0-based) in
// order as soon as the group ids of its values (in catalogue order) are final, so a writer
// visits each region once more at most. Without groups every id is 0.
template <class Done> void AssignGroups(const std::vector<SfzRegion*>& rows, int mode, Done done) {
    if (mode == SfzNoGroups) {
        RowValues values(rows, true);
        for (size_t n = 0; n < rows.size(); ++n)
            done(n, values.Of(n));
        return;
    }
    RowTable table(rows);
    Grouping grouping(mode);
    grouping.ObserveAll(table, rows.size());
    constexpr size_t Ahead = 8; // rows whose texts are fetched before they are written
    for (size_t n = 0; n < rows.size(); ++n) {
        if (n + Ahead < rows.size())
            PrefetchRow(rows[n + Ahead], table.Row(n + Ahead));
        grouping.AssignRow(n + 1, table.Row(n));
        done(n, table.Row(n));
    }
}

} // namespace

std::string BuildSfzFileText(SfzInstrument* document, const std::string& path, int mode) {
    SfzTextBuilder file(true);
    const std::string comment = document->HeadRegion->GetComment();
    if (!comment.empty())
        file.CommentLines(comment);
    for (int k = 0; k < document->Properties.Count(); ++k) {
        std::string line = document->Properties[k];
        std::replace(line.begin(), line.end(), '\r', ' ');
        std::replace(line.begin(), line.end(), '\n', ' ');
        line = Trim(line);
        if (!line.empty())
            file.Line("//@" + line);
    }
    const bool templates = path.find(TemplatesFileName) != std::string::npos;
    if (!templates) {
        if (!document->ControlLines.empty()) {
            file.EndLine();
            file.Line("<control>");
            for (const std::string& line : document->ControlLines)
                file.Line(line);
        }
        for (const SfzKeptBlock& block : document->KeptBlocks) {
            file.EndLine();
            file.Line(block.Header);
            for (const std::string& line : block.Lines)
                file.Line(line);
        }
    }
    // A negative mode writes no groups: as a last group it would hide the values of a group.
    int32_t lastGroup = mode > 0 && !templates ? -mode : 0;
    // Each region is written as soon as its group ids are final (AssignGroups, then the regions
    // in row order); a file without groups needs none. The text is reserved once from what the
    // first regions took, rather than grown by doubling.
    const std::vector<SfzRegion*> rows = RowsOf(*document);
    constexpr size_t SampleRegions = 64;
    const size_t start = file.Text.size();
    AssignGroups(rows, lastGroup != 0 ? mode : SfzNoGroups,
                 [&](size_t n, std::span<const SfzWrittenValue> values) {
                     if (n == SampleRegions) {
                         const size_t perRegion = (file.Text.size() - start) / SampleRegions + 1;
                         file.Text.reserve(file.Text.size() +
                                           (rows.size() - n) * perRegion * 9 / 8);
                     }
                     rows[n]->Write(file, &lastGroup, values.data(), values.size());
                 });
    return std::move(file.Text);
}

FileWriteResult WriteSfzFile(SfzInstrument* document, const std::string& path, int mode) {
    return WriteFileAtomically(path, BuildSfzFileText(document, path, mode));
}
