#include "memory/LargeBlock.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

#ifdef __linux__
namespace
{
// Whole huge pages: the kernel places such a mapping on a huge-page boundary and can back every
// part of it with them, also when the block is mapped again and again.
std::size_t MappedSize(std::size_t nBytes)
{
    return (nBytes + LARGE_BLOCK_BYTES - 1) / LARGE_BLOCK_BYTES * LARGE_BLOCK_BYTES;
}
} // namespace
#endif

void* AllocateLargeBlock(std::size_t nBytes)
{
#ifdef __linux__
    if (nBytes >= LARGE_BLOCK_BYTES)
    {
        const std::size_t nMapped = MappedSize(nBytes);
        void* pBlock =
            ::mmap(nullptr, nMapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pBlock == MAP_FAILED)
            throw std::bad_alloc();
        // Only advice: without huge pages the block works the same, more slowly.
        ::madvise(pBlock, nMapped, MADV_HUGEPAGE);
        return pBlock;
    }
#endif
    void* pBlock = std::malloc(std::max<std::size_t>(nBytes, 1));
    if (pBlock == nullptr)
        throw std::bad_alloc();
    return pBlock;
}

void FreeLargeBlock(void* pBlock, std::size_t nBytes) noexcept
{
    if (pBlock == nullptr)
        return;
#ifdef __linux__
    if (nBytes >= LARGE_BLOCK_BYTES)
    {
        const std::size_t nMapped = MappedSize(nBytes);
        ::munmap(pBlock, nMapped);
        return;
    }
#else
    (void)nBytes;
#endif
    std::free(pBlock);
}
