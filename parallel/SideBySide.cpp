/*
 * Holds the process-wide policy on second threads and applies it. A SideTask runs its work beside
 * the caller or, without a thread, in its first Wait; what the work threw is kept until Wait
 * throws it.
 */
#include "parallel/SideBySide.h"

#include <atomic>
#include <cerrno>
#include <utility>

namespace
{
std::atomic<SecondThreads> g_SecondThreads = SecondThreads::WhenWorthIt;
} // namespace

void SetSecondThreads(SecondThreads policy)
{
    g_SecondThreads = policy;
}

SecondThreads GetSecondThreads()
{
    return g_SecondThreads;
}

bool WorthASecondThread(SideJob job, std::size_t nSize)
{
    switch (g_SecondThreads.load())
    {
    case SecondThreads::WhenWorthIt:
        // 32,767 entries to sort stay on one thread, 32,768 may take a second; an unknown core
        // count reads as 0 and refuses.
        return nSize >= SecondThreadFrom(job) && std::thread::hardware_concurrency() > 1;
    case SecondThreads::Always:
    // True here too, so that callers go on to StartSecondThread and meet its refusal.
    case SecondThreads::NoneToBeHad:
        return true;
    case SecondThreads::Never:
        return false;
    }
    return false;
}

std::thread StartSecondThread(std::function<void()> job)
{
    if (g_SecondThreads == SecondThreads::NoneToBeHad)
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    return std::thread(std::move(job));
}

SideTask::SideTask(SideJob job, std::size_t nSize, std::function<void()> work)
    : m_Work(std::move(work))
{
    if (!WorthASecondThread(job, nSize))
        return;
    try
    {
        m_Thread = StartSecondThread(
            [this]
            {
                try
                {
                    m_Work();
                }
                catch (...)
                {
                    m_pError = std::current_exception(); // read only after the join
                }
            });
    }
    catch (const std::system_error&)
    {
        // Run at the first Wait instead.
    }
}

SideTask::~SideTask()
{
    try
    {
        // Work nobody waited for still runs here, and a thread is joined before the members it
        // uses go.
        Wait();
    }
    catch (...)
    {
        // Whoever needed the work waited for it and saw what it threw.
    }
}

void SideTask::Wait()
{
    if (m_Thread.joinable())
    {
        m_Thread.join();
        // Cleared only after the join, since the thread calls m_Work itself.
        m_Work = nullptr;
    }
    else if (m_Work)
    {
        // Emptied before the call, so that work that throws is not run again.
        const std::function<void()> work = std::exchange(m_Work, nullptr);
        try
        {
            work();
        }
        catch (...)
        {
            m_pError = std::current_exception();
        }
    }
    // Taken out as it is thrown, so a later Wait returns quietly.
    if (m_pError)
        std::rethrow_exception(std::exchange(m_pError, nullptr));
}
