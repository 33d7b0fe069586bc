/*
 * Runs one search at a time, on a worker thread when the number of maps makes that worthwhile,
 * otherwise inside the caller's Find. Find leaves the text in a single pending slot and numbers
 * it; Work empties the slot, and Search publishes its result only while that number is still the
 * newest. The mutex guards the slot, the flags and the result, while the names and their index are
 * kept from concurrent use by joining the worker before they change.
 */
#include "linkfile/MapFinder.h"

#include "parallel/SideBySide.h"

#include <algorithm>
#include <numeric>
#include <system_error>
#include <utility>

MapFinder::MapFinder(std::function<void()> ready) : m_Ready(std::move(ready))
{
}

MapFinder::~MapFinder()
{
    Stop();
}

void MapFinder::SetNames(int nMaps, std::function<std::string_view(int)> name)
{
    Stop();
    m_nMaps = nMaps;
    m_Name = std::move(name);
    m_pIndex.reset();
    const std::lock_guard<std::mutex> lock(m_Mutex);
    // Stop leaves a finished result in place, and its indices would refer to the old names.
    m_bReady = false;
}

void MapFinder::Find(std::string text)
{
    std::uint64_t nSerial = 0;
    {
        const std::lock_guard<std::mutex> lock(m_Mutex);
        nSerial = ++m_nNewest;
        m_bReady = false;
        m_bCancel = true;
        if (m_Thread.joinable())
        {
            m_strPending = std::move(text);
            m_bPending = true;
        }
    }
    if (m_Thread.joinable())
    {
        m_Wake.notify_one();
        return;
    }
    if (WorthASecondThread(SideJob::SearchWhileTyping, static_cast<std::size_t>(m_nMaps)))
    {
        try
        {
            {
                const std::lock_guard<std::mutex> lock(m_Mutex);
                m_strPending = std::move(text);
                m_bPending = true;
            }
            m_Thread = StartSecondThread([this] { Work(); });
            return;
        }
        catch (const std::system_error&)
        {
            // Searched here instead.
            const std::lock_guard<std::mutex> lock(m_Mutex);
            // No worker exists to empty the slot, so the text is taken back for the search below.
            text = std::move(m_strPending);
            m_bPending = false;
        }
    }
    // Set above for a worker; left set, it would cancel this search too.
    m_bCancel = false;
    Search(text, nSerial);
}

bool MapFinder::Take(Result& result)
{
    const std::lock_guard<std::mutex> lock(m_Mutex);
    if (!m_bReady)
        return false;
    m_bReady = false;
    result = std::move(m_ready);
    return true;
}

void MapFinder::Stop()
{
    {
        const std::lock_guard<std::mutex> lock(m_Mutex);
        m_bStopping = true;
        m_bPending = false;
        m_bCancel = true;
    }
    m_Wake.notify_one();
    if (m_Thread.joinable())
        m_Thread.join();
    const std::lock_guard<std::mutex> lock(m_Mutex);
    // Left set, it would make the next worker return at once and Search drop its result.
    m_bStopping = false;
}

void MapFinder::Work()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;)
    {
        m_Wake.wait(lock, [this] { return m_bStopping || m_bPending; });
        if (m_bStopping)
            return;
        const std::string strText = std::move(m_strPending);
        // With text 1 being searched while 2 and 3 arrive, the slot holds 3 and the serial is 3,
        // so 2 is never searched.
        const std::uint64_t nSerial = m_nNewest;
        m_bPending = false;
        // Set under the lock: a newer text sets it again after this.
        m_bCancel = false;
        lock.unlock();
        Search(strText, nSerial);
        lock.lock();
    }
}

void MapFinder::Search(const std::string& strText, std::uint64_t nSerial)
{
    MapSearchResult found;
    if (strText.empty())
    {
        // Every map: the names need not be read for it, so opening a list of them costs nothing
        // more in a big world.
        found.maps.resize(static_cast<std::size_t>(std::max(m_nMaps, 0)));
        std::iota(found.maps.begin(), found.maps.end(), 0);
    }
    else
    {
        if (m_pIndex == nullptr)
            m_pIndex = std::make_unique<MapSearchIndex>(m_nMaps, m_Name);
        found = FindMaps(*m_pIndex, strText, &m_bCancel);
    }
    {
        const std::lock_guard<std::mutex> lock(m_Mutex);
        // A newer text, or a Stop, came meanwhile: its own search follows.
        if (found.bCancelled || nSerial != m_nNewest || m_bStopping)
            return;
        m_ready.strText = strText;
        m_ready.maps = std::move(found.maps);
        m_bReady = true;
    }
    // Called with the mutex released, so a thread it alerts can Take at once.
    m_Ready();
}
