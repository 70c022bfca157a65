#pragma once

#include "model/ValueCell.h"

#include <cstdint>
#include <string>
#include <string_view>

class SfzParamDef;
class SfzRegion;

// One opcode value of one region, bound to its def. The region owns its params as a list in
// creation order; params are never removed.
class SfzParam {
public:
    SfzParam() = default;
    SfzParam(const SfzParam&) = delete;
    SfzParam& operator=(const SfzParam&) = delete;

    // Deletes this param and every param after it (iteratively).
    void DeleteList();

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

    // What a pass over the values reads comes first, so that it shares a cache line.
    int32_t DefIndex = 0;
    ValueCell Cell;
    int32_t GroupId = -999999;
    SfzParamDef* Def = nullptr;
    SfzParam* Next = nullptr; // owned
    SfzRegion* Owner = nullptr;
    int32_t Max = 0;
    int32_t Min = 0;

private:
    template <class Store> void Change(Store store, bool clearsPlaceholder);
};
