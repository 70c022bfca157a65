#pragma once

#include "model/SfzParamDef.h"
#include "model/ValueCell.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class SfzRegion;

// One opcode value of one region, bound to its def. The region holds its params as a list in
// creation order; params are never removed. A param is 32 bytes: an instrument holds one for
// every shown opcode of every region.
class SfzParam {
public:
    SfzParam() = default;
    SfzParam(const SfzParam&) = delete;
    SfzParam& operator=(const SfzParam&) = delete;

    SfzParamDef* Def() const { return DefByIndex(DefIndex); }
    // The param's own limits: the def's, except that a range member is limited by its partner's
    // value as the region's last UpdateLimits found it (a "range1" member's maximum, a "range2"
    // member's minimum).
    int32_t Min() const;
    int32_t Max() const;

    std::string GetLine() const;      // name=value; "" for kind "row"
    std::string GetValueText() const; // "" for kind "row"
    const std::string& GetName() const;

    // Journalled setters: record, store, clamp, mark changed, record, update the region's limits.
    void SetText(std::string_view text);
    void SetInt(int64_t n);
    void SetFloat(float x);
    void AddInt(int64_t delta);
    // The setter used when a param is created: no record, no changed mark.
    void InitText(std::string_view text);
    // Parses the cell's own value text again (a list may have learnt it since).
    void Reparse();

    ValueCell Cell;
    int32_t DefIndex = 0;
    int32_t PartnerLimit = 0; // a range member's limit from its partner (see Min and Max)
    SfzRegion* Owner = nullptr;
    SfzParam* Next = nullptr;

private:
    template <class Store> void Change(Store store, bool clearsPlaceholder);
};

// The text a param of def shows while unset, as a param added now would show it; "" for kind
// "row". The text may be held in scratch.
std::string_view UnsetValueText(const SfzParamDef& def, std::string& scratch);

// Where the params of a document's regions, or of one region outside a document, live: handed
// out in order from blocks and freed all at once with the pool, so that a param costs no
// allocation of its own and the params of one region lie side by side.
class SfzParamPool {
public:
    SfzParam* New();

private:
    std::vector<std::unique_ptr<SfzParam[]>> Blocks;
    size_t LastSize = 0; // params in the last block
    size_t Left = 0;     // unused params at its end
};
