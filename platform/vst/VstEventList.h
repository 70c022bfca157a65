#pragma once

#include "platform/vst/Vst2.h"

#include <cstddef>
#include <memory>
#include <new>

// An event list with room for a fixed number of event pointers, allocated once by its owner so
// that filling it later allocates nothing.
class VstEventList {
public:
    explicit VstEventList(std::size_t capacity)
        : capacity_(capacity), list_(new (::operator new(VstEventsBytes(capacity))) VstEvents{}) {}

    VstEvents* get() const { return list_.get(); }
    VstEvents& operator*() const { return *list_; }
    VstEvents* operator->() const { return list_.get(); }
    std::size_t Capacity() const { return capacity_; }

private:
    struct Free {
        void operator()(VstEvents* list) const { ::operator delete(list); }
    };
    std::size_t capacity_;
    std::unique_ptr<VstEvents, Free> list_;
};
