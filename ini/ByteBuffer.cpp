/*
 * Grows one contiguous block of bytes, taken from mmap on Linux when large and from malloc
 * otherwise. Append calls Reserve when room runs out, and Reserve moves the bytes to a new block.
 * A block must be freed with the size it was allocated with, since that size picks munmap or free.
 */
#include "ini/ByteBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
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
    // malloc(0) may return null, which would pass for a failure.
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

void ByteBuffer::Reserve(std::size_t nCapacity)
{
    if (nCapacity <= m_nCapacity)
        return;
    // Allocated before the old block is freed, so bad_alloc leaves the buffer as it was.
    char* pData = static_cast<char*>(AllocateLargeBlock(nCapacity));
    if (m_nSize > 0)
        std::memcpy(pData, m_pData, m_nSize);
    FreeLargeBlock(m_pData, m_nCapacity);
    m_pData = pData;
    m_nCapacity = nCapacity;
}

void ByteBuffer::Append(std::string_view text)
{
    // Doubling keeps repeated appends cheap: with 90 of 100 bytes used, adding 20 reserves 200,
    // adding 200 reserves 290.
    if (text.size() > m_nCapacity - m_nSize)
        Reserve(std::max(m_nSize + text.size(), m_nCapacity * 2));
    if (!text.empty())
        std::memcpy(m_pData + m_nSize, text.data(), text.size());
    m_nSize += text.size();
}

void ByteBuffer::Free() noexcept
{
    FreeLargeBlock(m_pData, m_nCapacity);
    m_pData = nullptr;
    m_nSize = 0;
    m_nCapacity = 0;
}
