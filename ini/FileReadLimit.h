// The size-limited whole-file read both systems' file layers share; only how a piece is read and
// how a failure is worded differ between them.
#pragma once

#include "text/ByteBuffer.h"
#include "ini/FileBytes.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The hook SetFileReadHookForTests sets; empty outside tests.
extern std::function<bool(std::size_t nRead)> g_FileReadHookForTests;

// Reads a whole input into bytes. With nKnownSize (a regular file) an input over the limit is
// refused before any read and the rest is read into bytes in pieces, arrivals told after each;
// otherwise, or when the file grew since, blocks are read and joined once at the end, so memory
// never holds much more than the input. readUpTo(pBuffer, nLimit, nRead) reads until the end or
// nLimit bytes; when it fails, readFailed(pCause) words the system's error and returns false.
// False on any failure, with bytes empty and *pCause (when given) saying why.
template <typename ReadUpTo, typename ReadFailed>
bool ReadWithinLimit(std::optional<std::uint64_t> nKnownSize, ReadUpTo readUpTo,
                     ReadFailed readFailed, ByteArrivals& arrivals, ByteBuffer& bytes,
                     std::string* pCause)
{
    // Blocks of a file that grew, or of an input without a size, are read this large: a few
    // reads for most inputs while they hold at most one block more than the input.
    constexpr std::size_t READ_BLOCK_SIZE = 16 * 1024 * 1024;
    // Small enough that a reader of the arriving text starts soon after the read does: Load of
    // 1,000,000 maps 125-128 -> 75-90 ms with the lines taken in beside pieces of this size.
    constexpr std::size_t ARRIVAL_PIECE_SIZE = 2 * 1024 * 1024;
    // Whatever arrived stays where it is until the arrivals are closed, and every path that
    // moves or frees bytes closes them first.
    bool bArriving = false;
    const auto closeArrivals = [&](bool bKept)
    {
        if (bArriving)
            arrivals.Close(bKept);
        bArriving = false;
    };
    auto tooLarge = [&]()
    {
        closeArrivals(false);
        bytes.Free();
        if (pCause != nullptr)
            pCause->assign(FILE_TOO_LARGE_CAUSE);
        return false;
    };
    auto failed = [&]()
    {
        // Worded first: freeing memory may change the system's last error.
        const bool bResult = readFailed(pCause);
        closeArrivals(false);
        bytes.Free();
        return bResult;
    };
    bytes.Free();
    if (nKnownSize)
    {
        if (*nKnownSize > MAX_LINK_FILE_BYTES)
            return tooLarge();
        const auto nSize = static_cast<std::size_t>(*nKnownSize);
        // One byte more than the size tells a file that grew since.
        bytes.ResizeForOverwrite(nSize + 1);
        std::size_t nRead = 0;
        for (;;)
        {
            const std::size_t nWanted = std::min(ARRIVAL_PIECE_SIZE, bytes.Size() - nRead);
            std::size_t nPiece = 0;
            if (g_FileReadHookForTests && !g_FileReadHookForTests(nRead))
            {
                errno = EIO;
                return failed();
            }
            // Only bytes past those that arrived are written.
            if (!readUpTo(bytes.Data() + nRead, nWanted, nPiece))
                return failed();
            nRead += nPiece;
            if (nPiece > 0)
            {
                bArriving = true;
                arrivals.Arrived(static_cast<const char*>(bytes.Data()), nRead);
            }
            if (nPiece < nWanted || nRead == bytes.Size())
                break;
        }
        closeArrivals(nRead <= nSize);
        bytes.ResizeForOverwrite(nRead);
        if (nRead <= nSize)
            return true;
        // Still growing: what came so far is the first block of an input of unknown length.
        if (nRead > MAX_LINK_FILE_BYTES)
            return tooLarge();
    }

    std::vector<std::unique_ptr<char[]>> blocks;
    std::size_t nTotal = bytes.Size(), nLast = READ_BLOCK_SIZE;
    while (nLast == READ_BLOCK_SIZE)
    {
        if (nTotal > MAX_LINK_FILE_BYTES)
            return tooLarge();
        blocks.emplace_back(new char[READ_BLOCK_SIZE]);
        if (!readUpTo(blocks.back().get(), READ_BLOCK_SIZE, nLast))
            return failed();
        nTotal += nLast;
    }
    if (nTotal > MAX_LINK_FILE_BYTES)
        return tooLarge();
    bytes.Reserve(nTotal);
    for (std::size_t i = 0; i < blocks.size(); ++i)
    {
        bytes.Append(
            std::string_view(blocks[i].get(), i + 1 < blocks.size() ? READ_BLOCK_SIZE : nLast));
        blocks[i].reset();
    }
    return true;
}
