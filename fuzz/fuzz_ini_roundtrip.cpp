// Any document the reader accepts, written by the writer and read again, holds the same sections,
// keys and values. The writer's known losses (an empty key, a key with "=", a key starting with
// "[" whose value ends with "]", trailing blanks of a value, line feeds inside text) cannot come
// out of the reader, so nothing may be lost here.
#include "ini/IniDocument.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace
{
bool SameDocument(const IniDocument& a, const IniDocument& b)
{
    if (a.SectionCount() != b.SectionCount())
        return false;
    auto itB = b.Sections().begin();
    for (const auto& [nameA, pSectionA] : a.Sections())
    {
        const IniSection& sectionB = *(itB++)->second;
        if (pSectionA->GetNameRef() != sectionB.GetNameRef() ||
            pSectionA->EntryCount() != sectionB.EntryCount())
            return false;
        auto itEntryB = sectionB.Entries().begin();
        for (const auto& [keyA, pEntryA] : pSectionA->Entries())
        {
            const IniEntry& entryB = *(itEntryB++)->second;
            if (pEntryA->GetNameRef() != entryB.GetNameRef() ||
                pEntryA->GetValueRef() != entryB.GetValueRef())
                return false;
        }
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    IniDocument first;
    first.Read(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string text = first.Write();

    IniDocument second;
    second.Read(text);
    if (!SameDocument(first, second))
        std::abort();
    // Written again, the text is the same to the byte.
    if (second.Write() != text)
        std::abort();
    return 0;
}
