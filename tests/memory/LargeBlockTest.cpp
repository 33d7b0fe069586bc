#include "memory/LargeBlock.h"

#include <gtest/gtest.h>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
constexpr std::size_t MIB = std::size_t{1} << 20;

struct Block
{
    std::uint8_t* pBytes;
    std::size_t nBytes;
};

Block Fill(std::size_t nBytes, std::uint8_t nMark)
{
    auto* pBytes = static_cast<std::uint8_t*>(AllocateLargeBlock(nBytes));
    for (std::size_t i = 0; i < nBytes; ++i)
        pBytes[i] = static_cast<std::uint8_t>(nMark + i / 4096);
    return {pBytes, nBytes};
}

// Every byte of the block as Fill left it; the first wrong offset otherwise.
std::size_t FirstWrong(const Block& block, std::uint8_t nMark)
{
    for (std::size_t i = 0; i < block.nBytes; ++i)
    {
        if (block.pBytes[i] != static_cast<std::uint8_t>(nMark + i / 4096))
            return i;
    }
    return block.nBytes;
}
} // namespace

// Blocks made of freed ones, in pieces from several, sizes off the pieces' grid among them:
// each must be whole and its own, and the blocks still in use untouched.
TEST(LargeBlockTest, BlocksMadeFromFreedOnesAreWholeAndLeaveLiveOnesAlone)
{
    const PagePoolScope reuse;
    std::vector<Block> live = {Fill(2 * MIB, 1), Fill(6 * MIB + 100, 2), Fill(3 * MIB, 3),
                               Fill(10 * MIB, 4), Fill(5 * MIB, 5)};
    // Three freed, two kept: the new blocks draw on the pages of the first three only.
    for (std::size_t i : {0u, 2u, 3u})
        FreeLargeBlock(live[i].pBytes, live[i].nBytes);
    const std::vector<std::size_t> sizes = {14 * MIB + 7, 2 * MIB, 9 * MIB};
    std::vector<Block> made;
    for (std::size_t i = 0; i < sizes.size(); ++i)
        made.push_back(Fill(sizes[i], static_cast<std::uint8_t>(10 + i)));
    for (std::size_t i = 0; i < made.size(); ++i)
        EXPECT_EQ(FirstWrong(made[i], static_cast<std::uint8_t>(10 + i)), made[i].nBytes)
            << "block " << i;
    EXPECT_EQ(FirstWrong(live[1], 2), live[1].nBytes);
    EXPECT_EQ(FirstWrong(live[4], 5), live[4].nBytes);
    for (const Block& block : made)
        FreeLargeBlock(block.pBytes, block.nBytes);
    FreeLargeBlock(live[1].pBytes, live[1].nBytes);
    FreeLargeBlock(live[4].pBytes, live[4].nBytes);
}

// Once the last reuse ends, blocks come and go as before, inside a nested one too.
TEST(LargeBlockTest, BlocksWorkAfterReuseEnds)
{
    {
        const PagePoolScope outer;
        {
            const PagePoolScope inner;
            const Block first = Fill(8 * MIB, 1);
            FreeLargeBlock(first.pBytes, first.nBytes);
        }
        const Block second = Fill(4 * MIB, 2);
        EXPECT_EQ(FirstWrong(second, 2), second.nBytes);
        FreeLargeBlock(second.pBytes, second.nBytes);
    }
    const Block third = Fill(12 * MIB, 3);
    EXPECT_EQ(FirstWrong(third, 3), third.nBytes);
    FreeLargeBlock(third.pBytes, third.nBytes);
}

