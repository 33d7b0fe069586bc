// An INI document in memory: named sections holding named entries, all plain bytes. Names match
// without regard to ASCII letter case and to surrounding blanks and tabs; the first spelling of a
// name is the one kept and written. Sections and entries are iterated in NoCaseLess order, which
// is also the order the writer uses.
//
// The document owns its sections and a section its entries. A pointer handed out stays valid
// until the document is cleared (Clear, Read, a successful Load) or destroyed.
//
// A read document keeps the text it was read from in one buffer, and names and values are views
// into it; only text given later (new names, SetValue) is copied, into blocks the document owns.
// Sections and entries live in flat storage kept in sorted order: a file's entries are sorted
// once after reading, and names added in order are appended. Freeing a document is a handful of
// frees, whatever its size.
#pragma once

#include "ini/ByteBuffer.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Byte order with A-Z folded to a-z, bytes unsigned. A zero byte ends a string like its real end.
struct NoCaseLess
{
    using is_transparent = void;

    bool operator()(std::string_view a, std::string_view b) const noexcept
    {
        return Compare(a, b) < 0;
    }

    static constexpr unsigned char Fold(unsigned char c) noexcept
    {
        return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
    }

    // Below zero when a orders first, zero when the two are equal, above zero otherwise.
    static int Compare(std::string_view a, std::string_view b) noexcept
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
            const unsigned char ca = Fold(static_cast<unsigned char>(a[i]));
            const unsigned char cb = Fold(static_cast<unsigned char>(b[i]));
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
};

// Removes every character of set from the end of s, then from its start.
std::string TrimChars(std::string s, std::string_view set);

class IniDocument;
class IniSection;
template <typename T> class IniStore;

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

// Named objects in ascending NoCaseLess order, no two equal: a sorted run in flat storage, and,
// only once something is added out of order after the run was made, a tree for the late ones.
template <typename T> class IniStore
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
            Settle();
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
        using LateIterator = typename std::map<std::string_view, T*, NoCaseLess>::const_iterator;
        Iterator(const IniStore* pStore, std::size_t nSorted, LateIterator itLate)
            : m_pStore(pStore), m_nSorted(nSorted), m_itLate(itLate)
        {
            Settle();
        }
        // Takes the smaller of the two heads; names are never equal across them.
        void Settle()
        {
            const bool bSortedLeft = m_nSorted < m_pStore->m_Sorted.Size();
            const bool bLateLeft = m_itLate != m_pStore->m_Late.end();
            if (!bSortedLeft && !bLateLeft)
                return;
            T* pSorted = bSortedLeft ? &m_pStore->m_Sorted[m_nSorted] : nullptr;
            m_bFromLate =
                !bSortedLeft || (bLateLeft && NoCaseLess()(m_itLate->first, pSorted->GetNameRef()));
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
        const NoCaseLess less;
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
        const NoCaseLess less;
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
    std::map<std::string_view, T*, NoCaseLess> m_Late;
};

class IniEntry
{
public:
    IniEntry(const IniEntry&) = delete;
    IniEntry& operator=(const IniEntry&) = delete;

    std::string GetName() const { return std::string(GetNameRef()); }
    std::string GetValue() const { return std::string(GetValueRef()); }
    // Stores the value exactly as given: no trimming, no conversion.
    void SetValue(std::string strValue);

    // Borrowed views for readers that must not copy; valid until the value changes or the
    // document is cleared.
    std::string_view GetNameRef() const { return {m_pName, m_nNameSize}; }
    std::string_view GetValueRef() const { return {m_pValue, m_nValueSize}; }
    IniSection* GetSection() const { return m_pSection; }

private:
    friend class IniSection;
    friend class IniLineReader;
    friend class StableVector<IniEntry>;
    IniEntry(std::string_view name, std::string_view value, IniSection* pSection)
        : m_pSection(pSection)
    {
        SetNameView(name);
        SetValueView(value);
    }
    void SetNameView(std::string_view name)
    {
        m_pName = name.data();
        m_nNameSize = CheckedSize(name);
    }
    void SetValueView(std::string_view value)
    {
        m_pValue = value.data();
        m_nValueSize = CheckedSize(value);
    }
    static std::uint32_t CheckedSize(std::string_view text);

    // Two pointers and two 32-bit sizes: a million-key section is 32 bytes a key.
    const char* m_pName = nullptr;
    const char* m_pValue = nullptr;
    std::uint32_t m_nNameSize = 0;
    std::uint32_t m_nValueSize = 0;
    IniSection* m_pSection;
};

class IniSection
{
public:
    using EntryMap = IniStore<IniEntry>;

