// The search for one byte that the readers make for every line. The C library's memchr is a loop
// over single bytes in some Windows runtimes (Wine's among them), where it cost a million-map Open
// a tenth of its time; sixteen bytes at a time is as fast as the best of them on lines this short.
#pragma once

#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The first c in [p, pEnd), or pEnd when there is none.
inline const char* FindByte(const char* p, const char* pEnd, char c) noexcept
{
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(c);
    for (; pEnd - p >= 16; p += 16)
    {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int nHits = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted));
        if (nHits != 0)
            return p + __builtin_ctz(static_cast<unsigned>(nHits));
    }
    for (; p < pEnd; ++p)
    {
        if (*p == c)
            return p;
    }
    return pEnd;
#else
    const void* pFound = std::memchr(p, c, static_cast<std::size_t>(pEnd - p));
    return pFound != nullptr ? static_cast<const char*>(pFound) : pEnd;
#endif
}
