/*
 * Shared helpers for time, number texts, an in-memory digest and directories. The clock is read
 * through one replaceable source, which the file age check uses too, so a test clock moves both.
 * The digest takes its key from a table drawn on first use and kept for the rest of the process.
 * The path functions edit a character buffer in place, and their std::string forms run them on a
 * copy.
 */
#include "data/Utilities.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <vector>

#include "engine/platform/FileUtils.h"

namespace {

// A function-local static is built on first use, so the clock also works when called while other
// globals are still being initialised.
std::function<int()>& ClockSource() {
  static std::function<int()> source;
  return source;
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Each step can be undone, so two different inputs never give the same output.
uint64_t Mix64(uint64_t z) {
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// Drawn from the system's entropy, not from lrand48: the game's own random sequence must not move
// because a guard was computed.
const uint64_t* HashKey() {
  static const std::vector<uint64_t> key = [] {
    std::random_device device;
    std::vector<uint64_t> k(GET_HASH_LENGTH / 8);
    // std::random_device yields 32 bits a call, so each 64-bit lane takes two draws.
    for (auto& lane : k) lane = (static_cast<uint64_t>(device()) << 32) ^ device();
    return k;
  }();
  return key.data();
}

}  // namespace

int GetCurrentDateTime() {
  const auto& source = ClockSource();
  if (source) return source();
  return static_cast<int>(std::time(nullptr));
}

void SetCurrentDateTimeSource(std::function<int()> source) { ClockSource() = std::move(source); }

float MyRound(float x) { return x >= 0.0f ? std::floor(x + 0.5f) : std::ceil(x - 0.5f); }

std::string NumberFormat(int n) {
  if (n < 0) return std::string();
  std::string digits = std::to_string(n);
  std::string out;
  out.reserve(digits.size() + digits.size() / 3);
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in wherever the digits left are a multiple of three: 1234567 has seven digits,
    // so before index 1 (six left) and index 4 (three left).
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string TimeToStringMMSS(int seconds) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%d:%02d", (seconds % 3600) / 60, seconds % 60);
  return buffer;
}

void GetHash(const void* data, size_t length, unsigned char out[GET_HASH_LENGTH]) {
  const uint64_t* key = HashKey();
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  for (size_t lane = 0; lane < GET_HASH_LENGTH / 8; ++lane) {
    // Length and lane number enter the start value, so the four lanes differ from the outset and
    // empty data still gives a digest.
    uint64_t h = key[lane] ^ Mix64(length + lane);
    for (size_t i = 0; i < length; ++i) {
      h ^= bytes[i];
      h *= 0x100000001b3ULL;  // FNV-1a prime
    }
    // Each lane closes with its neighbour's key; the last one wraps round to the first.
    h = Mix64(h ^ key[(lane + 1) % (GET_HASH_LENGTH / 8)]);
    // Written low byte first, whatever the machine's byte order.
    for (int b = 0; b < 8; ++b) out[lane * 8 + b] = static_cast<unsigned char>(h >> (8 * b));
  }
}

bool NeedToDownloadFile(const std::string& path, int ageLimitSeconds) {
  auto* files = engine::FileUtils::getInstance();
  int64_t modified = 0;
  // A file whose time cannot be read counts as missing.
  if (!files->isFileExist(path) || !files->getFileModificationTime(path, modified)) return true;
  if (ageLimitSeconds < 0) return false;
  int64_t age = static_cast<int64_t>(GetCurrentDateTime()) - modified;
  if (age < 0) age = -age;
  // An age equal to the limit is still fresh: with a limit of 60, 60 seconds passes and 61 does
  // not.
  return age > ageLimitSeconds;
}

bool MakeDirectory(const char* path) {
  struct stat st;
  if (::stat(path, &st) == 0) return true;
  // The player's alone: the folders beside the record hold their pictures and downloads, and the
  // data folder itself the record with the Facebook token.
  return ::mkdir(path, 0700) == 0;
}

bool MakeDirectoryRecursive(char* path) {
  // Trying the whole path first is also what ends the recursion, at the nearest ancestor that
  // exists or can be made.
  if (MakeDirectory(path)) return true;
  size_t end = std::strlen(path);
  if (end > 0 && IsSeparator(path[end - 1])) --end;  // a trailing separator is cut first
  size_t separator = end;
  while (separator > 0 && !IsSeparator(path[separator - 1])) --separator;
  if (separator == 0) return false;  // no separator left
  --separator;
  char saved = path[separator];
  // Cuts the text to the parent: "/a/b/c/" becomes "/a/b" for the recursive call.
  path[separator] = '\0';
  bool parentMade = MakeDirectoryRecursive(path);
  // Restored even when the parent failed, and before the last step, which needs the full path
  // again.
  path[separator] = saved;
  return parentMade && MakeDirectory(path);
}

bool MakeDirectoryRecursive(const std::string& path) {
  std::vector<char> buffer(path.begin(), path.end());
  buffer.push_back('\0');
  return MakeDirectoryRecursive(buffer.data());
}

void UpOneDirectory(char* path) {
  size_t length = std::strlen(path);
  if (length < 3) return;  // the search starts at length - 2 and stops before index 0
  // In "/x/y/files/" the search starts at the final "s", stops at index 4 and ends the text after
  // it. Stopping at 1 also keeps the unsigned index from wrapping.
  for (size_t i = length - 2; i >= 1; --i) {
    if (IsSeparator(path[i])) {
      path[i + 1] = '\0';
      return;
    }
  }
}

std::string UpOneDirectory(const std::string& path) {
  std::vector<char> buffer(path.begin(), path.end());
  buffer.push_back('\0');
  UpOneDirectory(buffer.data());
  return std::string(buffer.data());
}
