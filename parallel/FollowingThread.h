// Work that follows a run of data growing at its end, done on a second thread while the run grows:
// the text of a file taken in while the rest of it is read.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

// follow(nReady) is called on the thread, in turn, each time the run holds more than when it was
// last called; it works through the run up to nReady. The run must not move or change below what
// was offered until Stop has returned.
class FollowingThread
{
public:
    explicit FollowingThread(std::function<void(std::size_t nReady)> follow);
    // Stops the thread.
    ~FollowingThread();
    FollowingThread(const FollowingThread&) = delete;
    FollowingThread& operator=(const FollowingThread&) = delete;

    // Starts the thread; false when none could be had, and then nothing is followed.
    bool Start();
    bool Started() const { return m_Thread.joinable(); }
    // The run now holds nReady; a no-op when the thread was never started.
    void Offer(std::size_t nReady);
    // Returns once the thread has ended, after the call under way; the rest of the run is the
    // caller's to follow. Nothing is offered after it.
    void Stop();
    // What follow threw, once stopped; follow is not called again after it threw.
    std::exception_ptr Error() const { return m_pError; }

private:
    void Follow();

    std::function<void(std::size_t nReady)> m_Follow;
    std::mutex m_Mutex;
    std::condition_variable m_More;
    std::size_t m_nReady = 0;
    bool m_bStopping = false;
    std::exception_ptr m_pError;
    std::thread m_Thread;
};
