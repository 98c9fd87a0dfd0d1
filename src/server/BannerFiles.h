#pragma once
// Where sponsor banners are kept: the "ads_banner/" folder of the cache directory, one file per
// catalogue key. The key comes from the server's pack list, so it is only ever used as a plain
// file name inside that folder.
#include <string>

// The banner folder, ending with "/".
std::string BannerDirectory();
// True (with the file's path) when key is a plain file name: letters, digits, "-", "_" and ".",
// not starting with "." and at most 64 characters. Anything else (empty, "..", a separator)
// could name a file elsewhere and is refused.
bool BannerFilePath(const std::string& key, std::string& path);
// True for an absolute http or https URL (the scheme in any case).
bool IsWebUrl(const std::string& url);
