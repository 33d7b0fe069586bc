#include "ini/IniDocument.h"

#include "ini/IniText.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

namespace
{
// Kept text goes into blocks that double up to a size the heap hands out again at once, so a small
// document stays small; past some megabytes of text they are large blocks.
constexpr std::size_t MIN_KEPT_BLOCK = 4096;
constexpr std::size_t MAX_HEAP_KEPT_BLOCK = std::size_t{1} << 20;
constexpr std::size_t HEAP_KEPT_BLOCKS = 9;
constexpr std::size_t LARGE_KEPT_BLOCK = 2 * LARGE_BLOCK_BYTES;
// The first eight bytes of a name in NoCaseLess order, as one number: a zero byte ends the name,
// and a shorter name is padded with zeros, which sort below every byte a name can go on with.
std::uint64_t FoldedPrefix(std::string_view name)
{
    std::uint64_t nPrefix = 0;
    std::size_t i = 0;
    for (; i < 8 && i < name.size() && name[i] != '\0'; ++i)
        nPrefix = (nPrefix << 8) | NoCaseLess::Fold(static_cast<unsigned char>(name[i]));
    return i == 0 ? 0 : nPrefix << (8 * (8 - i));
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

void IniEntry::SetValue(std::string strValue)
{
    SetValueView(m_pSection->GetDocument()->Keep(strValue));
}

std::uint32_t IniEntry::CheckedSize(std::string_view text)
{
    // Files are read up to 1 GiB; only a value set in memory could be longer.
    if (text.size() > UINT32_MAX)
        throw std::length_error("an INI name or value longer than 4 GiB");
    return static_cast<std::uint32_t>(text.size());
}

const IniEntry* IniSection::FindEntry(std::string key) const
{
    return m_Entries.Find(TrimView(key, NAME_BLANKS));
}

IniEntry* IniSection::FindEntry(std::string key)
{
    return m_Entries.Find(TrimView(key, NAME_BLANKS));
}

IniEntry* IniSection::GetOrAddEntry(std::string key)
{
    return FindOrAddTrimmedEntry(TrimView(key, NAME_BLANKS));
}

IniEntry* IniSection::FindOrAddTrimmedEntry(std::string_view key)
{
    return m_Entries.FindOrAdd(
        key,
        [this](StableVector<IniEntry>& storage, std::string_view name) -> IniEntry&
        { return storage.EmplaceBack(m_pDocument->Keep(name), std::string_view(), this); });
}

void IniSection::SortReadEntries()
{
    StableVector<IniEntry>& entries = m_Entries.m_Sorted;
    const std::size_t nCount = entries.Size();
    const NoCaseLess less;
    // Every file the writer made is in strictly ascending order already, and then nothing is
    // left to do.
    bool bInOrder = true, bStrictly = true;
    for (std::size_t i = 1; i < nCount && bInOrder; ++i)
    {
        const int nOrder =
            NoCaseLess::Compare(entries[i - 1].GetNameRef(), entries[i].GetNameRef());
        bInOrder = nOrder <= 0;
        bStrictly = bStrictly && nOrder < 0;
    }
    if (bStrictly)
        return;
    if (!bInOrder)
        SortInPlace(entries);
    // Equal keys are neighbours now, in file order: the first spelling and the last value stay.
    std::size_t nKept = std::min<std::size_t>(nCount, 1);
    for (std::size_t i = 1; i < nCount; ++i)
    {
        IniEntry& last = entries[nKept - 1];
        IniEntry& entry = entries[i];
        if (!less(last.GetNameRef(), entry.GetNameRef()))
            last.SetValueView(entry.GetValueRef());
        else
        {
            IniEntry& kept = entries[nKept++];
            kept.SetNameView(entry.GetNameRef());
            kept.SetValueView(entry.GetValueRef());
        }
    }
    entries.Truncate(nKept);
}

void IniSection::SortInPlace(StableVector<IniEntry>& entries)
{
    // Sorted by the first eight folded bytes of each key, with the whole key compared only when
    // those tie; equal keys keep their file order.
    struct SortKey
    {
        std::uint64_t nPrefix;
        std::uint32_t nEntry;
    };
    const std::size_t nCount = entries.Size();
    const NoCaseLess less;
    std::vector<SortKey, LargeBlockAllocator<SortKey>> order(nCount);
    for (std::size_t i = 0; i < nCount; ++i)
        order[i] = {FoldedPrefix(entries[i].GetNameRef()), static_cast<std::uint32_t>(i)};
    std::sort(order.begin(), order.end(),
              [&entries, &less](const SortKey& a, const SortKey& b)
              {
                  if (a.nPrefix != b.nPrefix)
                      return a.nPrefix < b.nPrefix;
                  const std::string_view nameA = entries[a.nEntry].GetNameRef();
                  const std::string_view nameB = entries[b.nEntry].GetNameRef();
                  if (less(nameA, nameB))
                      return true;
                  if (less(nameB, nameA))
                      return false;
                  return a.nEntry < b.nEntry;
              });
    // Entries move along the cycles of the order, so no second table of entries is needed.
    constexpr std::uint32_t PLACED = UINT32_MAX;
    for (std::size_t i = 0; i < nCount; ++i)
    {
        if (order[i].nEntry == PLACED)
            continue;
        const std::string_view name = entries[i].GetNameRef();
        const std::string_view value = entries[i].GetValueRef();
        std::size_t j = i;
        while (true)
        {
            const std::size_t nSource = std::exchange(order[j].nEntry, PLACED);
            if (nSource == i)
            {
                entries[j].SetNameView(name);
                entries[j].SetValueView(value);
                break;
            }
            entries[j].SetNameView(entries[nSource].GetNameRef());
            entries[j].SetValueView(entries[nSource].GetValueRef());
            j = nSource;
        }
    }
}

void IniDocument::Clear()
{
    m_Sections.Clear();
    m_Bytes.Free();
    m_Kept.clear();
    m_nKeptFree = 0;
    m_pKeptNext = nullptr;
}

void IniDocument::ClearEntries(IniSection* pSection)
{
    pSection->m_Entries.Clear();
}

std::string_view IniDocument::Keep(std::string_view text)
{
    if (text.empty())
        return {};
    if (text.size() > m_nKeptFree)
    {
        std::size_t nBlock = LARGE_KEPT_BLOCK;
        if (m_Kept.size() < HEAP_KEPT_BLOCKS)
            nBlock = std::min(MAX_HEAP_KEPT_BLOCK,
                              MIN_KEPT_BLOCK << std::min<std::size_t>(m_Kept.size(), 8));
        nBlock = std::max(nBlock, text.size());
        m_Kept.emplace_back().Reserve(nBlock);
        m_pKeptNext = m_Kept.back().Data();
        m_nKeptFree = nBlock;
    }
    char* pCopy = m_pKeptNext;
    std::memcpy(pCopy, text.data(), text.size());
    m_pKeptNext += text.size();
    m_nKeptFree -= text.size();
    return {pCopy, text.size()};
}

const IniSection* IniDocument::FindSection(std::string name) const
{
    return m_Sections.Find(TrimView(name, NAME_BLANKS));
}

IniSection* IniDocument::FindSection(std::string name)
{
    return m_Sections.Find(TrimView(name, NAME_BLANKS));
}

IniSection* IniDocument::GetOrAddSection(std::string name)
{
    return FindOrAddTrimmedSection(TrimView(name, NAME_BLANKS));
}

IniSection* IniDocument::FindOrAddTrimmedSection(std::string_view name)
{
    return m_Sections.FindOrAdd(
        name,
        [this](StableVector<IniSection>& storage, std::string_view trimmed) -> IniSection&
        { return storage.EmplaceBack(Keep(trimmed), this); });
}
