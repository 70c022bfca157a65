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
#include <vector>

namespace {

constexpr char GroupSeparator[] = "//========================";
constexpr int32_t NewParamGroup = -999999;
// The last group after an empty block that stands for no group at all.
constexpr int32_t EmptyGroup = INT32_MAX;

bool IsWritten(const SfzParam* p) {
    return !CellIsDefault(p->Cell) && !p->Def()->IsRow;
}

// The region's params in catalogue order (a region holds one param per def), each with its
// group id (0 for all when there are none).
void InCatalogueOrder(SfzRegion* region, const int32_t* groupIds,
                      std::vector<SfzTextBuilder::PlacedParam>& params) {
    params.clear();
    size_t k = 0;
    for (SfzParam* p = region->Params; p; p = p->Next, ++k)
        params.push_back({p, groupIds ? groupIds[k] : 0});
    std::sort(params.begin(), params.end(),
              [](const auto& a, const auto& b) { return a.Param->DefIndex < b.Param->DefIndex; });
}

// The line of a written value, as SfzParam::GetLine gives it, made in place.
void WriteValueLine(SfzTextBuilder& file, const SfzParam* p) {
    const SfzParamDef* def = p->Def();
    file.Text += def->Name;
    file.Text += '=';
    def->AppendValueText(p->Cell, file.Text);
    file.EndLine();
}

void StartGroupBlock(SfzTextBuilder& file, int32_t entryGroup) {
    file.EndLine();
    if (entryGroup > 0)
        file.Line(GroupSeparator);
    file.Line("<group>");
}

} // namespace

