// The storage behind ini/IniDocument.h: how names compare a word at a time, and the flat, stable
// storage that keeps sections and entries in sorted order. Nothing here is part of the document's
// promises; only the document, its reader and its writer reach in.
#pragma once

#include "memory/LargeBlock.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

class IniDocument;
class IniSection;
class IniLineReader;

namespace ini_detail
{
// A-Z to a-z; every other byte as it is.
constexpr unsigned char FoldCase(unsigned char c) noexcept
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

// NoCaseLess::Compare.
inline int CompareFolded(std::string_view a, std::string_view b) noexcept
{
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    std::size_t i = 0;
    // Keys share long beginnings ("123456_name", "123457_name"): equal bytes are passed
    // eight at a time, up to the first that differs or is zero.
    if constexpr (std::endian::native == std::endian::little)
    {
        constexpr std::uint64_t ONES = 0x0101010101010101;
        constexpr std::uint64_t HIGH_BITS = 0x8080808080808080;
        while (n - i >= sizeof(std::uint64_t))
        {
            std::uint64_t wa = 0, wb = 0;
            std::memcpy(&wa, a.data() + i, sizeof wa);
            std::memcpy(&wb, b.data() + i, sizeof wb);
            const std::uint64_t stops = (wa ^ wb) | ((wa - ONES) & ~wa & HIGH_BITS);
            if (stops != 0)
            {
                i += static_cast<std::size_t>(std::countr_zero(stops) / 8);
                break;
            }
            i += sizeof(std::uint64_t);
        }
    }
    for (; i < n; ++i)
    {
        const unsigned char ca = FoldCase(static_cast<unsigned char>(a[i]));
        const unsigned char cb = FoldCase(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == 0)
            return 0;
    }
    if (a.size() < b.size())
        return b[n] != '\0' ? -1 : 0;
    if (a.size() > b.size())
        return a[n] != '\0' ? 1 : 0;
    return 0;
}
} // namespace ini_detail

// Objects that never move once made: chunks of doubling size, none allocated before the first.
template <typename T> class StableVector
{
public:
    StableVector() = default;
    ~StableVector() { Clear(); }
    StableVector(const StableVector&) = delete;
    StableVector& operator=(const StableVector&) = delete;
    StableVector(StableVector&& other) noexcept { Swap(other); }
    StableVector& operator=(StableVector&& other) noexcept
    {
        Clear();
        Swap(other);
        return *this;
    }

    std::size_t Size() const { return m_nSize; }
    T& operator[](std::size_t i) const
    {
        const std::size_t nChunk = ChunkOf(i);
        return m_Chunks[nChunk][i - ChunkStart(nChunk)];
    }
    template <typename... Args> T& EmplaceBack(Args&&... args)
    {
        const std::size_t nChunk = ChunkOf(m_nSize);
        if (nChunk == m_Chunks.size())
            m_Chunks.push_back(
                static_cast<T*>(AllocateLargeBlock(ChunkCapacity(nChunk) * sizeof(T))));
        T* pSlot = m_Chunks[nChunk] + (m_nSize - ChunkStart(nChunk));
        ::new (static_cast<void*>(pSlot)) T(std::forward<Args>(args)...);
        ++m_nSize;
        return *pSlot;
    }
    // Destroys the objects from nSize on; their chunks stay for later ones.
    void Truncate(std::size_t nSize)
    {
        while (m_nSize > nSize)
            (*this)[--m_nSize].~T();
    }
    void Clear()
    {
        Truncate(0);
        for (std::size_t c = 0; c < m_Chunks.size(); ++c)
            FreeLargeBlock(m_Chunks[c], ChunkCapacity(c) * sizeof(T));
        m_Chunks.clear();
    }
    void Swap(StableVector& other) noexcept
    {
        m_Chunks.swap(other.m_Chunks);
        std::swap(m_nSize, other.m_nSize);
    }

private:
    static constexpr std::size_t FIRST_CHUNK = 16;
    static std::size_t ChunkCapacity(std::size_t nChunk) { return FIRST_CHUNK << nChunk; }
    static std::size_t ChunkStart(std::size_t nChunk) { return FIRST_CHUNK * ((1u << nChunk) - 1); }
    static std::size_t ChunkOf(std::size_t i)
    {
        return static_cast<std::size_t>(std::bit_width(i / FIRST_CHUNK + 1)) - 1;
    }

    std::vector<T*> m_Chunks;
    std::size_t m_nSize = 0;
};

// What iterating a section or a document yields: the stored name and the object.
template <typename T> struct IniItem
{
    struct Pointer
    {
        T* p;
        T* get() const { return p; }
        T* operator->() const { return p; }
        T& operator*() const { return *p; }
    };
    std::string_view first;
    Pointer second;
};

