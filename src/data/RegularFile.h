#pragma once
// Reading a whole file that the game or a tool was pointed at. Only regular files of a bounded
// size are read: a FIFO, a device or a directory at the path would otherwise block the reader
// for ever or fill the memory, and none of them is ever a file we wrote.
#include <cstddef>
#include <string>

enum class EFileRead {
  OK,
  MISSING,     // nothing at the path
  UNREADABLE,  // there, but it could not be opened or read, is no regular file or is too large
};

// The files the game keeps (save file, pack cache, settings) are a few hundred kilobytes at most.
constexpr size_t kMaxReadFileBytes = 64u << 20;

// Fills `bytes` with the whole file; on failure `reason` (when given) says why in a few words.
EFileRead ReadRegularFile(const std::string& path, std::string& bytes, std::string* reason = nullptr,
                          size_t maxBytes = kMaxReadFileBytes);

// Opens a regular file for reading without blocking on a FIFO or a device: a descriptor, or -1
// with errno set (EINVAL for something that is no regular file). `size` gets the file's size.
int OpenRegularFileForReading(const std::string& path, long long* size = nullptr);
