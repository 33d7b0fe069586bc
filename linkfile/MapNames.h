// The names of a world's maps, name i for map i, as UTF-8 bytes. The text of every name lies side
// by side in one buffer, so that a million names take a few allocations instead of one each.
#pragma once

#include "text/ByteBuffer.h"
#include "memory/LargeBlock.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class MapNames
{
public:
    class const_iterator
    {
    public:
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using reference = std::string_view;
        using pointer = void;
        using iterator_category = std::input_iterator_tag;

        const_iterator() = default;
        const_iterator(const MapNames* pNames, std::size_t nIndex)
            : m_pNames(pNames), m_nIndex(nIndex)
        {
        }
        std::string_view operator*() const { return (*m_pNames)[m_nIndex]; }
        const_iterator& operator++()
        {
            ++m_nIndex;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator old = *this;
            ++m_nIndex;
            return old;
        }
        bool operator==(const const_iterator& other) const = default;

    private:
        const MapNames* m_pNames = nullptr;
        std::size_t m_nIndex = 0;
    };
    using iterator = const_iterator;
    using value_type = std::string_view;

    std::size_t size() const { return m_Names.size(); }
    bool empty() const { return m_Names.empty(); }
    std::string_view operator[](std::size_t i) const
    {
        return {m_Text.Data() + m_Names[i].nStart, m_Names[i].nSize};
    }
    std::string_view back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    // n names, all empty.
    void Resize(std::size_t n) { m_Names.assign(n, Name{}); }
    // Room for nBytes more of text, so that the names that follow take no further allocation.
    void ReserveText(std::size_t nBytes) { m_Text.Reserve(m_Text.Size() + nBytes); }
    void PushBack(std::string_view name)
    {
        m_Names.push_back(Name{});
        Set(size() - 1, name);
    }
    // The old text of the name stays in the buffer, unused, until the names go.
    void Set(std::size_t i, std::string_view name)
    {
        // Names come from a file of at most 1 GiB; only text set again and again in memory
        // could pass what the positions hold.
        if (name.size() > UINT32_MAX - m_Text.Size())
            throw std::length_error("map names longer than 4 GiB in all");
        m_Names[i] = {static_cast<std::uint32_t>(m_Text.Size()),
                      static_cast<std::uint32_t>(name.size())};
        m_Text.Append(name);
    }

    // Every name as SanitizeUtf8 leaves it.
    void ReplaceIllFormedUtf8();

private:
    // Eight bytes a name: a million of them are 8 MB less to hold while a file is read.
    struct Name
    {
        std::uint32_t nStart = 0;
        std::uint32_t nSize = 0;
    };
    ByteBuffer m_Text;
    std::vector<Name, LargeBlockAllocator<Name>> m_Names;
};

inline bool operator==(const MapNames& names, const MapNames& other)
{
    return std::equal(names.begin(), names.end(), other.begin(), other.end());
}

inline bool operator==(const MapNames& names, const std::vector<std::string>& other)
{
    return std::equal(names.begin(), names.end(), other.begin(), other.end());
}
