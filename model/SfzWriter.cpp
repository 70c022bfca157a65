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
    return !CellIsDefault(p->Cell) && !p->Def->IsRow;
}

// The region's params in catalogue order (a region holds one param per def). Params are mostly
// in that order already, so an insertion sort is linear here.
std::vector<SfzParam*> InCatalogueOrder(SfzRegion* region) {
    std::vector<SfzParam*> params;
    for (SfzParam* p = region->Params; p; p = p->Next) {
        size_t k = params.size();
        params.push_back(p);
        while (k > 0 && params[k - 1]->DefIndex > p->DefIndex) {
            params[k] = params[k - 1];
            --k;
        }
        params[k] = p;
    }
    return params;
}

// The value's line, as SfzParam::GetLine gives it, without a text of its own.
void WriteValueLine(SfzTextBuilder& file, const SfzParam* p) {
    file.Text += p->Def->Name;
    file.Text += '=';
    file.Text += p->GetValueText();
    file.EndLine();
}

void StartGroupBlock(SfzTextBuilder& file, int32_t entryGroup) {
    file.EndLine();
    if (entryGroup > 0)
        file.Line(GroupSeparator);
    file.Line("<group>");
}

} // namespace

void SfzRegion::Write(SfzTextBuilder& file, int32_t* lastGroup) {
    const int32_t entry = *lastGroup;
    int32_t w = entry;
    const std::vector<SfzParam*> params = InCatalogueOrder(this);
    if (entry != 0) {
        bool started = false;
        for (SfzParam* p : params) {
            const int32_t g = p->GroupId;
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
            for (SfzParam* p : params)
                if (p->GroupId != 0 && own == 0)
                    own = p->GroupId;
            if (own != entry && !(own == 0 && entry == EmptyGroup)) {
                StartGroupBlock(file, entry);
                w = own != 0 ? own : EmptyGroup;
            }
        }
    }
    file.EndLine();
    file.Line("<region>");
    for (SfzParam* p : params)
        if (IsWritten(p) && (p->GroupId == 0 || entry == 0))
            WriteValueLine(file, p);
    *lastGroup = w;
}

std::string SfzRegion::GetSfzText() {
    SfzTextBuilder text(false);
    text.EndLine();
    text.Line("<region>");
    const std::string comment = GetComment();
    if (!comment.empty())
        text.CommentLines(Trim(comment));
    for (SfzParam* p = Params; p; p = p->Next)
        if (IsWritten(p))
            text.Line(p->GetLine());
    return text.Text;
}

std::string SfzInstrument::SelectedRegionsText() {
    std::string text;
    for (SfzRegion* r = HeadRegion->Next; r; r = r->Next)
        if (r->IsActive() && r->Selected)
            text += r->GetSfzText();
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

// The visited regions' values, region by region, and one slot per opcode. A region that lacks
// an opcode counts as holding its default, as the file reads back; so does an opcode not met
// yet, which is what a slot holds before its first use.
class Grouping {
public:
    Grouping(const std::vector<SfzRegion*>& rows, int mode) : Mode(mode) {
        Starts.reserve(rows.size() + 1);
        Starts.push_back(0);
        for (SfzRegion* r : rows) {
            for (SfzParam* p = r->Params; p; p = p->Next) {
                Values.push_back(p);
                SlotIndex.push_back(SlotOf(p));
            }
            Starts.push_back(Values.size());
        }
    }

    void Run() {
        const size_t regions = Starts.size() - 1;
        for (size_t i = 1; i <= regions; ++i)
            Observe(i);
        for (GroupSlot& s : Slots) {
            s.Text = s.DefaultText;
            s.HasCell = false;
            s.Seen = 0;
        }
        for (size_t i = 1; i <= regions; ++i)
            Assign(i);
    }

private:
    uint32_t SlotOf(const SfzParam* p) {
        const size_t def = static_cast<size_t>(p->DefIndex);
        if (def >= SlotOfDef.size())
            SlotOfDef.resize(def + 1, NoSlot);
        if (SlotOfDef[def] == NoSlot) {
            SlotOfDef[def] = static_cast<uint32_t>(Slots.size());
            GroupSlot& s = Slots.emplace_back();
            s.DefaultText = DefaultTextOf(p->Def);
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
    void Observe(size_t i) {
        for (size_t k = Starts[i - 1]; k < Starts[i]; ++k) {
            GroupSlot& s = Slots[SlotIndex[k]];
            s.Seen = i;
            if (s.Status == 0)
                continue;
            bool made;
            if (ShowsSlotText(s, Values[k], Scratch, made))
                continue;
            TakeText(s, Values[k], Scratch, made);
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
    void Assign(size_t i) {
        const size_t first = Starts[i - 1];
        const size_t count = Starts[i] - first;
        Texts.resize(std::max(Texts.size(), count));
        Made.assign(count, false);
        for (size_t k = 0; k < count; ++k) {
            GroupSlot& s = Slots[SlotIndex[first + k]];
            s.Seen = i;
            bool made = false;
            if (s.Status > 0 && !ShowsSlotText(s, Values[first + k], Texts[k], made))
                ++Next;
            Made[k] = made;
        }
        for (GroupSlot& s : Slots)
            if (s.Seen != i && s.Status > 0 && s.Text != s.DefaultText)
                ++Next;
        for (size_t k = 0; k < count; ++k) {
            SfzParam* p = Values[first + k];
            GroupSlot& s = Slots[SlotIndex[first + k]];
            if (s.Status <= 0) {
                p->GroupId = 0;
            } else {
                p->GroupId = Next;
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

    int Mode;
    int32_t Next = 1;
    std::vector<SfzParam*> Values;
    std::vector<uint32_t> SlotIndex;
    std::vector<size_t> Starts; // where each region's values begin, and the end
    std::vector<uint32_t> SlotOfDef;
    std::vector<GroupSlot> Slots;
    std::string Scratch;
    std::vector<std::string> Texts; // the texts made for one region in pass 2
    std::vector<bool> Made;
};

} // namespace

void SfzInstrument::AssignGroups(int mode) {
    std::vector<SfzRegion*> rows;
    for (int n = 1; SfzRegion* r = FindRegion(n); ++n)
        rows.push_back(r);
    if (mode == SfzNoGroups) {
        for (SfzRegion* r : rows)
            for (SfzParam* p = r->Params; p; p = p->Next)
                p->GroupId = 0;
        return;
    }
    Grouping(rows, mode).Run();
}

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
    document->AssignGroups(mode);
    // A negative mode writes no groups: as a last group it would hide the values of a group.
    int32_t lastGroup = mode > 0 ? -mode : 0;
    if (path.find(TemplatesFileName) != std::string::npos)
        lastGroup = 0;
    for (int n = 1; SfzRegion* r = document->FindRegion(n); ++n)
        r->Write(file, &lastGroup);
    return std::move(file.Text);
}

FileWriteResult WriteSfzFile(SfzInstrument* document, const std::string& path, int mode) {
    return WriteFileAtomically(path, BuildSfzFileText(document, path, mode));
}
