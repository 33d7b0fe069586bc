// The findings of `quillmere-cli check`: everything in a link file that Open skips, repairs or
// reads differently from what its writer probably meant, and the parts of the world that no
// route joins. The file is read exactly as Open reads it; lines are only counted beside that.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// One finding a string, without a line end; those with a line start with "line N: " and come
// first, in line order. Empty when nothing is wrong.
std::vector<std::string> CheckLinkFile(std::string_view bytes);
