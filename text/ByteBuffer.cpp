/*
 * Grows a byte buffer by copying it into a larger block.
 */
#include "text/ByteBuffer.h"

#include <algorithm>
#include <cstring>

void ByteBuffer::Reserve(std::size_t nCapacity)
{
    if (nCapacity <= m_nCapacity)
        return;
    char* pData = static_cast<char*>(AllocateLargeBlock(nCapacity));
    if (m_nSize > 0)
        std::memcpy(pData, m_pData, m_nSize);
    // Takes the old capacity, so the members change only afterwards.
    FreeLargeBlock(m_pData, m_nCapacity);
    m_pData = pData;
    m_nCapacity = nCapacity;
}

void ByteBuffer::Append(std::string_view text)
{
    // Size never exceeds capacity, so this cannot wrap; 7 bytes onto 10 of 16 reserve 32.
    if (text.size() > m_nCapacity - m_nSize)
        Reserve(std::max(m_nSize + text.size(), m_nCapacity * 2));
    if (!text.empty())
        std::memcpy(m_pData + m_nSize, text.data(), text.size());
    m_nSize += text.size();
}

void ByteBuffer::Free() noexcept
{
    FreeLargeBlock(m_pData, m_nCapacity);
    // The destructor calls Free again, so no stale pointer may remain.
    m_pData = nullptr;
    m_nSize = 0;
    m_nCapacity = 0;
}
