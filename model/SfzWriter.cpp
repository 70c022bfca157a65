#include "model/SfzWriter.h"

#include "model/SfzInstrument.h"
#include "model/SfzParam.h"
#include "model/SfzParamDef.h"
#include "model/SfzRegion.h"
#include "model/SfzTextBuilder.h"
#include "platform/core/Text.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace {

constexpr char TemplatesFileName[] = "voriduzurarovo.rur";
constexpr char GroupSeparator[] = "//========================";
constexpr int32_t NewParamGroup = -999999;
// The last group after an empty block that stands for no group at all.
constexpr int32_t EmptyGroup = INT32_MAX;

bool IsWritten(const SfzParam* p) {
    return !CellIsDefault(p->Cell) && !p->Def->IsRow;
}

// The region's params in catalogue order (a region holds one param per def).
std::vector<SfzParam*> InCatalogueOrder(SfzRegion* region) {
    std::vector<SfzParam*> params;
    for (SfzParam* p = region->Params; p; p = p->Next)
        params.push_back(p);
    std::stable_sort(params.begin(), params.end(), [](const SfzParam* a, const SfzParam* b) {
        return a->DefIndex < b->DefIndex;
    });
    return params;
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
            file.Line(p->GetLine());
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
            file.Line(p->GetLine());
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
// never changed, 0 ungrouped for good, i > 0 grouped, changed last at region i).
struct GroupScratch {
    std::string Text;
    std::string DefaultText;
    int32_t Status = NewParamGroup;
    size_t Seen = 0; // the last region (pass-numbered) that holds a value of the opcode
};

std::string DefaultTextOf(const SfzParamDef* def) {
    ValueCell cell;
    def->ParseValue("", cell);
    return def->ValueToText(cell);
}

class Grouping {
public:
    explicit Grouping(int mode) : Mode(mode) {}

    // Pass 1: which opcodes stay grouped. A region that lacks an opcode counts as holding its
    // default, as the file will read back.
    void Observe(size_t i, const std::vector<SfzParam*>& values,
                 const std::vector<std::string>& texts) {
        for (size_t k = 0; k < values.size(); ++k) {
            GroupScratch& s = ScratchOf(values[k]);
            s.Seen = i;
            Change(s, texts[k], i);
        }
        for (GroupScratch* s : Order)
            if (s->Seen != i)
                Change(*s, s->DefaultText, i);
    }

    void StartAssigning() {
        for (GroupScratch* s : Order) {
            s->Text = s->DefaultText;
            s->Seen = 0;
        }
    }

    // Pass 2: the group ids of one region's values.
    void Assign(size_t i, const std::vector<SfzParam*>& values,
                const std::vector<std::string>& texts) {
        for (size_t k = 0; k < values.size(); ++k) {
            GroupScratch& s = ScratchOf(values[k]);
            s.Seen = i;
            if (s.Status > 0 && s.Text != texts[k])
                ++Next;
        }
        for (GroupScratch* s : Order)
            if (s->Seen != i && s->Status > 0 && s->Text != s->DefaultText)
                ++Next;
        for (size_t k = 0; k < values.size(); ++k) {
            GroupScratch& s = ScratchOf(values[k]);
            if (s.Status <= 0) {
                values[k]->GroupId = 0;
            } else {
                values[k]->GroupId = Next;
                s.Text = texts[k];
            }
        }
        for (GroupScratch* s : Order)
            if (s->Seen != i && s->Status > 0)
                s->Text = s->DefaultText;
    }

private:
    GroupScratch& ScratchOf(SfzParam* p) {
        const size_t index = static_cast<size_t>(p->DefIndex);
        if (index >= Scratch.size())
            Scratch.resize(index + 1);
        if (!Scratch[index]) {
            Scratch[index] = std::make_unique<GroupScratch>();
            Scratch[index]->DefaultText = DefaultTextOf(p->Def);
            Scratch[index]->Text = Scratch[index]->DefaultText;
            Order.push_back(Scratch[index].get());
        }
        return *Scratch[index];
    }

    void Change(GroupScratch& s, const std::string& text, size_t region) {
        const int32_t i = static_cast<int32_t>(region);
        if (s.Text == text || s.Status == 0)
            return;
        s.Text = text;
        if (Mode == SfzOneGroup) {
            if (s.Status > 0 || i > 1)
                s.Status = 0;
        } else if (Mode == SfzMultipleGroups) {
            if (s.Status >= i - 2)
                s.Status = 0;
        }
        if (s.Status != 0)
            s.Status = i;
    }

    int Mode;
    int32_t Next = 1;
    std::vector<std::unique_ptr<GroupScratch>> Scratch; // by def index
    std::vector<GroupScratch*> Order;                   // in order of first use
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
    std::vector<std::vector<SfzParam*>> values(rows.size());
    std::vector<std::vector<std::string>> texts(rows.size());
    for (size_t k = 0; k < rows.size(); ++k)
        for (SfzParam* p = rows[k]->Params; p; p = p->Next) {
            values[k].push_back(p);
            texts[k].push_back(p->GetValueText());
        }
    Grouping grouping(mode);
    for (size_t k = 0; k < rows.size(); ++k)
        grouping.Observe(k + 1, values[k], texts[k]);
    grouping.StartAssigning();
    for (size_t k = 0; k < rows.size(); ++k)
        grouping.Assign(k + 1, values[k], texts[k]);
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
    return file.Text;
}

FileWriteResult WriteSfzFile(SfzInstrument* document, const std::string& path, int mode) {
    return WriteFileAtomically(path, BuildSfzFileText(document, path, mode));
}
