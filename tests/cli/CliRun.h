// Runs quillmere-cli's entry point with string streams, and finds the sample files.
#pragma once

#include "cli/Cli.h"

#include <sstream>
#include <string>
#include <vector>

struct CliRun
{
    int nExit;
    std::string out;
    std::string err;
};

inline CliRun RunCliWith(const std::vector<std::string>& args)
{
    // The pointers borrow from args, which outlives the call. No closing null is added, so argc
    // alone marks the end.
    std::vector<const char*> argv{"quillmere-cli"};
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    std::ostringstream out, err;
    const int nExit = RunCli(static_cast<int>(argv.size()), argv.data(), out, err);
    // The streams are local to this call, so output from separate runs never mixes.
    return {nExit, out.str(), err.str()};
}

inline std::string Example(const std::string& name)
{
    return std::string(QUILLMERE_EXAMPLES) + "/" + name;
}
