#include "memory/LargeBlock.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#ifdef __linux__
#include <sanitizer/asan_interface.h>
#include <sys/mman.h>
#include <unistd.h>
#elif defined(_WIN32)
#include <map>
#include <windows.h>
#endif

namespace
{
#if defined(__linux__) || defined(_WIN32)
// Whole units of LARGE_BLOCK_BYTES, the pieces in which the pool below hands pages on. Huge pages
// are not asked for: where the kernel compacts memory to make them on demand, that stalled a
// large read for longer than the page faults it spared.
std::size_t MappedSize(std::size_t nBytes)
{
    return (nBytes + LARGE_BLOCK_BYTES - 1) / LARGE_BLOCK_BYTES * LARGE_BLOCK_BYTES;
}
#endif

#ifdef __linux__
// The pages of freed blocks, moved, not copied, into the blocks asked for next: mremap hands a new
// address the page tables of an old one. While a PagePoolScope lives every used page is kept, so
// that a job builds each structure in the pages of the one before; otherwise a few megabytes are,
// so that a process building world after world does not fault every small table in afresh. Only
// pieces that were in use are kept; the untouched rest of a block would only be faulted in by its
// next owner instead of pages that were. Under AddressSanitizer a kept piece is poisoned while it
// waits at its old address, so that a read of a freed block is reported instead of seeing stale
// bytes; it is unpoisoned before it leaves that address, which a later mapping may take.
class PagePool
{
public:
    void Open()
    {
        const std::lock_guard<std::mutex> lock(m_Mutex);
        ++m_nScopes;
    }
    void Close()
    {
        const std::lock_guard<std::mutex> lock(m_Mutex);
        if (--m_nScopes == 0)
            Trim();
    }
    // False when the block could not be taken; the caller then gives it back itself.
    bool AdoptFreed(void* pBlock, std::size_t nMapped)
    {
        const std::lock_guard<std::mutex> lock(m_Mutex);
        char* const pBytes = static_cast<char*>(pBlock);
        static const std::size_t nSmallPage = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        try
        {
            // Room first: no piece may be listed here and unmapped by the caller as well.
            m_Resident.resize(nMapped / nSmallPage);
            m_Pages.reserve(m_Pages.size() + nMapped / LARGE_BLOCK_BYTES);
        }
        catch (const std::bad_alloc&)
        {
            return false;
        }
        if (::mincore(pBytes, nMapped, m_Resident.data()) != 0)
            m_Resident.assign(m_Resident.size(), 0);
        for (std::size_t nOffset = 0; nOffset < nMapped; nOffset += LARGE_BLOCK_BYTES)
        {
            if ((m_Resident[nOffset / nSmallPage] & 1) != 0)
            {
                m_Pages.push_back(pBytes + nOffset);
                ASAN_POISON_MEMORY_REGION(pBytes + nOffset, LARGE_BLOCK_BYTES);
            }
            else
                ::munmap(pBytes + nOffset, LARGE_BLOCK_BYTES);
        }
        if (m_nScopes == 0)
            Trim();
        return true;
    }
    // Moves kept pieces over the front of a fresh block, the most recently freed first.
    void Fill(void* pBlock, std::size_t nMapped)
    {
        const std::lock_guard<std::mutex> lock(m_Mutex);
        char* const pTarget = static_cast<char*>(pBlock);
        for (std::size_t nFilled = 0; nFilled < nMapped && !m_Pages.empty();
             nFilled += LARGE_BLOCK_BYTES)
        {
            ASAN_UNPOISON_MEMORY_REGION(m_Pages.back(), LARGE_BLOCK_BYTES);
            if (::mremap(m_Pages.back(), LARGE_BLOCK_BYTES, LARGE_BLOCK_BYTES,
                         MREMAP_MAYMOVE | MREMAP_FIXED, pTarget + nFilled) == MAP_FAILED)
            {
                ASAN_POISON_MEMORY_REGION(m_Pages.back(), LARGE_BLOCK_BYTES);
                return; // the rest of the block stays fresh
            }
            m_Pages.pop_back();
        }
    }

private:
    // Enough for the tables of a world of some 100,000 maps; the rest goes back to the system,
    // oldest first, so that an idle process holds little.
    static constexpr std::size_t IDLE_PIECES = (std::size_t{32} << 20) / LARGE_BLOCK_BYTES;

    void Trim()
    {
        if (m_Pages.size() <= IDLE_PIECES)
            return;
        const std::size_t nGone = m_Pages.size() - IDLE_PIECES;
        for (std::size_t i = 0; i < nGone; ++i)
        {
            ASAN_UNPOISON_MEMORY_REGION(m_Pages[i], LARGE_BLOCK_BYTES);
            ::munmap(m_Pages[i], LARGE_BLOCK_BYTES);
        }
        m_Pages.erase(m_Pages.begin(), m_Pages.begin() + static_cast<std::ptrdiff_t>(nGone));
    }

