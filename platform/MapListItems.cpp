#include "platform/MapListItems.h"

#include "platform/Text.h"

#include <algorithm>
#include <stdexcept>

namespace
{
// Text blocks double from the first size to the last; a longer name gets a block of its own.
// The first is small, as most worlds are (the sample's 43 names take 512 bytes).
constexpr size_t FIRST_TEXT_BLOCK_BYTES = size_t{64} << 10;
// The last is a whole number of large blocks, which take the pages reading the world left; a
// million names ("Map 0" to "Map 999999", 9.9 MB) take the 7 doubling blocks and one more.
constexpr size_t LAST_TEXT_BLOCK_BYTES = 2 * LARGE_BLOCK_BYTES;

// The first nLength wide characters of a name into strHead; strRest takes the part that is not
// ASCII on its way. Both keep their room, so a search through a million names allocates nothing.
void HeadOf(std::string_view utf8, size_t nLength, std::wstring& strHead, std::wstring& strRest)
{
    strHead.clear();
    size_t i = 0;
    for (;
         i < utf8.size() && strHead.size() < nLength && static_cast<unsigned char>(utf8[i]) < 0x80;
         ++i)
        strHead += static_cast<wchar_t>(utf8[i]);
    if (strHead.size() == nLength || i == utf8.size())
        return;
    // The rest decoded, as far as the head reaches: a character takes at most four bytes.
    AfxUtf8ToWide(utf8.substr(i, 4 * (nLength - strHead.size())), strRest);
    strHead.append(strRest, 0, nLength - strHead.size());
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
    const int nFirst = std::clamp(nStart, 0, nCount) % nCount;
    std::wstring strHead;
    std::wstring strRest;
    for (int i = 0; i < nCount; ++i)
    {
        const int nItem = nFirst + i < nCount ? nFirst + i : nFirst + i - nCount;
        if (Item(nItem).nLength < strPrefix.size())
            continue;
        HeadOf(Utf8(nItem), strPrefix.size(), strHead, strRest);
        if (AfxStartsWithNoCase(strHead, strPrefix))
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
    const bool bRepeat =
        m_strTyped.size() == 1 && AfxStartsWithNoCase(m_strTyped, std::wstring_view(&ch, 1));
    if (!bRepeat)
        m_strTyped += ch;
    // A first letter looks past the chosen name; more letters may still fit the chosen one.
    const int nStart = m_strTyped.size() == 1 ? nCurSel + 1 : std::max(nCurSel, 0);
    return items.FindPrefix(m_strTyped, nStart);
}
