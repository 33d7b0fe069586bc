#include "platform/MapListItems.h"

#include "linkfile/Utf8.h"
#include "platform/Text.h"

#include <algorithm>
#include <cwctype>
#include <stdexcept>

namespace
{
// Text blocks double from the first size to the last; a longer name gets a block of its own.
constexpr size_t FIRST_TEXT_BLOCK_BYTES = size_t{64} << 10;
constexpr size_t LAST_TEXT_BLOCK_BYTES = 2 * LARGE_BLOCK_BYTES;

char32_t Folded(char32_t c)
{
    if (c < 0x80)
        return c >= U'A' && c <= U'Z' ? c + (U'a' - U'A') : c;
    // Where wide characters are UTF-16 units, the letters beyond them stay as they are.
    if constexpr (sizeof(wint_t) < sizeof(char32_t))
    {
        if (c > 0xFFFF)
            return c;
    }
    return static_cast<char32_t>(std::towlower(static_cast<wint_t>(c)));
}

std::u32string FoldedCodePoints(std::wstring_view text)
{
    std::u32string folded;
    folded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        auto c = static_cast<char32_t>(text[i]);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF)
        {
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(text[i + 1]) - 0xDC00);
            ++i;
        }
        folded.push_back(Folded(c));
    }
    return folded;
}

bool StartsWithFolded(std::string_view utf8, std::u32string_view prefix)
{
    size_t i = 0;
    size_t n = 0;
    for (; n < prefix.size() && i < utf8.size() && static_cast<unsigned char>(utf8[i]) < 0x80;
         ++i, ++n)
    {
        if (Folded(static_cast<unsigned char>(utf8[i])) != prefix[n])
            return false;
    }
    if (n == prefix.size())
        return true;
    // The rest is decoded, as far as the prefix reaches: a character takes at most four bytes.
    bool bMatch = true;
    ForEachUtf8CodePoint(utf8.substr(i, 4 * (prefix.size() - n)),
                         [&](char32_t c)
                         {
                             if (n < prefix.size())
                                 bMatch = bMatch && Folded(c) == prefix[n++];
                         });
    return bMatch && n == prefix.size();
}
} // namespace

char* CMapListItems::TextRoom(size_t nBytes)
{
    if (nBytes > UINT32_MAX)
        throw std::length_error("a list item longer than 4 GiB");
    if (nBytes > m_nTextFree)
    {
        const size_t nDoubled = FIRST_TEXT_BLOCK_BYTES << std::min<size_t>(m_textBlocks.size(), 6);
        const size_t nBlock = std::max(nBytes, std::min(nDoubled, LAST_TEXT_BLOCK_BYTES));
        m_textBlocks.emplace_back(static_cast<char*>(AllocateLargeBlock(nBlock)),
                                  TextBlockFree{nBlock});
        m_pTextFree = m_textBlocks.back().get();
        m_nTextFree = nBlock;
    }
    return m_pTextFree;
}

int CMapListItems::Add(std::wstring_view strName)
{
    // Most names are ASCII: their characters are narrowed into the pool as they are checked.
    // Any other name is converted first, and what the check wrote is overwritten.
    size_t nBytes = strName.size();
    char* pText = TextRoom(nBytes);
    size_t i = 0;
    for (; i < strName.size() && static_cast<std::uint32_t>(strName[i]) < 0x80; ++i)
        pText[i] = static_cast<char>(strName[i]);
    if (i < strName.size())
    {
        AfxWideToUtf8(strName, m_strConverted);
        nBytes = m_strConverted.size();
        pText = TextRoom(nBytes);
        std::copy(m_strConverted.begin(), m_strConverted.end(), pText);
    }
    m_items.push_back(
        {pText, static_cast<std::uint32_t>(nBytes), static_cast<std::uint32_t>(strName.size())});
    m_pTextFree += nBytes;
    m_nTextFree -= nBytes;
    return GetCount() - 1;
}

void CMapListItems::Clear()
{
    m_items.clear();
    m_items.shrink_to_fit();
    m_textBlocks.clear();
    m_pTextFree = nullptr;
    m_nTextFree = 0;
}

void CMapListItems::Reserve(int nItems)
{
    if (nItems > 0)
        m_items.reserve(static_cast<size_t>(nItems));
}

std::wstring CMapListItems::Text(int nIndex) const
{
    return AfxUtf8ToWide(Utf8(nIndex));
}

int CMapListItems::FindPrefix(std::wstring_view strPrefix, int nStart) const
{
    const int nCount = GetCount();
    if (nCount == 0)
        return -1;
    const std::u32string prefix = FoldedCodePoints(strPrefix);
    const int nFirst = std::clamp(nStart, 0, nCount) % nCount;
    for (int i = 0; i < nCount; ++i)
    {
        const int nItem = nFirst + i < nCount ? nFirst + i : nFirst + i - nCount;
        if (Item(nItem).nBytes >= prefix.size() && StartsWithFolded(Utf8(nItem), prefix))
            return nItem;
    }
    return -1;
}

int AfxMapListKeyTarget(MapListKey key, int nCurSel, int nCount, int nPageRows)
{
    if (nCount <= 0)
        return -1;
    int nNew = 0;
    const bool bChosen = nCurSel >= 0;
    switch (key)
    {
    case MapListKey::Previous:
        nNew = bChosen ? nCurSel - 1 : 0;
        break;
    case MapListKey::Next:
        nNew = bChosen ? nCurSel + 1 : 0;
        break;
    case MapListKey::PageUp:
        nNew = bChosen ? nCurSel - std::max(1, nPageRows) : 0;
        break;
    case MapListKey::PageDown:
        nNew = bChosen ? nCurSel + std::max(1, nPageRows) : 0;
        break;
    case MapListKey::First:
        nNew = 0;
        break;
    case MapListKey::Last:
        nNew = nCount - 1;
        break;
    }
    return std::clamp(nNew, 0, nCount - 1);
}

int CMapListTypeAhead::Type(wchar_t ch, long long llNowMs, const CMapListItems& items, int nCurSel)
{
    if (llNowMs - m_llLastTyped > PAUSE_MS)
        m_strTyped.clear();
    m_llLastTyped = llNowMs;
    const bool bRepeat = m_strTyped.size() == 1 && Folded(static_cast<char32_t>(m_strTyped[0])) ==
                                                       Folded(static_cast<char32_t>(ch));
    if (!bRepeat)
        m_strTyped += ch;
    // A first letter looks past the chosen name; more letters may still fit the chosen one.
    const int nStart = m_strTyped.size() == 1 ? nCurSel + 1 : std::max(nCurSel, 0);
    return items.FindPrefix(m_strTyped, nStart);
}