// Named objects in ascending Less order, no two equal: a sorted run in flat storage, and,
// only once something is added out of order after the run was made, a tree for the late ones.
template <typename T, typename Less> class IniStore
{
public:
    class Iterator
    {
    public:
        using value_type = IniItem<T>;
        using difference_type = std::ptrdiff_t;
        using reference = IniItem<T>;
        using pointer = const IniItem<T>*;
        using iterator_category = std::input_iterator_tag;

        Iterator() = default;
        IniItem<T> operator*() const { return m_Item; }
        const IniItem<T>* operator->() const { return &m_Item; }
        Iterator& operator++()
        {
            if (m_bFromLate)
                ++m_itLate;
            else
                ++m_nSorted;
            TakeSmallerHead();
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator old = *this;
            ++*this;
            return old;
        }
        bool operator==(const Iterator& other) const
        {
            return m_nSorted == other.m_nSorted && m_itLate == other.m_itLate;
        }

    private:
        friend class IniStore;
        using LateIterator = typename std::map<std::string_view, T*, Less>::const_iterator;
        Iterator(const IniStore* pStore, std::size_t nSorted, LateIterator itLate)
            : m_pStore(pStore), m_nSorted(nSorted), m_itLate(itLate)
        {
            TakeSmallerHead();
        }
        // The next item is the smaller of the two heads; names are never equal across them.
        void TakeSmallerHead()
        {
            const bool bSortedLeft = m_nSorted < m_pStore->m_Sorted.Size();
            const bool bLateLeft = m_itLate != m_pStore->m_Late.end();
            if (!bSortedLeft && !bLateLeft)
                return;
            T* pSorted = bSortedLeft ? &m_pStore->m_Sorted[m_nSorted] : nullptr;
            m_bFromLate =
                !bSortedLeft || (bLateLeft && Less()(m_itLate->first, pSorted->GetNameRef()));
            T* pObject = m_bFromLate ? m_itLate->second : pSorted;
            m_Item = {pObject->GetNameRef(), {pObject}};
        }

        const IniStore* m_pStore = nullptr;
        std::size_t m_nSorted = 0;
        LateIterator m_itLate;
        bool m_bFromLate = false;
        IniItem<T> m_Item{};
    };
    using const_iterator = Iterator;
    using iterator = Iterator;
    using value_type = IniItem<T>;

    Iterator begin() const { return Iterator(this, 0, m_Late.begin()); }
    Iterator end() const { return Iterator(this, m_Sorted.Size(), m_Late.end()); }
    std::size_t size() const { return m_Sorted.Size() + m_Late.size(); }
    bool empty() const { return size() == 0; }

private:
    friend class IniDocument;
    friend class IniSection;
    friend class IniLineReader;

    T* Find(std::string_view name) const
    {
        const Less less;
        std::size_t nLow = 0, nHigh = m_Sorted.Size();
        while (nLow < nHigh)
        {
            const std::size_t nMiddle = nLow + (nHigh - nLow) / 2;
            if (less(m_Sorted[nMiddle].GetNameRef(), name))
                nLow = nMiddle + 1;
            else
                nHigh = nMiddle;
        }
        if (nLow < m_Sorted.Size() && !less(name, m_Sorted[nLow].GetNameRef()))
            return &m_Sorted[nLow];
        if (m_Late.empty())
            return nullptr;
        const auto it = m_Late.find(name);
        return it == m_Late.end() ? nullptr : it->second;
    }

    // make(name) constructs the new object in place from a stored copy of name. Names added in
    // ascending order, as the writer adds them, are appended after one comparison.
    template <typename Make> T* FindOrAdd(std::string_view name, Make make)
    {
        const Less less;
        const std::size_t nSorted = m_Sorted.Size();
        if (m_Late.empty() && (nSorted == 0 || less(m_Sorted[nSorted - 1].GetNameRef(), name)))
            return &make(m_Sorted, name);
        if (T* pFound = Find(name))
            return pFound;
        T* pObject = &make(m_LateStorage, name);
        m_Late.emplace(pObject->GetNameRef(), pObject);
        return pObject;
    }

    void Clear()
    {
        m_Late.clear();
        m_LateStorage.Clear();
        m_Sorted.Clear();
    }
    void Swap(IniStore& other) noexcept
    {
        m_Sorted.Swap(other.m_Sorted);
        m_LateStorage.Swap(other.m_LateStorage);
        m_Late.swap(other.m_Late);
    }

    StableVector<T> m_Sorted;
    StableVector<T> m_LateStorage;
    std::map<std::string_view, T*, Less> m_Late;
};
