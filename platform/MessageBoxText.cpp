#include "platform/Backend.h"

#include <algorithm>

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
