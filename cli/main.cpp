#include "cli/Cli.h"

#include <iostream>

int main(int argc, char* argv[])
{
    std::ios::sync_with_stdio(false);
    const int nExit = RunCli(argc, argv, std::cout, std::cerr);
    // A pipeline must not take a cut-off answer (a full disk, say) for a whole one.
    if (!std::cout.flush())
    {
        std::cerr << "Cannot write to standard output.\n";
        return CLI_CANNOT_WRITE;
    }
    return nExit;
}
