/*
 * Stores the hook that ReadWithinLimit asks before each known-size piece; false fails the read.
 */
#include "ini/FileReadLimit.h"

std::function<bool(std::size_t nRead)> g_FileReadHookForTests;

void SetFileReadHookForTests(std::function<bool(std::size_t nRead)> hook)
{
    g_FileReadHookForTests = std::move(hook);
}
