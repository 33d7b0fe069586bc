// Memory for whole files and large tables. Big blocks come straight from the system, without
// the zero fill of a container's constructor, and their pages can be handed from one table to the
// next: on a million-map world, touching fresh memory costs more than reading the file.
#pragma once

#include <cstddef>

// Blocks of at least this size are mapped from the system; smaller ones come from the heap.
inline constexpr std::size_t LARGE_BLOCK_BYTES = std::size_t{2} << 20;

// Uninitialised memory aligned for any object; throws std::bad_alloc when none is left. Free
// with the same size.
void* AllocateLargeBlock(std::size_t nBytes);
void FreeLargeBlock(void* pBlock, std::size_t nBytes) noexcept;

// A scope of the page pool. While one lives, the pages of freed large blocks are kept, and blocks
// asked for meanwhile are made of them before any fresh page is taken: a job that frees one big
// structure and builds the next (a document read into a graph) then has the system clear each page
// once. On Linux a new block is made of kept pages front first, whatever blocks they came from;
// on Windows, which cannot move pages, a kept block comes back whole for a request it fits. When
// the last scope ends, all but some megabytes go back to the system.
class PagePoolScope
{
public:
    PagePoolScope();
    ~PagePoolScope();
    PagePoolScope(const PagePoolScope&) = delete;
    PagePoolScope& operator=(const PagePoolScope&) = delete;
};

// For the containers of big tables.
template <typename T> struct LargeBlockAllocator
{
    using value_type = T;

    LargeBlockAllocator() = default;
    template <typename U> LargeBlockAllocator(const LargeBlockAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) { return static_cast<T*>(AllocateLargeBlock(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { FreeLargeBlock(p, n * sizeof(T)); }

    template <typename U> bool operator==(const LargeBlockAllocator<U>&) const noexcept
    {
        return true;
    }
};
