// Text conversion between the wide strings of the user interface, the UTF-8 bytes of a link file
// and the bytes the file system names a file with. UTF-8 is decoded by the one decoder
// of text/, so a damaged name reads the same in the window as everywhere else: each maximal
// ill-formed subsequence becomes one U+FFFD. Nothing here has a length limit. Type-ahead in the
// lists compares text here too.
#pragma once

#include <string>
#include <string_view>

// A lone surrogate, which no character encodes, becomes U+FFFD.
std::string AfxWideToUtf8(std::wstring_view text);
// The same into bytes, whose room is used again.
void AfxWideToUtf8(std::wstring_view text, std::string& bytes);
std::wstring AfxUtf8ToWide(std::string_view text);
// The same into wide, whose room is used again: a long run of names then allocates once.
void AfxUtf8ToWide(std::string_view text, std::wstring& wide);

// A path as the file layer hands it to the operating system: in the file system's encoding (the
// toolkit's, UTF-8 unless the environment names another). Empty when the encoding cannot hold
// one of its characters, so the result names no file.
std::string AfxWideToFileName(std::wstring_view path);
// Bytes that are not valid in the file system's encoding are read as UTF-8 with replacements.
std::wstring AfxFileNameToWide(std::string_view name);
// The last part of a path, after the system's separators ("/", and on Windows also "\" and the
// drive's ":").
std::wstring AfxFileNameOfPath(std::wstring_view path);

// Whether text starts with prefix, letters compared without case, as type-ahead in the lists
// finds a name or a row.
bool AfxStartsWithNoCase(std::wstring_view text, std::wstring_view prefix);
