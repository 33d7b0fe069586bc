#include "linkfile/MapNames.h"

#include "text/Utf8.h"

void MapNames::ReplaceIllFormedUtf8()
{
    // Names nearly always are well formed already, which one pass over all their text shows: in
    // well-formed text a name that starts and ends where characters do is made of whole ones.
    const std::string_view text = m_Text.View();
    auto isContinuation = [text](std::size_t nAt)
    { return nAt < text.size() && (static_cast<unsigned char>(text[nAt]) & 0xC0) == 0x80; };
    if (IsWellFormedUtf8(text) &&
        std::none_of(m_Names.begin(), m_Names.end(),
                     [&](const Name& name) {
                         return isContinuation(name.nStart) ||
                                isContinuation(std::size_t{name.nStart} + name.nSize);
                     }))
        return;
    for (std::size_t i = 0; i < size(); ++i)
    {
        if (!IsWellFormedUtf8((*this)[i]))
            Set(i, SanitizeUtf8((*this)[i]));
    }
}
