// What both backends' map lists share: their names, and how keys move their choice. The lists
// keep their names themselves, because a system's own list of strings is no list for a million:
// filling it costs a message and an allocation for each name.
#pragma once

#include "memory/LargeBlock.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The names of one list, as UTF-8 side by side in large blocks, with 16 bytes of table for each:
// a million-map world fills two lists, and a wide string of its own for every name made them
// cost more than the world itself.
class CMapListItems
{
public:
    int GetCount() const { return static_cast<int>(m_items.size()); }
    // Appends a name and returns its index.
    int Add(std::wstring_view strName);
    void Clear();
    void Reserve(int nItems);
    // Indices must name an item.
    std::string_view Utf8(int nIndex) const { return {Item(nIndex).pText, Item(nIndex).nBytes}; }
    // In wide characters, as Text(nIndex).size() but without converting the text.
    int Length(int nIndex) const { return static_cast<int>(Item(nIndex).nLength); }
    std::wstring Text(int nIndex) const;
    // The first item from nStart on, round past the end, whose name begins with strPrefix,
    // letters compared without regard to case; -1 when none does.
    int FindPrefix(std::wstring_view strPrefix, int nStart) const;

private:
    struct Entry
    {
        const char* pText;
        std::uint32_t nBytes;
        std::uint32_t nLength;
    };
    struct TextBlockFree
    {
        size_t nBytes;
        void operator()(char* pBlock) const noexcept { FreeLargeBlock(pBlock, nBytes); }
    };
    const Entry& Item(int nIndex) const { return m_items[static_cast<size_t>(nIndex)]; }
    // Room for nBytes more of text, in the current block or a new one.
    char* TextRoom(size_t nBytes);

    // Both tables in large blocks, whose pages reading the world leaves can be handed on to.
    std::vector<Entry, LargeBlockAllocator<Entry>> m_items;
    std::vector<std::unique_ptr<char[], TextBlockFree>> m_textBlocks;
    char* m_pTextFree = nullptr;
    size_t m_nTextFree = 0;
    std::string m_strConverted; // a name that is not ASCII, on its way into the pool
};

// The keys that move a closed or open drop-down list's choice, by what they do.
enum class MapListKey
{
    Previous, // Up, Left
    Next,     // Down, Right
    PageUp,
    PageDown,
    First, // Home
    Last   // End
};

// The item a key chooses in a list of nCount items of which nCurSel is chosen (-1: none), a page
// being nPageRows rows; -1 when the list is empty. With nothing chosen, Home and End go to the
// first and the last item and the other keys to the first.
int AfxMapListKeyTarget(MapListKey key, int nCurSel, int nCount, int nPageRows);

// Type-ahead: letters typed within a second of each other form one prefix, searched from the
// chosen item on; the same letter again steps on to the next name that starts with it.
class CMapListTypeAhead
{
public:
    static constexpr long long PAUSE_MS = 1000;

    // The item the typed character chooses at the time llNowMs (milliseconds of any steady
    // clock), -1 when no name starts with what was typed.
    int Type(wchar_t ch, long long llNowMs, const CMapListItems& items, int nCurSel);

private:
    std::wstring m_strTyped;
    long long m_llLastTyped = 0;
};