    std::mutex m_Mutex;
    std::vector<char*> m_Pages; // each LARGE_BLOCK_BYTES long
    std::vector<unsigned char> m_Resident;
    int m_nScopes = 0;
};

PagePool& Pool()
{
    static PagePool* const pPool = new PagePool;
    return *pPool;
}
#elif defined(_WIN32)
// Windows has no call that moves pages to another address, so freed blocks are kept whole, their
// pages still committed, and the next request they fit gets one back: a world opened after another
// asks for its tables in the same sizes, and the blocks a read leaves serve the map lists. While a
// PagePoolScope lives every freed block is kept; otherwise the newest up to a bound, so that an
// idle editor holds little beyond its world and the next Open still finds the big tables.
class BlockPool
{
public:
    void Open()
    {
        const std::lock_guard<std::mutex> lock(m_Mutex);
        ++m_nScopes;
    }
    void Close()
    {
        const std::lock_guard<std::mutex> lock(m_Mutex);
        if (--m_nScopes == 0)
            Trim();
    }
    // A kept block of nMapped bytes up to twice that, the smallest there is and the newest of
    // those; null when none fits.
    void* Take(std::size_t nMapped)
    {
        const std::lock_guard<std::mutex> lock(m_Mutex);
        auto best = m_Kept.end();
        for (auto it = m_Kept.begin(); it != m_Kept.end(); ++it)
        {
            if (it->nBytes >= nMapped && it->nBytes / 2 <= nMapped &&
                (best == m_Kept.end() || it->nBytes <= best->nBytes))
                best = it;
        }
        if (best == m_Kept.end())
            return nullptr;
        char* const pBlock = best->pBlock;
        try
        {
            if (best->nBytes != nMapped)
                m_Larger.emplace(pBlock, best->nBytes);
        }
        catch (const std::bad_alloc&)
        {
            return nullptr;
        }
        m_nKeptBytes -= best->nBytes;
        m_Kept.erase(best);
        return pBlock;
    }
    // The size of a block as it was made: more than asked for when it came from Take.
    std::size_t HeldSize(void* pBlock, std::size_t nMapped)
    {
        const std::lock_guard<std::mutex> lock(m_Mutex);
        const auto it = m_Larger.find(static_cast<char*>(pBlock));
        if (it == m_Larger.end())
            return nMapped;
        const std::size_t nHeld = it->second;
        m_Larger.erase(it);
        return nHeld;
    }
    // False when the block could not be kept; the caller then gives it back itself.
    bool Keep(void* pBlock, std::size_t nHeld)
    {
        const std::lock_guard<std::mutex> lock(m_Mutex);
        try
        {
            m_Kept.push_back({static_cast<char*>(pBlock), nHeld});
        }
        catch (const std::bad_alloc&)
        {
            return false;
        }
        m_nKeptBytes += nHeld;
        if (m_nScopes == 0)
            Trim();
        return true;
    }

private:
    // What an idle process keeps. A million-map world's read leaves about 185 MiB; with all of it
    // kept the editor held 445 MiB after opening such a world, with this 336 MiB, without 260 MiB.
    static constexpr std::size_t IDLE_BYTES = std::size_t{128} << 20;

    struct Kept
    {
        char* pBlock;
        std::size_t nBytes;
    };

    // The oldest go first.
    void Trim()
    {
        std::size_t nGone = 0;
        while (m_nKeptBytes > IDLE_BYTES)
        {
            ::VirtualFree(m_Kept[nGone].pBlock, 0, MEM_RELEASE);
            m_nKeptBytes -= m_Kept[nGone].nBytes;
            ++nGone;
        }
        m_Kept.erase(m_Kept.begin(), m_Kept.begin() + static_cast<std::ptrdiff_t>(nGone));
    }

    std::mutex m_Mutex;
    std::vector<Kept> m_Kept; // oldest first
    std::size_t m_nKeptBytes = 0;
    std::map<char*, std::size_t> m_Larger; // blocks in use that are larger than asked for
    int m_nScopes = 0;
};

BlockPool& Pool()
{
    static BlockPool* const pPool = new BlockPool;
    return *pPool;
}
#endif
} // namespace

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
        Pool().Fill(pBlock, nMapped);
        return pBlock;
    }
#elif defined(_WIN32)
    if (nBytes >= LARGE_BLOCK_BYTES)
    {
        const std::size_t nMapped = MappedSize(nBytes);
        if (void* pKept = Pool().Take(nMapped))
            return pKept;
        void* pBlock = ::VirtualAlloc(nullptr, nMapped, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        if (pBlock == nullptr)
            throw std::bad_alloc();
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
        if (!Pool().AdoptFreed(pBlock, nMapped))
            ::munmap(pBlock, nMapped);
        return;
    }
#elif defined(_WIN32)
    if (nBytes >= LARGE_BLOCK_BYTES)
    {
        const std::size_t nHeld = Pool().HeldSize(pBlock, MappedSize(nBytes));
        if (!Pool().Keep(pBlock, nHeld))
            ::VirtualFree(pBlock, 0, MEM_RELEASE);
        return;
    }
#else
    (void)nBytes;
#endif
    std::free(pBlock);
}

#if defined(__linux__) || defined(_WIN32)
PagePoolScope::PagePoolScope()
{
    Pool().Open();
}

PagePoolScope::~PagePoolScope()
{
    Pool().Close();
}
#else
// Elsewhere large blocks come from the heap, which reuses freed memory itself.
PagePoolScope::PagePoolScope() = default;
PagePoolScope::~PagePoolScope() = default;
#endif
