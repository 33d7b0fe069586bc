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
#include "ini/detail/IniStore.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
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
        return ini_detail::FoldCase(c);
    }

    // Below zero when a orders first, zero when the two are equal, above zero otherwise.
    static int Compare(std::string_view a, std::string_view b) noexcept
    {
        return ini_detail::CompareFolded(a, b);
    }
};

// Removes every character of set from the end of s, then from its start.
std::string TrimChars(std::string s, std::string_view set);

class IniDocument;
class IniSection;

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
    using EntryMap = IniStore<IniEntry, NoCaseLess>;

    IniSection(const IniSection&) = delete;
    IniSection& operator=(const IniSection&) = delete;

    std::string GetName() const { return std::string(m_Name); }
    std::string_view GetNameRef() const { return m_Name; }
    IniDocument* GetDocument() const { return m_pDocument; }

    // Null when no entry matches the key trimmed of blanks and tabs.
    const IniEntry* FindEntry(std::string key) const;
    IniEntry* FindEntry(std::string key);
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

class IniDocument
{
public:
    using SectionMap = IniStore<IniSection, NoCaseLess>;

    IniDocument() = default;
    ~IniDocument() { Clear(); }
    // Sections point back at their document, so a document stays where it was made.
    IniDocument(const IniDocument&) = delete;
    IniDocument& operator=(const IniDocument&) = delete;

    // Reads the whole file into the document's buffer and reads it as Read does. False when the
    // file cannot be opened or read to its end, or is longer than MAX_LINK_FILE_BYTES; the
    // document is then left exactly as it was and *pCause (when given) says why in the system's
    // words.
    bool Load(const std::string& path, std::string* pCause = nullptr);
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
    const IniSection* FindSection(std::string name) const;
    IniSection* FindSection(std::string name);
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
    void ReadBuffer(ByteBuffer bytes);
    // Load into a document that is empty.
    bool LoadAsItArrives(const std::string& path, std::string* pCause);
    // The length of Write's text.
    std::size_t TextSize() const;
    // Text is a std::string or a ByteBuffer; nSize is TextSize().
    template <typename Text> void WriteTo(Text& text, std::size_t nSize) const;
    // A copy of text that lives as long as the document's content.
    std::string_view Keep(std::string_view text);

    SectionMap m_Sections;
    // The text read; views into it survive a move of the buffer.
    ByteBuffer m_Bytes;
    std::vector<ByteBuffer> m_Kept;
    std::size_t m_nKeptFree = 0;
    char* m_pKeptNext = nullptr;
};
