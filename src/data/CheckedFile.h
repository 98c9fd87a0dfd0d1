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

bool WriteCheckedTextFile(const std::string& rsPath, const std::vector<unsigned char>& raKey,
                          const std::string& rsText);
// False (with the stream layer's log lines) when the file is missing, fails its check or does
// not hold a framed text; the text is then left unchanged.
bool ReadCheckedTextFile(const std::string& rsPath, const std::vector<unsigned char>& raKey,
                         std::string& rsText);

// The same with a value map as its property-list text.
bool WriteCheckedValueMapFile(const std::string& rsPath, const std::vector<unsigned char>& raKey,
                              const engine::ValueMap& rmMap);
// Also false when the text is not a property list holding a dict; the map is then unchanged.
bool ReadCheckedValueMapFile(const std::string& rsPath, const std::vector<unsigned char>& raKey,
                             engine::ValueMap& rmMap);
