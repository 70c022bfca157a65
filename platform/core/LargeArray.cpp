#include "platform/core/LargeArray.h"

#include <cstdint>
#include <new>

#include <sys/mman.h>

namespace {
constexpr size_t HugePage = size_t(2) << 20;
constexpr size_t MappedFrom = size_t(4) << 20;

size_t MappedSize(size_t bytes) {
    return (bytes + HugePage - 1) & ~(HugePage - 1);
}
} // namespace

void* AllocateLargeArray(size_t bytes) {
    if (bytes < MappedFrom)
        return ::operator new(bytes);
    // Map one huge page more than needed, then trim the ends so that the block starts on a
    // huge page boundary.
    const size_t size = MappedSize(bytes);
    void* map =
        mmap(nullptr, size + HugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED)
        throw std::bad_alloc();
    const auto base = reinterpret_cast<uintptr_t>(map);
    const uintptr_t start = (base + HugePage - 1) & ~(HugePage - 1);
    if (start > base)
        munmap(map, start - base);
    const uintptr_t end = base + size + HugePage;
    if (end > start + size)
        munmap(reinterpret_cast<void*>(start + size), end - (start + size));
    // Only advice: without huge pages the block still works with small ones.
    madvise(reinterpret_cast<void*>(start), size, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(start);
}

void FreeLargeArray(void* block, size_t bytes) {
    if (block == nullptr)
        return;
    if (bytes < MappedFrom) {
        ::operator delete(block);
        return;
    }
    munmap(block, MappedSize(bytes));
}
