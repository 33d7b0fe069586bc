#include "cli/Cli.h"

#include <iostream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <shellapi.h>

namespace
{
// The arguments as the user typed them, in UTF-8, whatever the ANSI code page is.
std::vector<std::string> Utf8Arguments()
{
    std::vector<std::string> args;
    int nCount = 0;
    wchar_t** ppArgs = ::CommandLineToArgvW(::GetCommandLineW(), &nCount);
    if (ppArgs == nullptr)
        return args;
    for (int i = 0; i < nCount; ++i)
    {
        const int nBytes =
            ::WideCharToMultiByte(CP_UTF8, 0, ppArgs[i], -1, nullptr, 0, nullptr, nullptr);
        std::string arg(static_cast<std::size_t>(nBytes > 0 ? nBytes : 1), '\0');
        ::WideCharToMultiByte(CP_UTF8, 0, ppArgs[i], -1, arg.data(), nBytes, nullptr, nullptr);
        arg.resize(arg.size() - 1); // the terminating null
        args.push_back(std::move(arg));
    }
    ::LocalFree(ppArgs);
    return args;
}
} // namespace
#endif

int main(int argc, char* argv[])
{
    const char* const* ppArgv = argv;
#ifdef _WIN32
    // Output is byte for byte the Linux output: no CR before each LF.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    const std::vector<std::string> args = Utf8Arguments();
    std::vector<const char*> utf8Argv;
    for (const std::string& arg : args)
        utf8Argv.push_back(arg.c_str());
    if (!utf8Argv.empty())
    {
        argc = static_cast<int>(utf8Argv.size());
        utf8Argv.push_back(nullptr);
        ppArgv = utf8Argv.data();
    }
#endif
    std::ios::sync_with_stdio(false);
    const int nExit = RunCli(argc, ppArgv, std::cout, std::cerr);
    // A pipeline must not take a cut-off answer (a full disk, say) for a whole one.
    if (!std::cout.flush())
    {
        std::cerr << "Cannot write to standard output.\n";
        return CLI_CANNOT_WRITE;
    }
    return nExit;
}
