/*
 * Folds case by binary search over a table of code point runs, with ASCII answered by arithmetic;
 * the UTF-8 appender sends only stretches of non-ASCII bytes through the decoder and that search.
 */
#include "linkfile/CaseFold.h"

#include "linkfile/Utf8.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace
{
// Code points first to last (every other one when nStep is 2) fold to themselves plus nDelta.
struct FoldRun
{
    char32_t first;
    char32_t last;
    std::int32_t nDelta;
    std::int32_t nStep;
};

// Runs must ascend by first and not overlap, as a lookup tests only the last run starting at or
// before cp.
constexpr FoldRun FOLD_RUNS[] = {
#include "linkfile/CaseFoldTable.inc"
};
} // namespace

char32_t FoldCase(char32_t cp)
{
    if (cp < 0x80)
        return cp >= U'A' && cp <= U'Z' ? cp + 0x20 : cp;
    const auto it = std::upper_bound(std::begin(FOLD_RUNS), std::end(FOLD_RUNS), cp,
                                     [](char32_t c, const FoldRun& run) { return c < run.first; });
    if (it == std::begin(FOLD_RUNS))
        return cp;
    const FoldRun& run = *std::prev(it);
    // With first 0x100 and nStep 2, 0x102 folds but 0x101, at odd distance, stays.
    if (cp > run.last || (cp - run.first) % static_cast<char32_t>(run.nStep) != 0)
        return cp;
    return static_cast<char32_t>(static_cast<std::int32_t>(cp) + run.nDelta);
}

void AppendFoldedUtf8(std::string& out, std::string_view bytes)
{
    std::size_t i = 0;
    while (i < bytes.size())
    {
        // ASCII runs, most of most names, skip the decoder.
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80)
        {
            out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20)
                                               : static_cast<char>(c));
            ++i;
            continue;
        }
        // No multi-byte sequence contains an ASCII byte, so stopping at one never splits a
        // character; a sequence cut short there reaches the decoder as ill-formed.
        std::size_t nEnd = i + 1;
        while (nEnd < bytes.size() && static_cast<unsigned char>(bytes[nEnd]) >= 0x80)
            ++nEnd;
        ForEachUtf8CodePoint(bytes.substr(i, nEnd - i),
                             [&out](char32_t cp) { AppendUtf8(out, FoldCase(cp)); });
        i = nEnd;
    }
}