    IniSection(const IniSection&) = delete;
    IniSection& operator=(const IniSection&) = delete;

    std::string GetName() const { return std::string(m_Name); }
    std::string_view GetNameRef() const { return m_Name; }
    IniDocument* GetDocument() const { return m_pDocument; }

    // Null when no entry matches the key trimmed of blanks and tabs.
    IniEntry* FindEntry(std::string key) const;
    // Never null; an existing entry keeps its stored key and value.
    IniEntry* GetOrAddEntry(std::string key);

    // In ascending NoCaseLess order of the keys.
    const EntryMap& Entries() const { return m_Entries; }
    std::size_t EntryCount() const { return m_Entries.size(); }

private:
    friend class IniDocument;
    friend class IniLineReader;
    friend class StableVector<IniSection>;
    IniSection(std::string_view name, IniDocument* pDocument) : m_pDocument(pDocument), m_Name(name)
    {
    }
    // key is already trimmed.
    IniEntry* FindOrAddTrimmedEntry(std::string_view key);
    // Sorts the entries a reader appended in file order; of equal keys the first spelling and
    // the last value are kept.
    void SortReadEntries();
    // Stable, by key.
    static void SortInPlace(StableVector<IniEntry>& entries);

    IniDocument* m_pDocument;
    std::string_view m_Name;
    EntryMap m_Entries;
};

// Which sections a reader wants, by their trimmed name.
using IniSectionFilter = bool (*)(std::string_view name);

class IniDocument
{
public:
    using SectionMap = IniStore<IniSection>;

    IniDocument() = default;
    ~IniDocument() { Clear(); }
    // Sections point back at their document, so a document stays where it was made.
    IniDocument(const IniDocument&) = delete;
    IniDocument& operator=(const IniDocument&) = delete;

    // Reads the whole file into the document's buffer and reads it as Read does. False when the
    // file cannot be opened or read to its end, or is longer than MAX_LINK_FILE_BYTES; the
    // document is then left exactly as it was and *pCause (when given) says why in the system's
    // words. With wanted, a section it does not want is skipped as it is read and never stored,
    // so that what a reader ignores costs no memory.
    bool Load(const std::string& path, std::string* pCause = nullptr,
              IniSectionFilter wanted = nullptr);
    // Replaces the file with Write's text in one step: the text goes to a temporary file beside
    // it that is synced and renamed over the target. False on any error, with the old file
    // untouched and *pCause (when given) saying why; a folder, a non-regular file or a file
    // without write permission is refused. A replaced file keeps its permission bits, and a
    // symbolic link is written through.
    bool Save(const std::string& path, std::string* pCause = nullptr) const;

    // Clears the document, then reads INI text. A UTF-8 byte-order mark at the very start is
    // skipped. Lines the syntax does not accept are skipped; nothing is an error.
    void Read(std::string_view bytes);
    // The document as INI text: sorted, every line ended by CR LF, nothing else.
    std::string Write() const;

    void Clear();
    // Null when no section matches the name trimmed of blanks and tabs.
    IniSection* FindSection(std::string name) const;
    // Never null; an existing section keeps its stored name and entries.
    IniSection* GetOrAddSection(std::string name);

    // Destroys every entry of the section, which stays, empty, so that a reader done with a large
    // section gives its memory back before building from the rest. Pointers to those entries go
    // with them.
    void ClearEntries(IniSection* pSection);

    // In ascending NoCaseLess order of the names.
    const SectionMap& Sections() const { return m_Sections; }
    std::size_t SectionCount() const { return m_Sections.size(); }

private:
    friend class IniEntry;
    friend class IniSection;
    friend class IniLineReader;
    // name is already trimmed.
    IniSection* FindOrAddTrimmedSection(std::string_view name);
    // Takes bytes as the text of the cleared document and reads it.
    void ReadBuffer(ByteBuffer bytes, IniSectionFilter wanted = nullptr);
    // Load into a document that is empty.
    bool LoadAsItArrives(const std::string& path, std::string* pCause, IniSectionFilter wanted);
    // The length of Write's text.
    std::size_t TextSize() const;
    // Text is a std::string or a ByteBuffer; nSize is TextSize().
    template <typename Text> void WriteTo(Text& text, std::size_t nSize) const;
    // A copy of text that lives as long as the document's content.
    std::string_view CopyText(std::string_view text);

    SectionMap m_Sections;
    // The text read; views into it survive a move of the buffer.
    ByteBuffer m_Bytes;
    std::vector<ByteBuffer> m_Kept;
    std::size_t m_nKeptFree = 0;
    char* m_pKeptNext = nullptr;
};
