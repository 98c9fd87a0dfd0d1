/*
 * Loads sprite sheets and serves their frames by name. A sheet is read into a ValueMap, its
 * texture is found or loaded, and addSpriteFramesWithDictionary turns each readable entry into a
 * SpriteFrame. Three tables have to stay in step: m_frames maps a name to its frame,
 * m_framesOfSheet a sheet to its names, and m_sheetOfFrame a name back to its sheet. Sheets are
 * keyed by resolved path through sheetKey, so lookups, loading and removal must all use the same
 * key.
 */
#include "engine/scene/SpriteFrameCache.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/TextureCache.h"

namespace engine {
namespace {

SpriteFrameCache* g_frameCache = nullptr;

// The numbers of "{{x,y},{w,h}}" or "{x,y}", in order; false when anything else is in the text or
// the count is not `count`.
bool parseNumbers(const std::string& text, size_t count, std::vector<float>& out) {
  out.clear();
  const char* p = text.c_str();
  while (*p) {
    char c = *p;
    // Braces, commas and blanks are skipped as plain separators without checking how they nest, so
    // "{{1,2},{3,4}}" yields 1, 2, 3, 4.
    if (c == '{' || c == '}' || c == ',' || c == ' ' || c == '\t') {
      ++p;
      continue;
    }
    char* end = nullptr;
    // strtof sets errno on a range error but does not clear it on success, so an older error would
    // otherwise be taken for this number's.
    errno = 0;
    float v = std::strtof(p, &end);
    // An unmoved end pointer means the text is not a number. The finite check is needed because
    // strtof also accepts "inf" and "nan".
    if (end == p || errno == ERANGE || !std::isfinite(v)) return false;
    out.push_back(v);
    p = end;
  }
  return out.size() == count;
}

// Refuses negative sizes but lets a negative origin through; addSpriteFramesWithDictionary rejects
// that later against the texture. On failure the output is left untouched.
bool parseRect(const Value& value, Rect& out) {
  std::vector<float> n;
  if (value.getType() != Value::Type::STRING || !parseNumbers(value.asString(), 4, n)) return false;
  if (n[2] < 0 || n[3] < 0) return false;
  out = Rect(n[0], n[1], n[2], n[3]);
  return true;
}

bool parsePair(const Value& value, float& a, float& b) {
  std::vector<float> n;
  if (value.getType() != Value::Type::STRING || !parseNumbers(value.asString(), 2, n)) return false;
  a = n[0];
  b = n[1];
  return true;
}

// Keeps the trailing slash, so a file name can be appended directly: "ui/menu.plist" gives "ui/",
// and a bare name gives an empty string.
std::string directoryOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// How far right and down the sheet's frames reach on its texture, plus a margin for the texels a
// filtered edge samples: the rest of the texture is never drawn.
// Where a frame's far edge lands, in whole texels: a sheet file may give any number, and one past
// what an int holds (or no number at all) must not make the conversion undefined.
int reachOf(float edge) {
  constexpr float kFar = 1e9f;  // far past any texture: the caller keeps to the texture's size
  // Written as a negation so that NaN, for which every comparison is false, ends up here too and
  // never reaches the conversion to int.
  if (!(edge > 0.0f)) return 0;
  return edge >= kFar ? static_cast<int>(kFar) : static_cast<int>(std::ceil(edge));
}

// Takes the largest right and bottom edge over the readable frames. A rotated frame covers its
// height across and its width down: 30x50 at (100, 0) reaches 150 by 30, which the margin makes
// 152 by 32. With no readable frame the result stays 0 x 0, which textureForSheet uses to mean the
// whole texture.
void usedExtent(const ValueMap& sheet, int& width, int& height) {
  width = height = 0;
  auto framesIt = sheet.find("frames");
  if (framesIt == sheet.end() || framesIt->second.getType() != Value::Type::MAP) return;
  constexpr int kMargin = 2;
  for (const auto& entry : framesIt->second.asValueMap()) {
    if (entry.second.getType() != Value::Type::MAP) continue;
    const ValueMap& f = entry.second.asValueMap();
    Rect rect;
    auto frameValue = f.find("frame");
    if (frameValue == f.end() || !parseRect(frameValue->second, rect)) continue;
    auto r = f.find("rotated");
    const bool rotated = r != f.end() && r->second.asBool();
    const float coverW = rotated ? rect.size.height : rect.size.width;
    const float coverH = rotated ? rect.size.width : rect.size.height;
    width = std::max(width, reachOf(rect.origin.x + coverW) + kMargin);
    height = std::max(height, reachOf(rect.origin.y + coverH) + kMargin);
  }
}

}  // namespace

// The purge hook is registered together with the instance, so the cache is deleted when the
// Director runs its hooks.
SpriteFrameCache* SpriteFrameCache::getInstance() {
  if (g_frameCache == nullptr) {
    g_frameCache = new SpriteFrameCache();
    Director::addPurgeHook("SpriteFrameCache", [] { SpriteFrameCache::purgeInstance(); });
  }
  return g_frameCache;
}

void SpriteFrameCache::purgeInstance() {
  delete g_frameCache;
  // Cleared so that a later getInstance builds a fresh cache; pointers obtained before the purge
  // are dead.
  g_frameCache = nullptr;
}

// Different spellings that resolve to the same file share one key. A name that resolves to nothing
// is used as it stands.
std::string SpriteFrameCache::sheetKey(const std::string& plist) const {
  std::string full = FileUtils::getInstance()->fullPathForFilename(plist);
  return full.empty() ? plist : full;
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
  return m_framesOfSheet.count(sheetKey(plist)) != 0;
}

// Chooses the texture from the sheet's metadata, or failing that from the sheet's own name, and
// passes on the extent its frames use so that the rest of the image need not be kept.
Texture2D* SpriteFrameCache::textureForSheet(const std::string& sheetPath, const ValueMap& sheet, bool decodeWhenDrawn) const {
  int usedWidth = 0, usedHeight = 0;
  usedExtent(sheet, usedWidth, usedHeight);
  TextureCache* textures = TextureCache::getInstance();
  std::string textureName;
  auto meta = sheet.find("metadata");
  if (meta != sheet.end() && meta->second.getType() == Value::Type::MAP) {
    const ValueMap& m = meta->second.asValueMap();
    auto name = m.find("textureFileName");
    if (name != m.end()) textureName = name->second.asString();
    // 0 x 0: the whole texture.
    auto whole = m.find("keepWholeTexture");
    if (whole != m.end() && whole->second.asBool()) usedWidth = usedHeight = 0;
  }
  if (textureName.empty()) {
    // "ui/menu.plist" without a texture name in its metadata leads to "ui/menu.png".
    size_t dot = sheetPath.find_last_of('.');
    textureName = (dot == std::string::npos ? sheetPath : sheetPath.substr(0, dot)) + ".png";
    return decodeWhenDrawn ? textures->addImageDecodedWhenDrawn(textureName, usedWidth, usedHeight) : textures->addImage(textureName, usedWidth, usedHeight);
  }
  // Next to the sheet first, then wherever the search paths find it.
  FileUtils* files = FileUtils::getInstance();
  std::string beside = directoryOf(sheetPath) + textureName;
  if (!files->isAbsolutePath(textureName) && files->isFileExist(beside)) return decodeWhenDrawn ? textures->addImageDecodedWhenDrawn(beside, usedWidth, usedHeight) : textures->addImage(beside, usedWidth, usedHeight);
  return decodeWhenDrawn ? textures->addImageDecodedWhenDrawn(textureName, usedWidth, usedHeight) : textures->addImage(textureName, usedWidth, usedHeight);
}

// Checks only that a "frames" entry exists; whether it is a map is checked in
// addSpriteFramesWithDictionary. The resolved path is handed back because it becomes the sheet's
// key.
bool SpriteFrameCache::readSheet(const std::string& plist, std::string& fullPath, ValueMap& sheet) const {
  fullPath = FileUtils::getInstance()->fullPathForFilename(plist);
  if (fullPath.empty()) {
    engine::log("SpriteFrameCache: sheet \"%s\" not found", plist.c_str());
    return false;
  }
  sheet = FileUtils::getInstance()->getValueMapFromFile(fullPath);
  if (sheet.find("frames") == sheet.end()) {
    engine::log("SpriteFrameCache: \"%s\" is not a sprite sheet", plist.c_str());
    return false;
  }
  return true;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) { return addSheet(plist, false); }

bool SpriteFrameCache::addSpriteFramesDecodedWhenDrawn(const std::string& plist) { return addSheet(plist, true); }

// Collects the textures from the frames still registered for the sheet. The set matters because
// many frames share one texture, and prefetchSheet and releaseSheetPixels should call each texture
// once. An unknown sheet gives an empty set, so those two then do nothing.
std::set<Texture2D*> SpriteFrameCache::texturesOfSheet(const std::string& plist) const {
  std::set<Texture2D*> textures;
  auto names = m_framesOfSheet.find(sheetKey(plist));
  if (names == m_framesOfSheet.end()) return textures;
  for (const std::string& name : names->second) {
    auto frame = m_frames.find(name);
    if (frame != m_frames.end() && frame->second->getTexture() != nullptr) textures.insert(frame->second->getTexture());
  }
  return textures;
}

void SpriteFrameCache::prefetchSheet(const std::string& plist) {
  for (Texture2D* texture : texturesOfSheet(plist)) texture->prefetchPixels();
}

void SpriteFrameCache::releaseSheetPixels(const std::string& plist) {
  for (Texture2D* texture : texturesOfSheet(plist)) texture->releasePixels();
}

// A sheet that is not loaded has no textures to wait for, so the answer is true.
bool SpriteFrameCache::isSheetReadyWithoutWaiting(const std::string& plist) const {
  for (Texture2D* texture : texturesOfSheet(plist)) {
    if (!texture->isReadyWithoutWaiting()) return false;
  }
  return true;
}

// A sheet that is already loaded returns at once, so decodeWhenDrawn has no effect on it. The
// resolved path is passed on as the source to match what sheetKey looks up.
bool SpriteFrameCache::addSheet(const std::string& plist, bool decodeWhenDrawn) {
  if (isSpriteFramesWithFileLoaded(plist)) return true;
  std::string full;
  ValueMap sheet;
  if (!readSheet(plist, full, sheet)) return false;
  Texture2D* texture = textureForSheet(full, sheet, decodeWhenDrawn);
  if (texture == nullptr) {
    engine::log("SpriteFrameCache: no texture for sheet \"%s\"", plist.c_str());
    return false;
  }
  return addSpriteFramesWithDictionary(sheet, texture, full);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
  // Checked before the image is loaded, so a repeated call does not touch the TextureCache.
  if (isSpriteFramesWithFileLoaded(plist)) return true;
  Texture2D* texture = TextureCache::getInstance()->addImage(textureFile);
  if (texture == nullptr) return false;
  return addSpriteFramesWithFile(plist, texture);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture) {
  if (isSpriteFramesWithFileLoaded(plist)) return true;
  std::string full;
  ValueMap sheet;
  if (texture == nullptr || !readSheet(plist, full, sheet)) return false;
  return addSpriteFramesWithDictionary(sheet, texture, full);
}

// A bad frame is logged and skipped while the others still load, so true means the sheet was taken
// in, not that every frame was. The size check against the metadata only logs; the bounds test on
// each frame decides what is kept.
bool SpriteFrameCache::addSpriteFramesWithDictionary(const ValueMap& sheet, Texture2D* texture, const std::string& source) {
  auto framesIt = sheet.find("frames");
  if (texture == nullptr || framesIt == sheet.end() || framesIt->second.getType() != Value::Type::MAP) {
    engine::log("SpriteFrameCache: \"%s\" has no frames", source.c_str());
    return false;
  }
  auto meta = sheet.find("metadata");
  if (meta != sheet.end()) {
    auto size = meta->second.asValueMap().find("size");
    float w = 0, h = 0;
    // A texture cut down to the corner its frames use is the sheet's texture too.
    int usedWidth = 0, usedHeight = 0;
    usedExtent(sheet, usedWidth, usedHeight);
    const auto fits = [](float expected, int used, int actual) {
      // With 1024 expected and 600 used, actual sizes of 1024 or 600 to 1023 fit, while 500 and
      // 2048 do not. The minimum is there because the margin can push the used extent past the
      // expected size.
      return actual == expected || (actual < expected && actual >= std::min(static_cast<float>(used), expected));
    };
    if (size != meta->second.asValueMap().end() && parsePair(size->second, w, h) &&
        (!fits(w, usedWidth, texture->getPixelsWide()) || !fits(h, usedHeight, texture->getPixelsHigh()))) {
      engine::log("SpriteFrameCache: \"%s\" expects a %gx%g texture, its texture is %dx%d", source.c_str(),
                  static_cast<double>(w), static_cast<double>(h), texture->getPixelsWide(), texture->getPixelsHigh());
    }
  }
  // This creates the sheet's entry before any frame is read, so the sheet counts as loaded from
  // here on.
  std::set<std::string>& names = m_framesOfSheet[source];
  for (const auto& entry : framesIt->second.asValueMap()) {
    const std::string& name = entry.first;
    const ValueMap& f = entry.second.asValueMap();
    Rect rect;
    auto frameValue = f.find("frame");
    if (frameValue == f.end() || !parseRect(frameValue->second, rect)) {
      engine::log("SpriteFrameCache: frame \"%s\" of \"%s\" has no readable rectangle", name.c_str(), source.c_str());
      continue;
    }
    bool rotated = false;
    auto r = f.find("rotated");
    if (r != f.end()) rotated = r->second.asBool();
    // A rotated frame covers height × width pixels of the texture.
    float coverW = rotated ? rect.size.height : rect.size.width;
    float coverH = rotated ? rect.size.width : rect.size.height;
    // In a 1024 wide texture, a 30x50 frame at x = 980 reaches 1010 and fits upright, but turned
    // it reaches 1030 and is skipped.
    if (rect.origin.x < 0 || rect.origin.y < 0 || rect.origin.x + coverW > texture->getPixelsWide() ||
        rect.origin.y + coverH > texture->getPixelsHigh()) {
      engine::log("SpriteFrameCache: frame \"%s\" of \"%s\" lies outside its texture", name.c_str(), source.c_str());
      continue;
    }
    Vec2 offset;
    auto o = f.find("offset");
    if (o != f.end() && !parsePair(o->second, offset.x, offset.y)) {
      engine::log("SpriteFrameCache: frame \"%s\" of \"%s\" has an unreadable offset", name.c_str(), source.c_str());
      continue;
    }
    // Stays at the rectangle's size when the sheet gives no source size, which means an untrimmed
    // frame.
    Size original = rect.size;
    auto s = f.find("sourceSize");
    if (s != f.end() && !parsePair(s->second, original.width, original.height)) {
      engine::log("SpriteFrameCache: frame \"%s\" of \"%s\" has an unreadable source size", name.c_str(), source.c_str());
      continue;
    }
    SpriteFrame* frame = SpriteFrame::createWithTexture(texture, rect, rotated, offset, original);
    if (frame == nullptr) continue;
    // Must come before the two lines below: addSpriteFrame strips the name of any sheet it had,
    // and only then is it assigned to this one. A name found in two sheets therefore belongs to
    // the one loaded last.
    addSpriteFrame(frame, name);
    names.insert(name);
    m_sheetOfFrame[name] = source;
  }
  return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
  if (frame == nullptr) return;
  m_frames[name] = frame;
  // A frame put in by hand belongs to no sheet, even if a sheet had one of that name.
  auto owner = m_sheetOfFrame.find(name);
  if (owner != m_sheetOfFrame.end()) {
    // Taking the name off the sheet's list keeps a later removeSpriteFramesFromFile from deleting
    // the new frame.
    m_framesOfSheet[owner->second].erase(name);
    m_sheetOfFrame.erase(owner);
  }
}

// The cache keeps its own reference and returns a plain pointer, so a caller that needs the frame
// after it is removed here must hold a reference too.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
  auto it = m_frames.find(name);
  if (it == m_frames.end()) {
    engine::log("SpriteFrameCache: no sprite frame named \"%s\"", name.c_str());
    return nullptr;
  }
  return it->second.get();
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
  auto sheet = m_framesOfSheet.find(sheetKey(plist));
  if (sheet == m_framesOfSheet.end()) return;
  for (const std::string& name : sheet->second) {
    m_frames.erase(name);
    m_sheetOfFrame.erase(name);
  }
  // The sheet's entry goes last because the loop above walks the set of names stored in it.
  m_framesOfSheet.erase(sheet);
}