void SfzRegion::Write(SfzTextBuilder& file, int32_t* lastGroup, const int32_t* groupIds) {
    const int32_t entry = *lastGroup;
    int32_t w = entry;
    std::vector<SfzTextBuilder::PlacedParam>& params = file.ParamOrder;
    InCatalogueOrder(this, entry != 0 ? groupIds : nullptr, params);
    if (entry != 0) {
        bool started = false;
        for (const auto& [p, g] : params) {
            if (!IsWritten(p) || g == 0 || g == entry)
                continue;
            if (g != w) {
                StartGroupBlock(file, entry);
                started = true;
            }
            w = g;
            WriteValueLine(file, p);
        }
        // After a block, a region of another group whose grouped values are all at their
        // default must not take on that block's values: it gets a block of its own, empty.
        if (entry > 0 && !started) {
            int32_t own = 0;
            for (const auto& placed : params)
                if (placed.Group != 0 && own == 0)
                    own = placed.Group;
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
    for (const auto& [p, g] : params)
        if (IsWritten(p) && (g == 0 || entry == 0))
            WriteValueLine(file, p);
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
        if (!IsWritten(p))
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
        if (entry->Listed && entry->Pending != 1 && !entry->Path.empty())
            located.emplace(entry->Name, entry->Path);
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

// The values of the rows, visited in row order, gathered a batch of rows at a time: the lists of
// a batch are walked side by side, so that their cache misses overlap rather than come one after
// another. A batch's values stay in the cache for the work on its rows.
class RowValues {
public:
    // Texts: the pass reads the pooled texts of the values too (writing does).
    RowValues(const std::vector<SfzRegion*>& rows, bool texts) : Rows(rows), Texts(texts) {}

    // The values of row n in list order; rows are asked for in order.
    const std::vector<SfzParam*>& Of(size_t n) {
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
                if (SfzParam* p = cursor[j]) {
                    Lists[j].push_back(p);
                    cursor[j] = p->Next;
                    more = true;
                }
        }
        // The pooled texts the batch shows (sample names mostly) lie anywhere: fetch them too.
        for (size_t j = 0; j < count && Texts; ++j)
            for (const SfzParam* p : Lists[j])
                p->Def()->PrefetchValueText(p->Cell);
    }

    const std::vector<SfzRegion*>& Rows;
    bool Texts;
    std::vector<SfzParam*> Lists[Batch];
    size_t First = SIZE_MAX;
};

// The regions in row order and one slot per opcode, made when the opcode is first met. A region
// that lacks an opcode counts as holding its default, as the file reads back; so does an opcode
// not met yet, which is what a slot holds before its first use.
class Grouping {
public:
    Grouping(const std::vector<SfzRegion*>& rows, int mode) : Rows(rows), Mode(mode) {}

    // Pass 1 over every region; then AssignRow for each row in order.
    void ObserveAll() {
        RowValues values(Rows, false);
        for (size_t i = 1; i <= Rows.size(); ++i)
            Observe(i, values.Of(i - 1));
        for (GroupSlot& s : Slots) {
            s.Text = s.DefaultText;
            s.HasCell = false;
            s.Seen = 0;
        }
    }

    // Pass 2 for row i (1-based), whose values are given: the group ids of the values, in
    // their order, which are final then.
    void AssignRow(size_t i, const std::vector<SfzParam*>& values, std::vector<int32_t>& ids) {
        Assign(i, values, ids);
    }

private:
    uint32_t SlotOf(const SfzParam* p) {
        const size_t def = static_cast<size_t>(p->DefIndex);
        if (def >= SlotOfDef.size())
            SlotOfDef.resize(def + 1, NoSlot);
        if (SlotOfDef[def] == NoSlot) {
            SlotOfDef[def] = static_cast<uint32_t>(Slots.size());
            GroupSlot& s = Slots.emplace_back();
            s.DefaultText = DefaultTextOf(p->Def());
            s.Text = s.DefaultText;
        }
        return SlotOfDef[def];
    }

    // Whether the value shows the slot's text; text receives the value's text when it had to be
    // made.
    static bool ShowsSlotText(const GroupSlot& s, const SfzParam* p, std::string& text,
                              bool& made) {
        made = false;
        if (s.HasCell && SameCell(s.Cell, p->Cell))
            return true;
        text = p->GetValueText();
        made = true;
        return text == s.Text;
    }

    static void TakeText(GroupSlot& s, const SfzParam* p, std::string& text, bool made) {
        if (!made)
            return; // the slot shows this text already
        s.Text = std::move(text);
        s.Cell = p->Cell;
        s.HasCell = true;
    }

    // Pass 1: which opcodes stay grouped.
    void Observe(size_t i, const std::vector<SfzParam*>& values) {
        for (SfzParam* p : values) {
            GroupSlot& s = Slots[SlotOf(p)];
            s.Seen = i;
            if (s.Status == 0)
                continue;
            bool made;
            if (ShowsSlotText(s, p, Scratch, made))
                continue;
            TakeText(s, p, Scratch, made);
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
    void Assign(size_t i, const std::vector<SfzParam*>& values, std::vector<int32_t>& ids) {
        const size_t count = values.size();
        ids.resize(count);
        Texts.resize(std::max(Texts.size(), count));
        Made.assign(count, false);
        for (size_t k = 0; k < count; ++k) {
            GroupSlot& s = Slots[SlotOfDef[values[k]->DefIndex]];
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
            SfzParam* p = values[k];
            GroupSlot& s = Slots[SlotOfDef[p->DefIndex]];
            if (s.Status <= 0) {
                ids[k] = 0;
            } else {
                ids[k] = Next;
                TakeText(s, p, Texts[k], Made[k]);
            }
        }
        for (GroupSlot& s : Slots)
            if (s.Seen != i && s.Status > 0) {
                s.Text = s.DefaultText;
                s.HasCell = false;
            }
    }

    static constexpr uint32_t NoSlot = UINT32_MAX;

    const std::vector<SfzRegion*>& Rows;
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

// Assigns the group ids for the mode and calls done(n, ids) for each row n (0-based) in order as
// soon as the ids of its values (in list order) are final, so a writer visits each region once
// more at most. Without groups there are no ids (null).
template <class Done> void AssignGroups(const std::vector<SfzRegion*>& rows, int mode, Done done) {
    RowValues values(rows, true);
    if (mode == SfzNoGroups) {
        for (size_t n = 0; n < rows.size(); ++n) {
            values.Of(n); // fetched a batch at a time for the writer
            done(n, nullptr);
        }
        return;
    }
    Grouping grouping(rows, mode);
    grouping.ObserveAll();
    std::vector<int32_t> ids;
    for (size_t n = 0; n < rows.size(); ++n) {
        grouping.AssignRow(n + 1, values.Of(n), ids);
        done(n, ids.data());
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
    AssignGroups(rows, lastGroup != 0 ? mode : SfzNoGroups, [&](size_t n, const int32_t* ids) {
        if (n == SampleRegions) {
            const size_t perRegion = (file.Text.size() - start) / SampleRegions + 1;
            file.Text.reserve(file.Text.size() + (rows.size() - n) * perRegion * 9 / 8);
        }
        rows[n]->Write(file, &lastGroup, ids);
    });
    return std::move(file.Text);
}

FileWriteResult WriteSfzFile(SfzInstrument* document, const std::string& path, int mode) {
    return WriteFileAtomically(path, BuildSfzFileText(document, path, mode));
}
