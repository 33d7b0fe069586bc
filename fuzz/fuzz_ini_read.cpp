// The INI reader on arbitrary bytes: it must accept anything without a fault, and what it keeps
// must obey the document's own rules.
#include "ini/IniDocument.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace
{
bool IsBlankAtEdge(std::string_view s)
{
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    return !s.empty() && (blank(s.front()) || blank(s.back()));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    IniDocument document;
    document.Read(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const auto& [sectionKey, pSection] : document.Sections())
    {
        if (IsBlankAtEdge(pSection->GetNameRef()) ||
            document.FindSection(pSection->GetName()) != pSection.get())
            std::abort();
        for (const auto& [entryKey, pEntry] : pSection->Entries())
        {
            // A key is never empty and never starts a line with "=".
            if (pEntry->GetNameRef().empty() || IsBlankAtEdge(pEntry->GetNameRef()) ||
                pSection->FindEntry(pEntry->GetName()) != pEntry.get())
                std::abort();
        }
    }
    return 0;
}
