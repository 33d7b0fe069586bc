#include "ini/IniDocument.h"

#include "ini/IniText.h"

#include <iterator>

namespace
{
// Find-or-add on a map whose keys view the stored names. Files written by the writer arrive in
// name order, so a name that sorts after the last key is appended without a search.
template <typename Map, typename Make>
typename Map::mapped_type::element_type* FindOrAdd(Map& map, std::string_view name, Make make)
{
    const NoCaseLess less;
    auto hint = map.end();
    if (!map.empty() && !less(std::prev(map.end())->first, name))
    {
        hint = map.lower_bound(name);
        if (hint != map.end() && !less(name, hint->first))
            return hint->second.get();
    }
    auto pObject = make(name);
    const std::string_view key = pObject->GetNameRef();
    return map.emplace_hint(hint, key, std::move(pObject))->second.get();
}

template <typename Map>
typename Map::mapped_type::element_type* Find(const Map& map, std::string_view name)
{
    auto it = map.find(name);
    return it == map.end() ? nullptr : it->second.get();
}
} // namespace

std::string TrimChars(std::string s, std::string_view set)
{
    const std::string_view trimmed = TrimView(s, set);
    if (trimmed.size() == s.size())
        return s;
    const auto nStart = static_cast<std::size_t>(trimmed.data() - s.data());
    s.erase(nStart + trimmed.size());
    s.erase(0, nStart);
    return s;
}

IniEntry* IniSection::FindEntry(std::string key) const
{
    return Find(m_Entries, TrimView(key, NAME_BLANKS));
}

IniEntry* IniSection::GetOrAddEntry(std::string key)
{
    return FindOrAddTrimmedEntry(TrimView(key, NAME_BLANKS));
}

IniEntry* IniSection::FindOrAddTrimmedEntry(std::string_view key)
{
    return FindOrAdd(m_Entries, key,
                     [this](std::string_view name)
                     { return std::unique_ptr<IniEntry>(new IniEntry(std::string(name), this)); });
}

IniSection* IniDocument::FindSection(std::string name) const
{
    return Find(m_Sections, TrimView(name, NAME_BLANKS));
}

IniSection* IniDocument::GetOrAddSection(std::string name)
{
    return FindOrAddTrimmedSection(TrimView(name, NAME_BLANKS));
}

IniSection* IniDocument::FindOrAddTrimmedSection(std::string_view name)
{
    return FindOrAdd(
        m_Sections, name,
        [this](std::string_view trimmed)
        { return std::unique_ptr<IniSection>(new IniSection(std::string(trimmed), this)); });
}
