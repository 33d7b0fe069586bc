// A whole file's bytes, or text written for one, in memory taken as a large block.
#pragma once

#include "memory/LargeBlock.h"

#include <cstddef>
#include <string_view>
#include <utility>

// Bytes that grow at the end; no copy of the buffer is ever implicit.
class ByteBuffer
{
public:
    ByteBuffer() = default;
    ~ByteBuffer() { Free(); }
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;
    ByteBuffer(ByteBuffer&& other) noexcept { Swap(other); }
    ByteBuffer& operator=(ByteBuffer&& other) noexcept
    {
        ByteBuffer old(std::move(*this)); // an emptied buffer holds nothing
        Swap(other);
        return *this;
    }

    char* Data() { return m_pData; }
    const char* Data() const { return m_pData; }
    std::size_t Size() const { return m_nSize; }
    std::string_view View() const { return {m_pData, m_nSize}; }

    // Bytes past the old size are left as they are for the caller to fill.
    void ResizeForOverwrite(std::size_t nSize)
    {
        Reserve(nSize);
        m_nSize = nSize;
    }
    void Reserve(std::size_t nCapacity);
    void Append(std::string_view text);
    // Empties the buffer and gives its memory back.
    void Free() noexcept;
    void Swap(ByteBuffer& other) noexcept
    {
        std::swap(m_pData, other.m_pData);
        std::swap(m_nSize, other.m_nSize);
        std::swap(m_nCapacity, other.m_nCapacity);
    }

private:
    char* m_pData = nullptr;
    std::size_t m_nSize = 0;
    std::size_t m_nCapacity = 0;
};
