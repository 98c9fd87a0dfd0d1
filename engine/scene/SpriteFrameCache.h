#pragma once
// Sprite frames by name, loaded from sprite sheets.
//
// A sheet is a property list:
//   "frames"   { frame name: { "frame": "{{x,y},{w,h}}", "offset": "{x,y}", "rotated": bool,
//                              "sourceSize": "{w,h}" } }      (pixels; offset and sourceSize optional)
//   "metadata" { "textureFileName": name, "size": "{w,h}", "keepWholeTexture": bool }
// A texture is cut down to the corner its frames reach unless "keepWholeTexture" is true (a
// power-of-two texture whose frames must sample exactly as they would in a bigger sheet).
// The texture name is taken next to the sheet first, then through the search paths; a sheet
// without one uses its own name with ".png". A frame that cannot be read is skipped with a log
// line; the others load.
#include <map>
#include <set>
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/base/Value.h"
#include "engine/scene/SpriteFrame.h"

namespace engine {

class SpriteFrameCache {
 public:
  // Created on first use; purged with the Director.
  static SpriteFrameCache* getInstance();
  static void purgeInstance();

  // Loads a sheet once (a second call for the same file does nothing and succeeds). False when
  // the sheet or its texture cannot be read.
  bool addSpriteFramesWithFile(const std::string& plist);
  // The same for a sheet of a screen not shown yet: its frames are there at once, its texture's
  // pixels are decoded when first drawn or when prefetchSheet asks for them ahead.
  bool addSpriteFramesDecodedWhenDrawn(const std::string& plist);
  // Starts decoding a loaded sheet's pixels on a worker thread (see Texture2D::prefetchPixels).
  void prefetchSheet(const std::string& plist);
  // Gives back the decoded pixels of a loaded sheet's textures (see Texture2D::releasePixels);
  // its frames stay, and the pixels are made again when next drawn or prefetched.
  void releaseSheetPixels(const std::string& plist);
  // Whether a loaded sheet's first draw would find every texture's pixels without waiting (see
  // Texture2D::isReadyWithoutWaiting); true for a sheet that is not loaded.
  bool isSheetReadyWithoutWaiting(const std::string& plist) const;
  bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
  bool addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
  // Frames of an already-read sheet; `source` names it for removeSpriteFramesFromFile and logs.
  bool addSpriteFramesWithDictionary(const ValueMap& sheet, Texture2D* texture, const std::string& source);
  bool isSpriteFramesWithFileLoaded(const std::string& plist) const;

  // A frame under a name; an existing frame of that name is replaced.
  void addSpriteFrame(SpriteFrame* frame, const std::string& name);
  // Null, with a debug-log line naming it, when there is no such frame.
  SpriteFrame* getSpriteFrameByName(const std::string& name) const;
  // The name a frame is known by here; empty for a frame the cache does not hold. A linear
  // search, for tools and tests rather than every frame.
  std::string getNameOfSpriteFrame(const SpriteFrame* frame) const;
  bool hasSpriteFrame(const std::string& name) const { return m_frames.count(name) != 0; }

  // Removes the frames the sheet added (frames of the same name added later by others stay).
  void removeSpriteFramesFromFile(const std::string& plist);
  void removeSpriteFrameByName(const std::string& name);
  // Frames nothing but the cache holds.
  void removeUnusedSpriteFrames();
  void removeSpriteFrames();

  size_t getSpriteFrameCount() const { return m_frames.size(); }

 private:
  std::string sheetKey(const std::string& plist) const;
  // Finds and reads a sheet file; false, with a log line, when it is missing or not a sheet.
  bool readSheet(const std::string& plist, std::string& fullPath, ValueMap& sheet) const;
  Texture2D* textureForSheet(const std::string& sheetPath, const ValueMap& sheet, bool decodeWhenDrawn = false) const;
  bool addSheet(const std::string& plist, bool decodeWhenDrawn);
  // The textures a loaded sheet's frames are cut from (none for a sheet not loaded).
  std::set<Texture2D*> texturesOfSheet(const std::string& plist) const;

  std::map<std::string, RefPtr<SpriteFrame>> m_frames;
  // Sheet key -> names it added, and which sheet added each name.
  std::map<std::string, std::set<std::string>> m_framesOfSheet;
  std::map<std::string, std::string> m_sheetOfFrame;
};

}  // namespace engine
