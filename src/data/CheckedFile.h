#pragma once
// Whole files in the checked compressed container whose payload is one framed text: the save
// file and the pack cache files.
//
// Writing never leaves a broken file where a good one was: the container goes to a temporary
// file in the same folder, which is flushed to the disk and then renamed over the target, and
// the folder is flushed too. On any failure the temporary file is removed and whatever was at
// the target stays as it was.
#include <string>
#include <vector>

#include "engine/base/Value.h"

// Why a checked file did not read: nothing there, there but not readable (permissions, a read
// error, no regular file), or read whole and found damaged (check, framing or text).
enum class ECheckedRead { OK, MISSING, UNREADABLE, DAMAGED };

// The file is the player's alone (0600) unless uMode says otherwise (packaged files are 0644).
bool WriteCheckedTextFile(const std::string& rsPath, const std::vector<unsigned char>& raKey,
                          const std::string& rsText, unsigned uMode = 0600);
// False (with the stream layer's log lines) when the file is missing, fails its check or does
// not hold a framed text; the text is then left unchanged.
bool ReadCheckedTextFile(const std::string& rsPath, const std::vector<unsigned char>& raKey,
                         std::string& rsText);
ECheckedRead ReadCheckedTextFileStatus(const std::string& rsPath, const std::vector<unsigned char>& raKey,
                                       std::string& rsText, std::string* psReason = nullptr);

// The same with a value map as its property-list text.
bool WriteCheckedValueMapFile(const std::string& rsPath, const std::vector<unsigned char>& raKey,
                              const engine::ValueMap& rmMap, unsigned uMode = 0600);
// Also false when the text is not a property list holding a dict; the map is then unchanged.
bool ReadCheckedValueMapFile(const std::string& rsPath, const std::vector<unsigned char>& raKey,
                             engine::ValueMap& rmMap);
ECheckedRead ReadCheckedValueMapFileStatus(const std::string& rsPath, const std::vector<unsigned char>& raKey,
                                           engine::ValueMap& rmMap, std::string* psReason = nullptr);

// Removes the temporary files ("<name>.tmp.<pid>") that saves killed part way left in a folder.
// Only safe while this process holds the folder (CDataFolderLock). Returns how many went.
int RemoveStaleTemporaryFiles(const std::string& rsFolder);

// Copies a damaged file beside itself as "<path>.damaged-<time>" before it is replaced, keeping
// the newest iKeep such copies. False when the file could not be read or the copy not written.
bool KeepDamagedCopy(const std::string& rsPath, long long llTime, int iKeep = 3);
