/*
 * Runs a callback on a second thread as a count grows. Offer stores the newest count under the
 * mutex and wakes Follow, which calls the callback with it; Stop sets a flag that wins over a
 * waiting count, then joins.
 */
#include "parallel/FollowingThread.h"

#include "parallel/SideBySide.h"

#include <system_error>
#include <utility>

FollowingThread::FollowingThread(std::function<void(std::size_t nReady)> follow)
    : m_Follow(std::move(follow))
{
}

FollowingThread::~FollowingThread()
{
    Stop();
}

bool FollowingThread::Start()
{
    if (Started())
        return true;
    try
    {
        m_Thread = StartSecondThread([this] { Follow(); });
    }
    catch (const std::system_error&)
    {
        return false;
    }
    return true;
}

void FollowingThread::Offer(std::size_t nReady)
{
    if (!Started())
        return;
    {
        const std::lock_guard<std::mutex> lock(m_Mutex);
        m_nReady = nReady;
    }
    m_More.notify_one();
}

void FollowingThread::Stop()
{
    if (!Started())
        return;
    {
        const std::lock_guard<std::mutex> lock(m_Mutex);
        m_bStopping = true;
    }
    m_More.notify_one();
    // After the join Started() is false, so the destructor's Stop returns at once.
    m_Thread.join();
}

void FollowingThread::Follow()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (std::size_t nSeen = 0;;)
    {
        // Offers merge: 10, 20 and 30 arriving during one call lead to a single call with 30.
        m_More.wait(lock, [&] { return m_bStopping || m_nReady > nSeen; });
        if (m_bStopping)
            return;
        nSeen = m_nReady;
        // Released so that Offer need not wait for the callback.
        lock.unlock();
        try
        {
            m_Follow(nSeen);
        }
        catch (...)
        {
            m_pError = std::current_exception(); // read only after the join
            return;
        }
        lock.lock();
    }
}
