#pragma once

#include <cstddef>

// Storage for arrays that may grow to many megabytes (the interned texts and their indexes).
// Blocks of 4 MB and more are mapped whole and asked for transparent huge pages: one page
// fault per 2 MB instead of per 4 KB, and far fewer TLB misses when such an array is read at
// random. Smaller blocks come from the usual heap.
void* AllocateLargeArray(size_t bytes);
void FreeLargeArray(void* block, size_t bytes);

template <class T> struct LargeArrayAllocator {
    using value_type = T;

    LargeArrayAllocator() = default;
    template <class U> LargeArrayAllocator(const LargeArrayAllocator<U>&) noexcept {}

    T* allocate(size_t n) { return static_cast<T*>(AllocateLargeArray(n * sizeof(T))); }
    void deallocate(T* block, size_t n) noexcept { FreeLargeArray(block, n * sizeof(T)); }

    template <class U> bool operator==(const LargeArrayAllocator<U>&) const noexcept {
        return true;
    }
};
