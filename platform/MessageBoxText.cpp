#include "platform/Backend.h"

#include <algorithm>
#include <vector>

namespace
{
// A text that would make a message box taller than this share of the screen goes into a
// scrolling area instead of the box's label.
constexpr int TEXT_AREA_SCREEN_PERCENT = 60;
// The label of a message box wraps at about this many characters.
constexpr int LABEL_WRAP_CHARS = 60;
} // namespace

bool AfxTooTallForMessageBox(const std::wstring& strText, int nLineHeight, int nScreenHeight)
{
    // Counted in lines without laying the text out, which would cost the time it saves.
    long long nLines = 0;
    size_t nStart = 0;
    while (nStart <= strText.size())
    {
        size_t nEnd = strText.find(L'\n', nStart);
        if (nEnd == std::wstring::npos)
            nEnd = strText.size();
        nLines += std::max<long long>(
            1, static_cast<long long>((nEnd - nStart + LABEL_WRAP_CHARS - 1) / LABEL_WRAP_CHARS));
        if (nLines * nLineHeight >
            static_cast<long long>(nScreenHeight) * TEXT_AREA_SCREEN_PERCENT / 100)
            return true;
        nStart = nEnd + 1;
    }
    return false;
}

std::wstring AfxCutIntoLines(const std::wstring& strText, std::vector<int>& softBreaks)
{
    std::wstring strShown;
    strShown.reserve(strText.size() + strText.size() / AFX_TEXT_AREA_LINE_CHARS + 1);
    size_t nLineStart = 0;
    size_t nLastCut = std::wstring::npos; // just after an arrow or a space
    for (size_t i = 0; i < strText.size(); ++i)
    {
        const wchar_t ch = strText[i];
        strShown += ch;
        if (ch == L'\n')
        {
            nLineStart = strShown.size();
            nLastCut = std::wstring::npos;
            continue;
        }
        if (ch == L' ' || (ch == L'>' && i >= 2 && strText.compare(i - 2, 3, L"-->") == 0))
            nLastCut = strShown.size();
        if (strShown.size() - nLineStart < AFX_TEXT_AREA_LINE_CHARS || i + 1 == strText.size())
            continue;
        // A name too long for a line is cut where it reaches twice the length.
        size_t nCut = nLastCut;
        if (nCut == std::wstring::npos || nCut <= nLineStart)
        {
            if (strShown.size() - nLineStart < 2 * AFX_TEXT_AREA_LINE_CHARS)
                continue;
            nCut = strShown.size();
        }
        strShown.insert(nCut, 1, L'\n');
        softBreaks.push_back(static_cast<int>(nCut));
        nLineStart = nCut + 1;
        nLastCut = std::wstring::npos;
    }
    return strShown;
}
