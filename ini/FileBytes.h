// The two file operations of the INI document: reading a file piece by piece, and replacing a
// file safely.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// Takes the bytes read so far that were not yet used and returns how many of them it used; the
// rest is handed over again, followed by the next bytes. At the end of the file bAtEnd is true
// and every byte left must be used.
using FilePieceConsumer = std::function<std::size_t(std::string_view bytes, bool bAtEnd)>;

// Reads the whole file through consume. False when the file cannot be opened or a read fails (a
// folder, an I/O error); consume may then have seen part of the file.
bool ReadFilePieces(const std::string& strPath, const FilePieceConsumer& consume);

// Makes the file hold exactly bytes, or leaves it as it was. The bytes go to a temporary file in
// the target's folder, which is synced and then renamed over the target, so no reader ever sees
// a partial file. A symbolic link is followed and its final target replaced; the replaced file
// keeps its permission bits (and, where allowed, its owner). A folder, a file that is not a
// regular file, or a file without any write permission bit (or not writable by this process) is
// refused. False on any failure, with no temporary file left behind.
bool ReplaceFileBytes(const std::string& strPath, std::string_view bytes);
