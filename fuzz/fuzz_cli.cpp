// quillmere-cli's own paths on arbitrary file contents: check, normalize three times (from the
// second pass on the output must not change), route between two maps the input picks, and dot,
// whose labels must stay quoted strings Graphviz can read.
#include "cli/Cli.h"
#include "text/Utf8.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
struct Run
{
    int nExit;
    std::string out;
};

Run RunWith(std::vector<std::string> args)
{
    std::vector<const char*> argv{"quillmere-cli"};
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    std::ostringstream out, err;
    const int nExit = RunCli(static_cast<int>(argv.size()), argv.data(), out, err);
    return {nExit, out.str()};
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// In memory where the system offers it: every run saves three times, and a disk would make each
// save wait for its sync.
const std::string& Folder()
{
    static const std::string* const pFolder = []()
    {
        const std::filesystem::path parent = std::filesystem::is_directory("/dev/shm")
                                                 ? std::filesystem::path("/dev/shm")
                                                 : std::filesystem::temp_directory_path();
        std::string strTemplate = (parent / "quillmere-fuzz-XXXXXX").string();
        if (::mkdtemp(strTemplate.data()) == nullptr)
            std::abort();
        // Kept to the end so that the exit handler can still find it.
        auto* pPath = new std::string(strTemplate);
        std::atexit(
            []()
            {
                std::error_code error;
                std::filesystem::remove_all(Folder(), error);
            });
        return pPath;
    }();
    return *pFolder;
}

// Every answer a readable file can get.
bool IsOpenExit(int nExit)
{
    return nExit == CLI_OK || nExit == CLI_NO_LIST || nExit == CLI_NO_EDGES ||
           nExit == CLI_TOO_MANY_MAPS;
}

// Every label is one quoted string on its line: escapes pair up and the closing quote is followed
// by the rest of the attribute list.
bool LabelsAreQuoted(const std::string& dot)
{
    std::istringstream lines(dot);
    std::string line;
    while (std::getline(lines, line))
    {
        const std::size_t nLabel = line.find("[label=\"");
        if (nLabel == std::string::npos)
            continue;
        std::size_t i = nLabel + 8;
        while (i < line.size() && line[i] != '"')
            i += line[i] == '\\' ? 2 : 1;
        if (i >= line.size() ||
            (line.compare(i + 1, 2, "];") != 0 && line.compare(i + 1, 2, ", ") != 0))
            return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string in = Folder() + "/in.ini";
    std::ofstream(in, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    const Run check = RunWith({"check", in});
    if (check.nExit != CLI_OK && check.nExit != CLI_FINDINGS)
        std::abort();
    if ((check.nExit == CLI_OK) != check.out.empty())
        std::abort();

    std::string source = in;
    std::vector<std::string> passes;
    for (int nPass = 1; nPass <= 3; ++nPass)
    {
        const std::string out = Folder() + "/pass" + std::to_string(nPass) + ".ini";
        const Run normalize = RunWith({"normalize", source, out});
        if (!IsOpenExit(normalize.nExit))
            std::abort();
        if (normalize.nExit != CLI_OK && normalize.nExit != CLI_NO_EDGES)
            break;
        // A written file always has both sections, so a later pass reads it completely.
        if (nPass > 1 && normalize.nExit != CLI_OK)
            std::abort();
        passes.push_back(ReadBytes(out));
        source = out;
    }
    if (passes.size() == 3 && passes[1] != passes[2])
        std::abort();

    const std::string from = std::to_string(size > 0 ? data[0] % 16 : 0);
    const std::string to = std::to_string(size > 1 ? data[1] % 16 : 1);
    const Run route = RunWith({"route", in, from, to});
    if (!IsOpenExit(route.nExit) && route.nExit != CLI_USAGE)
        std::abort();
    if (route.nExit == CLI_OK && !route.out.empty() && route.out.back() != '\n')
        std::abort();

    const Run dot = RunWith({"dot", in});
    if (dot.nExit == CLI_OK)
    {
        if (dot.out.rfind("graph quillmere {\n", 0) != 0 || !dot.out.ends_with("}\n") ||
            SanitizeUtf8(dot.out) != dot.out || !LabelsAreQuoted(dot.out))
            std::abort();
        for (const char c : dot.out)
        {
            if (static_cast<unsigned char>(c) < 0x20 && c != '\n')
                std::abort();
        }
    }
    return 0;
}
