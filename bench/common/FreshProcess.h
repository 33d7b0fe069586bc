// Figures of a process that did nothing before: a benchmark that measures memory runs its work in
// a new process of the same program, as one run in the benchmark's own process would be blurred
// by what ran there before. Linux only.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM"); -1 when there is none.
inline long StatusKiB(const char* pszField)
{
    std::ifstream status("/proc/self/status");
    std::string strLine;
    const std::size_t nField = std::strlen(pszField);
    while (std::getline(status, strLine))
    {
        if (strLine.compare(0, nField, pszField) == 0 && strLine.size() > nField &&
            strLine[nField] == ':')
            return std::atol(strLine.c_str() + nField + 1);
    }
    return -1;
}

// Runs this program again with the arguments and gives what it printed; false unless it could be
// started and ended with status 0.
inline bool RunThisProgram(std::vector<std::string> arguments, std::string& strOutput)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::string strSelf = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<char*> argv{strSelf.data()};
    for (std::string& strArgument : arguments)
        argv.push_back(strArgument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    const int nSpawn =
        ::posix_spawn(&child, strSelf.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    strOutput.clear();
    char buffer[256];
    for (ssize_t nRead; (nRead = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        strOutput.append(buffer, static_cast<std::size_t>(nRead));
    ::close(pipeFds[0]);
    int nStatus = 0;
    if (nSpawn != 0 || ::waitpid(child, &nStatus, 0) != child)
        return false;
    return WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0;
}