// The point of reuse: the next block is made of the freed block's pages, not of fresh ones the
// kernel must clear, so each piece of it holds what one of the freed block's held.
TEST(LargeBlockTest, TheNextBlockIsMadeOfTheFreedOnesPages)
{
    constexpr std::size_t PAGES = 4;
    const PagePoolScope reuse;
    auto* pFreed = static_cast<std::uint64_t*>(AllocateLargeBlock(PAGES * LARGE_BLOCK_BYTES));
    for (std::size_t k = 0; k < PAGES; ++k)
        pFreed[k * LARGE_BLOCK_BYTES / 8] = 0x5eed0000 + k;
    FreeLargeBlock(pFreed, PAGES * LARGE_BLOCK_BYTES);
    auto* pNext = static_cast<std::uint64_t*>(AllocateLargeBlock(PAGES * LARGE_BLOCK_BYTES));
    std::vector<std::uint64_t> tags;
    for (std::size_t k = 0; k < PAGES; ++k)
        tags.push_back(pNext[k * LARGE_BLOCK_BYTES / 8]);
    std::sort(tags.begin(), tags.end());
    EXPECT_EQ(tags, (std::vector<std::uint64_t>{0x5eed0000, 0x5eed0001, 0x5eed0002, 0x5eed0003}));
    FreeLargeBlock(pNext, PAGES * LARGE_BLOCK_BYTES);
}

// Outside a job too, a small table's pages go to the next one, so that world after world of some
// 100,000 maps does not fault every table in afresh.
TEST(LargeBlockTest, AFewMegabytesAreHandedOnOutsideAJobToo)
{
    auto* pFreed = static_cast<std::uint64_t*>(AllocateLargeBlock(LARGE_BLOCK_BYTES));
    pFreed[0] = 0x5eed0042;
    FreeLargeBlock(pFreed, LARGE_BLOCK_BYTES);
    auto* pNext = static_cast<std::uint64_t*>(AllocateLargeBlock(LARGE_BLOCK_BYTES));
    EXPECT_EQ(pNext[0], 0x5eed0042u);
    FreeLargeBlock(pNext, LARGE_BLOCK_BYTES);
}

#ifdef __linux__
// A block freed half used hands on only what was used, and a block asked for next gets every
// used page there is before any page that was never touched.
TEST(LargeBlockTest, OnlyPagesThatWereUsedAreHandedOn)
{
    // Pages kept from earlier tests go into a block held to the end, so that the blocks below
    // start out untouched.
    constexpr std::size_t DRAIN_BYTES = std::size_t{64} << 20;
    void* pDrain = AllocateLargeBlock(DRAIN_BYTES);
    const PagePoolScope reuse;
    auto* pFull = static_cast<char*>(AllocateLargeBlock(2 * LARGE_BLOCK_BYTES));
    std::fill(pFull, pFull + 2 * LARGE_BLOCK_BYTES, 'f');
    auto* pHalf = static_cast<char*>(AllocateLargeBlock(4 * LARGE_BLOCK_BYTES));
    std::fill(pHalf, pHalf + LARGE_BLOCK_BYTES, 'h');
    FreeLargeBlock(pFull, 2 * LARGE_BLOCK_BYTES);
    FreeLargeBlock(pHalf, 4 * LARGE_BLOCK_BYTES);

    auto* pNext = static_cast<char*>(AllocateLargeBlock(3 * LARGE_BLOCK_BYTES));
    const auto nSmallPage = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> resident(3 * LARGE_BLOCK_BYTES / nSmallPage);
    ASSERT_EQ(mincore(pNext, 3 * LARGE_BLOCK_BYTES, resident.data()), 0);
    for (std::size_t nPage = 0; nPage < 3; ++nPage)
        EXPECT_EQ(resident[nPage * LARGE_BLOCK_BYTES / nSmallPage] & 1, 1) << "piece " << nPage;
    std::string firsts;
    for (std::size_t nPage = 0; nPage < 3; ++nPage)
        firsts += pNext[nPage * LARGE_BLOCK_BYTES];
    std::sort(firsts.begin(), firsts.end());
    EXPECT_EQ(firsts, "ffh");
    FreeLargeBlock(pNext, 3 * LARGE_BLOCK_BYTES);
    FreeLargeBlock(pDrain, DRAIN_BYTES);
}
#endif
