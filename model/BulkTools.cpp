/*
 * Changes one opcode across the instrument's active regions in a single step. ApplyTool walks the
 * region list and sets, adds, multiplies or randomizes the value of each region it accepts. The
 * spread mode leaves that loop for SpreadRange, which sorts the regions by a low/high opcode pair
 * and moves the limits so that neighbours meet. Random draws share one generator state for the
 * whole process, so a result depends on how many draws came before it.
 */
#include "model/SfzInstrument.h"

#include "model/SfzParam.h"
#include "model/SfzParamDef.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace {

// The C library's generator as it was specified: results 0 to 32767, never seeded, so every
// run of the program draws the same sequence.
uint32_t RandomState = 1;
// The unsigned product wraps by design. From state 1 the next state is 1103527590, and its bits 16
// to 30 give 16838.
int NextRandom() {
    RandomState = RandomState * 1103515245u + 12345u;
    return static_cast<int>((RandomState >> 16) & 0x7FFF);
}

// The leading number of a text, as atof reads it but without the locale; 0 when there is none.
float ReadLeadingNumber(const std::string& text) {
    size_t p = 0;
    while (p < text.size() && (text[p] == ' ' || (text[p] >= '\t' && text[p] <= '\r')))
        ++p;
    // from_chars does not accept a leading plus, so it is skipped here. When nothing can be
    // parsed, from_chars leaves value at 0: "+12abc" gives 12, "abc" gives 0.
    if (p < text.size() && text[p] == '+')
        ++p;
    double value = 0;
    std::from_chars(text.data() + p, text.data() + text.size(), value);
    return static_cast<float>(value);
}

// Callers pass these as plain integers, so the numbers must stay as they are.
enum Mode { Set = 0, Add = 1, Multiply = 2, Spread = 3, Random = 4 };

} // namespace

// For Spread the text is a direction word and selectedOnly has no effect: every active region
// takes part. For Set it is written as given, and otherwise its leading number is the operand.
void SfzInstrument::ApplyTool(SfzParamDef* def, int mode, const std::string& text,
                              bool selectedOnly) {
    if (def == nullptr)
        return;
    if (def->IsList)
        mode = Set;
    if (mode == Spread) {
        SpreadRange(def, text);
        return;
    }
    const float x = ReadLeadingNumber(text);
    for (SfzRegion* region = HeadRegion; region != nullptr; region = region->Next) {
        if (!region->IsActive() || (selectedOnly && !region->Selected))
            continue;
        if (mode == Set) {
            region->SetOpcode(def->Name, text);
            continue;
        }
        // Adds the parameter if the region lacks it, even when the value is then left alone.
        SfzParam* param = region->GetOrAddParam(def);
        const ValueCell& cell = param->Cell;
        // A free text is left as it is; an unset value counts as 0 for Add and Random and stays
        // unset for Multiply.
        const bool unset = CellIsDefault(cell) && !def->HasDefault;
        const bool draws = mode == Random;
        // Drawn before the skip below, so Random uses up one number for every accepted region,
        // free texts included. r runs from 0 to 1 with both ends possible: a value of 5 with
        // operand 10 and a draw of 16838 becomes about 10.14.
        const float r = draws ? static_cast<float>(NextRandom()) * (1.0f / 32767) : 0.0f;
        if (CellIsText(cell) || (unset && mode == Multiply))
            continue;
        const float v = unset ? 0.0f : static_cast<float>(def->ValueToFloat(cell));
        float result = v;
        if (mode == Add)
            result = v + x;
        else if (mode == Multiply)
            result = v * x;
        else if (mode == Random)
            result = v + x * r;
        else
            continue;
        param->SetFloat(result);
    }
}

// Does nothing unless the catalogue holds another def with the same pair name and the two have the
// roles range1 and range2. Either member may be passed in.
void SfzInstrument::SpreadRange(SfzParamDef* def, const std::string& direction) {
    if (def->PairName.empty())
        return;
    SfzParamDef* partner = nullptr;
    for (SfzParamDef* other = OpcodeCatalogue; other != nullptr; other = other->Next)
        if (other != def && other->PairName == def->PairName) {
            partner = other;
            break;
        }
    if (partner == nullptr)
        return;
    SfzParamDef* low = def->Role == "range1" ? def : partner;
    SfzParamDef* high = def->Role == "range1" ? partner : def;
    if (low->Role != "range1" || high->Role != "range2")
        return;

    StringList sortList;
    const SfzParamDef* lowShown = SortDefOfColumn(low->Column);
    const SfzParamDef* highShown = SortDefOfColumn(high->Column);
    int index = 0;
    for (SfzRegion* region = HeadRegion; region != nullptr; region = region->Next, ++index)
        if (region->IsActive())
            region->BuildSortKey(low->Column, true, high->Column, true, index, sortList,
                                 UnsetSortDef(*region, lowShown), UnsetSortDef(*region, highShown));
    sortList.Sort();
    // Past this point at least one region is listed, which the use of prev after the loop relies
    // on.
    if (sortList.Count() == 0)
        return;

    const auto limitText = [](const SfzParamDef* member, int32_t value) {
        ValueCell cell;
        cell.Value = value;
        return member->ValueToText(cell);
    };
    SfzRegion* prev = nullptr;
    for (int i = 0; i < sortList.Count(); ++i) {
        SfzRegion* cur = sortList.Objects(i)->As<SfzRegion>();
        if (prev == nullptr) {
            cur->SetOpcode(low->Name, limitText(low, low->Min));
        } else {
            // Both limits are still the original ones here: a region's high limit is rewritten
            // only in the following pass, when it has become prev.
            const auto a = static_cast<float>(low->ValueToFloat(cur->GetOrAddParam(low)->Cell));
            const auto b = static_cast<float>(high->ValueToFloat(prev->GetOrAddParam(high)->Cell));
            float m = 0;
            if (direction == "outward")
                m = (a + b) * 0.5f;
            else if (direction == "downward")
                m = b;
            else if (direction == "upward")
                m = a;
            // Suppose prev ends at 60 and cur starts at 71. Outward gives 65.5, floored to 65, so
            // prev ends at 65 and cur starts at 66. Downward gives 60 and 61, upward 70 and 71.
            if (def->Decimals == 0)
                m = std::floor(m);
            prev->SetOpcodeFloat(high->Name, m);
            cur->SetOpcodeFloat(low->Name, m);
            // Whole-number limits are moved one apart so that neighbours do not share a value;
            // with decimals both keep the same limit.
            if (def->Decimals == 0) {
                if (direction == "upward")
                    prev->AddToOpcode(high->Name, -1);
                else
                    cur->AddToOpcode(low->Name, 1);
            }
        }
        prev = cur;
    }
    // The last region has no successor to meet, so it runs to the maximum. A lone region thus gets
    // the full range.
    prev->SetOpcode(high->Name, limitText(high, high->Max));
}
