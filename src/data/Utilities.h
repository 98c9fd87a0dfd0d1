#pragma once
// Small helpers the whole game shares: the economy clock, rounding, number and time texts, the
// round guard's digest, the stale-download rule and directory helpers.
#include <cstddef>
#include <functional>
#include <string>

// The device clock in whole seconds since 1970-01-01 UTC. Every economy timer (hearts, rewarded
// videos, cache ages) reads it, so moving the clock moves them.
int GetCurrentDateTime();
// Replaces the clock behind GetCurrentDateTime (tests move time with it); an empty function goes
// back to the system clock.
void SetCurrentDateTimeSource(std::function<int()> source);

// Half away from zero: 2.5 -> 3, -2.5 -> -3, -0.4 -> -0.
float MyRound(float x);

// Decimal with "," between groups of three digits (1234567 -> "1,234,567"); negative numbers give
// an empty text.
std::string NumberFormat(int n);

// "%d:%02d" of the minutes and seconds inside the hour: whole hours are dropped (3700 -> "1:40").
std::string TimeToStringMMSS(int seconds);

// Keyed digest for in-memory guards. The key is drawn once per process, so digests are only
// comparable within one run and nothing that is saved may depend on them.
constexpr size_t GET_HASH_LENGTH = 32;
void GetHash(const void* data, size_t length, unsigned char out[GET_HASH_LENGTH]);

// True when the file is missing; false when it exists and the limit is negative; otherwise true
// exactly when its modification time is more than ageLimitSeconds away from now, in either
// direction (a file dated in the future counts as stale too).
bool NeedToDownloadFile(const std::string& path, int ageLimitSeconds);

// True when the path exists already, else whether creating it (permissions 0700) worked.
bool MakeDirectory(const char* path);
// Creates the directory and its missing parents ("/" and "\" both separate). The text is changed
// while it works and restored before it returns.
bool MakeDirectoryRecursive(char* path);
bool MakeDirectoryRecursive(const std::string& path);
// Removes the last component and keeps the separator before it: "/x/y/files/" -> "/x/y/". A
// trailing separator is skipped and the first character never examined; a text without a
// separator stays as it is.
void UpOneDirectory(char* path);
std::string UpOneDirectory(const std::string& path);
