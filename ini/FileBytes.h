// The file operations of the INI document: reading a whole file within a size limit, and
// replacing a file safely. Every failure can say its cause in the system's words.
#pragma once

#include "text/ByteBuffer.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// No file longer than this is read, whatever kind of file it is: ten times the largest world the
// map limit allows, and a stop for endless inputs such as /dev/zero before they exhaust memory.
inline constexpr std::uint64_t MAX_LINK_FILE_BYTES = std::uint64_t{1} << 30;
inline constexpr std::string_view FILE_TOO_LARGE_CAUSE = "the file is larger than 1 GiB";

// Reads the whole file into bytes, holding it once: a regular file longer than
// MAX_LINK_FILE_BYTES is refused from its size before anything is read, any other input as soon
// as more than that has arrived. False when the file cannot be opened or read (a folder, an I/O
// error) or is too long, with bytes then empty and *pCause (when given) saying why in the
// system's words.
bool ReadFileBytes(const std::string& strPath, ByteBuffer& bytes, std::string* pCause = nullptr);
// Told of a regular file's bytes as they arrive, for a reader that starts on the text before all
// of it is in. Both calls come on the reading thread.
class ByteArrivals
{
public:
    // The first nBytes of the file are at pData, the same place on every call. They stay there,
    // as they are, until Close has returned.
    virtual void Arrived(const char* pData, std::size_t nBytes) = 0;
    // Called once, when the arrivals end, before anything that arrived moves or is freed; nothing
    // may read those bytes once it returns. With bKept they are the first bytes of the result;
    // otherwise (the file grew while it was read and is joined elsewhere, or the read failed)
    // they are not.
    virtual void Close(bool bKept) = 0;

protected:
    ~ByteArrivals() = default;
};

// The same, with arrivals told of the file's bytes as they come.
bool ReadFileBytes(const std::string& strPath, ByteBuffer& bytes, std::string* pCause,
                   ByteArrivals& arrivals);

// For tests: before each read of a regular file's next piece, hook(nRead) is called on the
// reading thread with how many bytes came so far; it may change the file, and false makes that
// read fail as an I/O error would. An empty hook ends it.
void SetFileReadHookForTests(std::function<bool(std::size_t nRead)> hook);

// Makes the file hold exactly bytes, or leaves it as it was. The bytes go to a temporary file in
// the target's folder, which is synced and then renamed over the target, so no reader ever sees
// a partial file. Where the system allows, the temporary file has no name until it is complete;
// otherwise an interrupt, hang-up or termination signal during the save removes it before the
// process ends. A symbolic link is followed and its final target replaced; the replaced file
// keeps its permission bits (and, where allowed, its owner). A folder, a file that is not a
// regular file, or a file without any write permission bit (or not writable by this process) is
// refused. False on any failure, with no temporary file left behind and *pCause (when given)
// saying why in the system's words. On Windows the synced file is put in place by ReplaceFileW,
// which keeps the target's attributes and security; a read-only file, or one another program
// holds open without letting others write it, is refused.
bool ReplaceFileBytes(const std::string& strPath, std::string_view bytes,
                      std::string* pCause = nullptr);

// Where a file's bytes go as they are made, piece by piece.
class ByteSink
{
public:
    // False when the piece could not be written; nothing more should be sent then.
    virtual bool Write(std::string_view piece) = 0;

protected:
    ~ByteSink() = default;
};

// As ReplaceFileBytes, but the file holds what write sends its sink, so that a large text never
// has to be held whole. write returns false once the sink refused a piece. An exception from
// write removes the temporary file and goes on.
bool ReplaceFileBytes(const std::string& strPath, const std::function<bool(ByteSink&)>& write,
                      std::string* pCause = nullptr);

// For tests: saves as on a file system without unnamed files, where the temporary file has a name
// from the start and only the signal handlers remove it. Windows temporary files always have one.
void UseNamedTempFilesOnly(bool bNamedOnly);
