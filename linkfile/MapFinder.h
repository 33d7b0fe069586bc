// Map searches that follow a text being typed, off the window's thread in a big world, so that a
// keystroke never waits for the search of the one before: each new text cancels the search under
// way, and only the result of the newest text is handed out. Free of any window: the window is
// told through a callback, from whichever thread finished, and takes the result on its own.
#pragma once

#include "linkfile/MapSearch.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class MapFinder
{
public:
    struct Result
    {
        std::string strText;            // the text searched
        std::vector<std::int32_t> maps; // its matches, as FindMaps orders them
    };

    // ready() is called once a result waits for Take: on the search thread when there is one,
    // else within Find. It must only pass word on (post a message), never call back in.
    explicit MapFinder(std::function<void()> ready);
    // Stops.
    ~MapFinder();
    MapFinder(const MapFinder&) = delete;
    MapFinder& operator=(const MapFinder&) = delete;

    // The names to search: nMaps of them, name(i) map i's, as UTF-8. Stops first. The names are
    // read, and folded into the search's own index, with the first search after; they must
    // neither change nor move until Stop or the next SetNames has returned.
    void SetNames(int nMaps, std::function<std::string_view(int)> name);
    // Searches for text, cancelling the search of any older text.
    void Find(std::string text);
    // The result of the newest text, once; false while it is being searched or was taken.
    bool Take(Result& result);
    // Cancels the search under way and returns once no thread reads the names any more; ready()
    // is not called after it. The next Find starts again.
    void Stop();
    // Whether searches run on a thread of their own now.
    bool Threaded() const { return m_Thread.joinable(); }

private:
    void Work();
    // Searches for the text numbered nSerial; the names are read only here.
    void Search(const std::string& strText, std::uint64_t nSerial);

    std::function<void()> m_Ready;
    int m_nMaps = 0;
    std::function<std::string_view(int)> m_Name;
    // Built by the first search; touched only by whoever searches (the thread while it runs).
    std::unique_ptr<MapSearchIndex> m_pIndex;

    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::string m_strPending; // the newest text, waiting to be searched
    bool m_bPending = false;
    bool m_bStopping = false;
    std::uint64_t m_nNewest = 0; // the serial of the newest text
    std::atomic<bool> m_bCancel{false};
    Result m_ready; // the newest text's result
    bool m_bReady = false;
    std::thread m_Thread;
};
