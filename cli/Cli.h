// quillmere-cli: link files checked and queried without a window, for pipelines that keep game
// data under version control. Every subcommand opens its file exactly as the editor's Open does
// and answers as the editor would; only `check` goes beyond what the editor shows.
#pragma once

#include <iosfwd>

enum CliExitCode
{
    CLI_OK = 0,
    CLI_FINDINGS = 1,      // check found something
    CLI_CANNOT_OPEN = 2,   // the input cannot be opened or read
    CLI_NO_LIST = 3,       // "Cannot read [List] section."
    CLI_NO_EDGES = 4,      // normalize only: "Cannot read [Edges] section.", output still written
    CLI_TOO_MANY_MAPS = 5, // "Too many maps in [List] section."
    CLI_CANNOT_WRITE = 6,
    CLI_USAGE = 64
};

// Runs one command line (argv[0] is the program's name). Prints only to out and err and returns
// the process's exit code.
int RunCli(int argc, const char* const argv[], std::ostream& out, std::ostream& err);
