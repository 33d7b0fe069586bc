// An INI document in memory: named sections holding named entries, all plain bytes. Names match
// without regard to ASCII letter case and to surrounding blanks and tabs; the first spelling of a
// name is the one kept and written. Sections and entries are iterated in NoCaseLess order, which
// is also the order the writer uses.
//
// The document owns its sections and a section its entries. A pointer handed out stays valid
// until the document is cleared (Clear, Read, a successful Load) or destroyed.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

// Byte order with A-Z folded to a-z, bytes unsigned. A zero byte ends a string like its real end.
struct NoCaseLess
{
    using is_transparent = void;

    bool operator()(std::string_view a, std::string_view b) const noexcept
    {
        const std::size_t n = a.size() < b.size() ? a.size() : b.size();
        for (std::size_t i = 0; i < n; ++i)
        {
            const unsigned char ca = Fold(static_cast<unsigned char>(a[i]));
            const unsigned char cb = Fold(static_cast<unsigned char>(b[i]));
            if (ca != cb)
                return ca < cb;
            if (ca == 0)
                return false;
        }
        return a.size() < b.size() && b[n] != '\0';
    }

    static constexpr unsigned char Fold(unsigned char c) noexcept
    {
        return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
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

    std::string GetName() const { return m_strName; }
    std::string GetValue() const { return m_strValue; }
    // Stores the value exactly as given: no trimming, no conversion.
    void SetValue(std::string strValue) { m_strValue = std::move(strValue); }

    // Borrowed views for readers that must not copy; valid as long as the entry.
    const std::string& GetNameRef() const { return m_strName; }
    const std::string& GetValueRef() const { return m_strValue; }
    IniSection* GetSection() const { return m_pSection; }

private:
    friend class IniSection;
    friend class IniLineReader;
    IniEntry(std::string strName, IniSection* pSection)
        : m_strName(std::move(strName)), m_pSection(pSection)
    {
    }

    std::string m_strName;
    std::string m_strValue;
    IniSection* m_pSection;
};

class IniSection
{
public:
    // Keys view the stored name of the object they map to, so a name is held once.
    using EntryMap = std::map<std::string_view, std::unique_ptr<IniEntry>, NoCaseLess>;

    IniSection(const IniSection&) = delete;
    IniSection& operator=(const IniSection&) = delete;

    std::string GetName() const { return m_strName; }
    const std::string& GetNameRef() const { return m_strName; }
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
    IniSection(std::string strName, IniDocument* pDocument)
        : m_pDocument(pDocument), m_strName(std::move(strName))
    {
    }
    // key is already trimmed.
    IniEntry* FindOrAddTrimmedEntry(std::string_view key);

    IniDocument* m_pDocument;
    std::string m_strName;
    EntryMap m_Entries;
};

class IniDocument
{
public:
    using SectionMap = std::map<std::string_view, std::unique_ptr<IniSection>, NoCaseLess>;

    IniDocument() = default;
    ~IniDocument() { Clear(); }
    // Sections point back at their document, so a document stays where it was made.
    IniDocument(const IniDocument&) = delete;
    IniDocument& operator=(const IniDocument&) = delete;

    // Reads the file as Read reads bytes. False when the file cannot be opened or read to its
    // end, or is longer than MAX_LINK_FILE_BYTES; the document is then left exactly as it was and
    // *pCause (when given) says why in the system's words.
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

    void Clear() { m_Sections.clear(); }
    // Null when no section matches the name trimmed of blanks and tabs.
    IniSection* FindSection(std::string name) const;
    // Never null; an existing section keeps its stored name and entries.
    IniSection* GetOrAddSection(std::string name);

    // In ascending NoCaseLess order of the names.
    const SectionMap& Sections() const { return m_Sections; }
    std::size_t SectionCount() const { return m_Sections.size(); }

private:
    friend class IniLineReader;
    // name is already trimmed.
    IniSection* FindOrAddTrimmedSection(std::string_view name);

    SectionMap m_Sections;
};
