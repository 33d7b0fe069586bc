// Two independent jobs at once, for the steps of reading a large world that split cleanly in two.
#pragma once

#include <exception>
#include <system_error>
#include <thread>

// True when a second job would run on a core of its own.
inline bool HasSecondCore()
{
    return std::thread::hardware_concurrency() > 1;
}

// Runs first on a new thread and second on this one, and returns when both are done. An exception
// from either is thrown here once both have ended, the first job's before the second's. Without a
// thread to spare the jobs run one after the other.
template <typename First, typename Second> void RunSideBySide(First&& first, Second&& second)
{
    std::exception_ptr pFirstError, pSecondError;
    const auto runFirst = [&first, &pFirstError]
    {
        try
        {
            first();
        }
        catch (...)
        {
            pFirstError = std::current_exception();
        }
    };
    std::thread other;
    try
    {
        other = std::thread(runFirst);
    }
    catch (const std::system_error&)
    {
        runFirst();
    }
    try
    {
        second();
    }
    catch (...)
    {
        pSecondError = std::current_exception();
    }
    if (other.joinable())
        other.join();
    if (pFirstError)
        std::rethrow_exception(pFirstError);
    if (pSecondError)
        std::rethrow_exception(pSecondError);
}