// Keeps all three tables in step for one name. The sheet's entry stays even when its last name
// goes, so isSpriteFramesWithFileLoaded still reports it.
void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
  m_frames.erase(name);
  auto owner = m_sheetOfFrame.find(name);
  if (owner != m_sheetOfFrame.end()) {
    m_framesOfSheet[owner->second].erase(name);
    m_sheetOfFrame.erase(owner);
  }
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
  std::vector<std::string> unused;
  for (const auto& entry : m_frames) {
    // A count of 1 means that only m_frames holds the frame; one shown by a sprite has at least
    // one more. Names are gathered first because erasing during the walk would invalidate the
    // iterator.
    if (entry.second->getReferenceCount() == 1) unused.push_back(entry.first);
  }
  for (const std::string& name : unused) removeSpriteFrameByName(name);
}

void SpriteFrameCache::removeSpriteFrames() {
  m_frames.clear();
  m_framesOfSheet.clear();
  m_sheetOfFrame.clear();
}

// Searches by object identity through the whole table, so its cost grows with the number of
// frames. Null or an unregistered frame gives an empty string, and a frame stored under several
// names gives the first one met.
std::string SpriteFrameCache::getNameOfSpriteFrame(const SpriteFrame* frame) const {
  if (frame == nullptr) return std::string();
  for (const auto& entry : m_frames) {
    if (entry.second.get() == frame) return entry.first;
  }
  return std::string();
}

}  // namespace engine
