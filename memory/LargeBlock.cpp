#include "memory/LargeBlock.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

void* AllocateLargeBlock(std::size_t nBytes)
{
#ifdef __linux__
    if (nBytes >= LARGE_BLOCK_BYTES)
    {
        void* pBlock =
            ::mmap(nullptr, nBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pBlock == MAP_FAILED)
            throw std::bad_alloc();
        // Only advice: without huge pages the block works the same, more slowly.
        ::madvise(pBlock, nBytes, MADV_HUGEPAGE);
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
        ::munmap(pBlock, nBytes);
        return;
    }
#else
    (void)nBytes;
#endif
    std::free(pBlock);
}
