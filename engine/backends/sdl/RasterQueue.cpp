#include "engine/backends/sdl/RasterQueue.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace engine {
namespace {

static_assert(sizeof(RasterVertex) == 20, "vertices are hashed as raw bytes: no padding");

inline uint64_t mix(uint64_t h, uint64_t word) {
  h ^= word;
  h *= 0x9E3779B97F4A7C15ull;
  return h ^ (h >> 29);
}

uint64_t hashBytes(const void* data, size_t size, uint64_t h) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  for (; size >= 8; size -= 8, p += 8) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    h = mix(h, word);
  }
  uint64_t tail = 0;
  std::memcpy(&tail, p, size);
  return mix(h, tail ^ (static_cast<uint64_t>(size) << 56));
}

// The tile range a coordinate range touches, one pixel of margin each side (edges round outwards).
inline bool tileRange(float lo, float hi, int tileSize, int tiles, int& first, int& last) {
  if (!(lo <= hi)) return false;  // also not numbers
  const float a = std::floor(lo) - 1.0f, b = std::ceil(hi) + 1.0f;
  if (b < 0.0f || a >= static_cast<float>(tileSize) * tiles) return false;
  first = a <= 0.0f ? 0 : static_cast<int>(a) / tileSize;
  last = std::min(tiles - 1, static_cast<int>(std::min(b, static_cast<float>(tileSize) * tiles)) / tileSize);
  return first <= last;
}

}  // namespace

int RasterQueue::defaultThreadCount() {
  if (const char* text = std::getenv("HF_RENDER_THREADS")) {
    const int n = std::atoi(text);
    if (n >= 1 && n <= 16) return n;
  }
  const unsigned cores = std::thread::hardware_concurrency();
  return static_cast<int>(std::max(1u, std::min(4u, cores)));
}

RasterQueue::RasterQueue(int threads) {
  threads = std::max(1, std::min(16, threads));
  for (int i = 1; i < threads; ++i) m_workers.emplace_back([this] { workerLoop(); });
}

RasterQueue::~RasterQueue() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopping = true;
  }
  m_wake.notify_all();
  for (std::thread& worker : m_workers) worker.join();
}

void RasterQueue::setReuseTiles(bool reuse) {
  m_reuseTiles = reuse;
  if (!reuse) {
    invalidate();
    m_texelCopies.clear();
    m_texelCopyBytes = 0;
  }
}

void RasterQueue::clearTo(const uint8_t rgba[4]) {
  // Whatever was queued before is painted over anyway.
  discard();
  std::copy(rgba, rgba + 4, m_clearColour);
  m_clearPending = true;
}

void RasterQueue::discard() {
  m_vertices.clear();
  m_triangles.clear();
  m_batches.clear();
  m_clearPending = false;
}

bool RasterQueue::samples(const uint8_t* textureRgba) const {
  for (const Batch& batch : m_batches) {
    if (batch.textured && batch.count > 0 && batch.texture.rgba == textureRgba) return true;
  }
  return false;
}

void RasterQueue::beginBatch(const RasterClip& clip, const RasterTexture* texture, const BlendFunc& blend) {
  Batch batch;
  batch.clip = clip;
  batch.textured = texture != nullptr;
  batch.texture = texture != nullptr ? *texture : RasterTexture();
  batch.blend = blend;
  batch.first = m_triangles.size();
  batch.count = 0;
  batch.rectKnown = 0;
  batch.reachesDirty = false;
  batch.texelRect = RasterClip{0, 0, 0, 0};
  const int64_t fields[] = {clip.x0,
                            clip.y0,
                            clip.x1,
                            clip.y1,
                            batch.textured,
                            static_cast<int64_t>(reinterpret_cast<uintptr_t>(batch.texture.rgba)),
                            batch.texture.width,
                            batch.texture.height,
                            batch.texture.repeatU | batch.texture.repeatV << 1 | batch.texture.nearest << 2,
                            static_cast<int64_t>(batch.texture.identity),
                            blend.src,
                            blend.dst};
  batch.hash = hashBytes(fields, sizeof fields, 0x6A09E667F3BCC909ull);
  m_batches.push_back(batch);
}

void RasterQueue::addTriangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c) {
  if (m_batches.empty()) return;
  m_vertices.push_back(a);
  m_vertices.push_back(b);
  m_vertices.push_back(c);
  TriangleInfo info;
  info.hash = hashBytes(&m_vertices[m_vertices.size() - 3], 3 * sizeof(RasterVertex), 0xBB67AE8584CAA73Bull);
  // Which tiles it touches is found at flush time, when the surface (and so the tiles) is known.
  info.column0 = info.row0 = 0;
  info.column1 = info.row1 = -1;
  info.opensOpaquePair = false;
  info.opaque = RasterClip{0, 0, 0, 0};
  m_triangles.push_back(info);
  ++m_batches.back().count;
}

void RasterQueue::markLastPairOpaque(const RasterClip& opaque) {
  if (m_batches.empty() || m_batches.back().count < 2 || opaque.x0 >= opaque.x1 || opaque.y0 >= opaque.y1) return;
  TriangleInfo& first = m_triangles[m_triangles.size() - 2];
  first.opensOpaquePair = true;
  first.opaque = opaque;
}

void RasterQueue::layOutTiles(const RasterSurface& surface) {
  if (surface.width != m_surface.width || surface.height != m_surface.height || surface.rgba != m_surface.rgba) {
    m_previousTiles.clear();
    dropLayers();
    m_keptKnown.clear();
  }
  m_surface = surface;
  // Eight columns and rows of 32 pixels: small enough that a little animation redraws little,
  // large enough that a full-screen quad is not set up hundreds of times (measured with the
  // title and busy-round benchmarks).
  m_tileWidth = std::max(16, (surface.width / 8 + 15) / 16 * 16);
  m_tileHeight = 32;
  m_columns = (surface.width + m_tileWidth - 1) / m_tileWidth;
  m_rows = (surface.height + m_tileHeight - 1) / m_tileHeight;
  m_tileCount = m_columns * m_rows;
  for (size_t t = 0; t < m_triangles.size(); ++t) {
    const RasterVertex* v = &m_vertices[t * 3];
    TriangleInfo& info = m_triangles[t];
    const float left = std::min({v[0].x, v[1].x, v[2].x}), right = std::max({v[0].x, v[1].x, v[2].x});
    const float top = std::min({v[0].y, v[1].y, v[2].y}), bottom = std::max({v[0].y, v[1].y, v[2].y});
    if (!tileRange(left, right, m_tileWidth, m_columns, info.column0, info.column1) ||
        !tileRange(top, bottom, m_tileHeight, m_rows, info.row0, info.row1)) {
      info.column0 = info.row0 = 0;
      info.column1 = info.row1 = -1;
    }
  }
}

void RasterQueue::flush(const RasterSurface& surface, bool frameComplete) {
  if (empty()) return;
  ++m_flushSerial;
  layOutTiles(surface);
  hashTiles();
  // Which tiles need drawing: all of them, or (for a whole frame) those whose content differs
  // from what they hold.
  const bool reuse = m_reuseTiles && frameComplete && m_clearPending;
  m_tileDrawn.assign(static_cast<size_t>(m_tileCount), 0);
  m_tileAreas.resize(static_cast<size_t>(m_tileCount));
  m_dirtyTiles.clear();
  m_common.clear();
  if (m_keptKnown.size() != static_cast<size_t>(m_tileCount)) {
    m_keptKnown.assign(static_cast<size_t>(m_tileCount), 0);
    m_keptEntries.resize(static_cast<size_t>(m_tileCount));
  }
  if (reuse) {
    if (m_previousTiles.size() != static_cast<size_t>(m_tileCount)) m_previousTiles.assign(static_cast<size_t>(m_tileCount), 0);
    for (int tile = 0; tile < m_tileCount; ++tile) {
      const uint64_t hash = m_tileHashes[static_cast<size_t>(tile)] | 1u;  // never the "nothing yet" mark
      uint64_t& held = m_previousTiles[static_cast<size_t>(tile)];
      if (held == hash) continue;
      // What it held is told apart from what it gets by their entries, where both are known.
      if (held == 0) m_keptKnown[static_cast<size_t>(tile)] = 0;
      held = hash;
      m_dirtyTiles.push_back(tile);
    }
    buildEntries();
    for (int tile : m_dirtyTiles) {
      const RasterClip whole = tileArea(tile);
      uint32_t common = 0;
      m_tileAreas[static_cast<size_t>(tile)] = m_keptKnown[static_cast<size_t>(tile)] ? changedArea(tile, whole, common) : whole;
      m_common.push_back(common);
    }
  } else {
    m_previousTiles.clear();
    std::fill(m_keptKnown.begin(), m_keptKnown.end(), 0);
    for (int tile = 0; tile < m_tileCount; ++tile) {
      m_tileAreas[static_cast<size_t>(tile)] = tileArea(tile);
      m_dirtyTiles.push_back(tile);
    }
    buildEntries();
  }
  // Sharing a frame makes it ready sooner but costs more CPU in all (waking the threads, setting
  // triangles up in more tiles): an idle screen's few changed tiles are drawn on this thread.
  const size_t worthSharing = static_cast<size_t>(std::max(12, m_tileCount / 4));
  const bool shared = !m_workers.empty() && m_dirtyTiles.size() >= worthSharing;
  m_plans.assign(static_cast<size_t>(m_tileCount), TilePlan());
  m_tilesFromLayers = 0;
  if (reuse && m_dirtyTiles.size() < static_cast<size_t>(m_tileCount)) {
    planLayers(m_common);
  } else if (!m_layers.empty() && m_dirtyTiles.size() == static_cast<size_t>(m_tileCount)) {
    // Everything changed (a new screen, a fade): the kept layers are of no more use.
    dropLayers();
  }
  for (int tile : m_dirtyTiles) m_tileDrawn[static_cast<size_t>(tile)] = 1;
  resetPreparedTriangles();
  m_batchesFromCopies = 0;
  if (m_reuseTiles && !m_texelCopies.empty() && !m_dirtyTiles.empty()) drawFromTexelCopies();
  m_nextTile.store(0);
  if (shared) {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      ++m_generation;
      m_busyWorkers = static_cast<int>(m_workers.size());
    }
    m_wake.notify_all();
    drawTiles();
    std::unique_lock<std::mutex> lock(m_mutex);
    m_done.wait(lock, [this] { return m_busyWorkers == 0; });
  } else {
    drawTiles();
  }
  if (reuse) keepEntries();
  if (m_reuseTiles) keepTexelCopies();
  discard();
}

bool RasterQueue::texelRectOf(Batch& batch) {
  if (batch.rectKnown != 0) return batch.rectKnown > 0;
  batch.rectKnown = -1;
  const RasterTexture& t = batch.texture;
  // A copy pays where the rectangle's rows are far apart in the texture: a narrow one's rows
  // already share pages.
  constexpr int kNarrowest = 256;
  if (!batch.textured || t.rgba == nullptr || t.repeatU || t.repeatV || t.width < kNarrowest || t.height <= 0 || batch.count == 0) {
    return false;
  }
  // Every pixel centre a triangle fills lies inside it, so its texel coordinates lie between its
  // vertices' (as prepareTriangle reckons them): a bilinear sample reads the texel there and the
  // next, and two texels of margin each side cover the rounding of where spans start and how
  // they step.
  const double shift = t.nearest ? 0.0 : 0.5, w = t.width, h = t.height;
  double u0 = HUGE_VAL, u1 = -HUGE_VAL, v0 = HUGE_VAL, v1 = -HUGE_VAL;
  const RasterVertex* v = &m_vertices[batch.first * 3];
  for (size_t i = 0; i < batch.count * 3; ++i) {
    const double u = v[i].u * w - shift, vv = v[i].v * h - shift;
    u0 = std::min(u0, u);
    u1 = std::max(u1, u);
    v0 = std::min(v0, vv);
    v1 = std::max(v1, vv);
  }
  constexpr double kFar = 1 << 24;  // also not numbers
  if (!(u0 > -kFar && u1 < kFar && v0 > -kFar && v1 < kFar)) return false;
  // Past an edge the texels are clamped to it, so a rectangle cut there reads the same ones.
  const RasterClip rect{std::max(0, static_cast<int>(std::floor(u0)) - 2), std::max(0, static_cast<int>(std::floor(v0)) - 2),
                        std::min(t.width, static_cast<int>(std::floor(u1)) + 4),
                        std::min(t.height, static_cast<int>(std::floor(v1)) + 4)};
  if (rect.x0 >= rect.x1 || rect.y0 >= rect.y1 || (rect.x1 - rect.x0) * 2 > t.width) return false;
  if (static_cast<size_t>(rect.x1 - rect.x0) * static_cast<size_t>(rect.y1 - rect.y0) * 4 > kTexelCopyBudget) return false;
  batch.texelRect = rect;
  batch.rectKnown = 1;
  return true;
}

namespace {
bool sameRect(const RasterClip& a, const RasterClip& b) { return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1; }
}  // namespace

void RasterQueue::drawFromTexelCopies() {
  for (Batch& batch : m_batches) {
    if (!batch.reachesDirty || !texelRectOf(batch)) continue;
    const RasterTexture& t = batch.texture;
    for (const TexelCopy& copy : m_texelCopies) {
      if (copy.texels == nullptr || copy.identity != t.identity || copy.source != t.rgba || copy.width != t.width ||
          copy.height != t.height || !sameRect(copy.rect, batch.texelRect)) {
        continue;
      }
      batch.texture.excerpt = copy.texels.get();
      batch.texture.excerptX = copy.rect.x0;
      batch.texture.excerptY = copy.rect.y0;
      batch.texture.excerptWidth = copy.rect.x1 - copy.rect.x0;
      batch.texture.excerptHeight = copy.rect.y1 - copy.rect.y0;
      ++m_batchesFromCopies;
      break;
    }
  }
}

void RasterQueue::keepTexelCopies() {
  // Not many rectangles are drawn frame after frame; the rest come and go.
  constexpr size_t kMostCopies = 48;
  constexpr uint32_t kIdleFlushes = 30;
  for (Batch& batch : m_batches) {
    if (!batch.textured || !batch.reachesDirty) continue;
    // Drawn at all: a triangle of it was set up for a tile.
    bool drawn = false;
    for (size_t t = batch.first; t < batch.first + batch.count && !drawn; ++t) {
      drawn = m_preparedState[t].load(std::memory_order_relaxed) == kPrepared;
    }
    if (!drawn) continue;
    if (batch.texture.excerpt != nullptr) {
      for (TexelCopy& copy : m_texelCopies) {
        if (copy.texels.get() == batch.texture.excerpt) copy.lastDrawn = m_flushSerial;
      }
      continue;
    }
    if (!texelRectOf(batch)) continue;
    const RasterTexture& t = batch.texture;
    TexelCopy* found = nullptr;
    for (TexelCopy& copy : m_texelCopies) {
      if (copy.identity == t.identity && copy.source == t.rgba && copy.width == t.width && copy.height == t.height &&
          sameRect(copy.rect, batch.texelRect)) {
        found = &copy;
        break;
      }
    }
    if (found == nullptr) {
      if (m_texelCopies.size() < kMostCopies) {
        m_texelCopies.push_back(TexelCopy{t.identity, t.rgba, t.width, t.height, batch.texelRect, nullptr, m_flushSerial});
      }
      continue;
    }
    const RasterClip& r = found->rect;
    const size_t rowBytes = static_cast<size_t>(r.x1 - r.x0) * 4, bytes = rowBytes * static_cast<size_t>(r.y1 - r.y0);
    const bool wanted = found->texels == nullptr && found->lastDrawn + 1 == m_flushSerial;
    if (wanted && m_texelCopyBytes + bytes > kTexelCopyBudget) {
      // Copies drawn neither in this flush nor the last (of pixels since changed, of a sprite
      // gone) make room.
      for (TexelCopy& stale : m_texelCopies) {
        if (stale.texels != nullptr && stale.lastDrawn + 1 < m_flushSerial) releaseTexels(stale);
      }
    }
    if (wanted && m_texelCopyBytes + bytes <= kTexelCopyBudget) {
      found->texels.reset(new uint8_t[bytes]);
      for (int y = r.y0; y < r.y1; ++y) {
        std::memcpy(found->texels.get() + static_cast<size_t>(y - r.y0) * rowBytes,
                    t.rgba + (static_cast<size_t>(y) * static_cast<size_t>(t.width) + static_cast<size_t>(r.x0)) * 4, rowBytes);
      }
      m_texelCopyBytes += bytes;
    }
    found->lastDrawn = m_flushSerial;
  }
  for (size_t i = m_texelCopies.size(); i-- > 0;) {
    TexelCopy& copy = m_texelCopies[i];
    if (m_flushSerial - copy.lastDrawn <= kIdleFlushes) continue;
    releaseTexels(copy);
    m_texelCopies.erase(m_texelCopies.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void RasterQueue::releaseTexels(TexelCopy& copy) {
  if (copy.texels == nullptr) return;
  m_texelCopyBytes -= static_cast<size_t>(copy.rect.x1 - copy.rect.x0) * static_cast<size_t>(copy.rect.y1 - copy.rect.y0) * 4;
  copy.texels.reset();
}

void RasterQueue::keepEntries() {
  for (int tile : m_dirtyTiles) {
    const TileEntry* e = m_entries.data() + m_entryStart[static_cast<size_t>(tile)];
    const uint32_t count = m_entryCount[static_cast<size_t>(tile)];
    std::vector<KeptEntry>& kept = m_keptEntries[static_cast<size_t>(tile)];
    kept.resize(count);
    for (uint32_t i = 0; i < count; ++i) kept[i] = KeptEntry{e[i].hash, e[i].reach};
    m_keptKnown[static_cast<size_t>(tile)] = 1;
  }
}

uint64_t RasterQueue::prefixHash(int tile, uint32_t entries) const {
  const TileEntry* e = m_entries.data() + m_entryStart[static_cast<size_t>(tile)];
  uint64_t h = 0x510E527FADE682D1ull;
  for (uint32_t i = 0; i < entries; ++i) h = mix(h, e[i].hash);
  return h;
}

void RasterQueue::dropLayers() {
  m_layers.clear();
  m_layerPixels.reset();
  m_layerSlotCount = 0;
  m_layerSlotsTouched = 0;
  m_freeLayerSlots.clear();
}

uint32_t* RasterQueue::layerSlot(int tile) const {
  return m_layerPixels.get() + static_cast<size_t>(m_layers[static_cast<size_t>(tile)].slot) * m_layerSlotPixels;
}

bool RasterQueue::reserveLayerSlots() {
  if (m_layerPixels) return true;
  // Slots of a whole number of pages each, as many as the budget holds: the memory is asked for
  // once, but only the pages of the slots handed out are ever touched (and so held), and all of
  // it goes back to the system at once.
  constexpr size_t kPage = 4096;
  const size_t slotBytes = (static_cast<size_t>(m_tileWidth) * static_cast<size_t>(m_tileHeight) * 4 + kPage - 1) / kPage * kPage;
  const size_t slots = std::min(static_cast<size_t>(m_tileCount), m_keptLayerBudget / slotBytes);
  if (slots == 0) return false;
  void* block = std::aligned_alloc(kPage, slotBytes * slots);
  if (block == nullptr) return false;
  m_layerPixels.reset(static_cast<uint32_t*>(block));
  m_layerSlotPixels = slotBytes / 4;
  m_layerSlotCount = static_cast<uint32_t>(slots);
  m_layerSlotsTouched = 0;
  m_freeLayerSlots.clear();
  return true;
}

int32_t RasterQueue::takeLayerSlot(int tile) {
  if (!m_freeLayerSlots.empty()) {
    const int32_t slot = m_freeLayerSlots.back();
    m_freeLayerSlots.pop_back();
    return slot;
  }
  // The layers unused longest give theirs, if they went unused for half a second of frames (an
  // animation's tiles use theirs every frame it moves; a tile something passed over once may not
  // need them again), before a slot never used is touched.
  constexpr uint32_t kIdleFlushes = 30;
  if (m_noIdleSlotAt != m_flushSerial) {
    int oldest = -1;
    for (int t = 0; t < static_cast<int>(m_layers.size()); ++t) {
      const TileLayers& layers = m_layers[static_cast<size_t>(t)];
      if (t == tile || layers.entries == 0 || m_flushSerial - layers.lastUsed < kIdleFlushes) continue;
      if (oldest < 0 || layers.lastUsed < m_layers[static_cast<size_t>(oldest)].lastUsed) oldest = t;
    }
    if (oldest >= 0) {
      TileLayers& evicted = m_layers[static_cast<size_t>(oldest)];
      const int32_t slot = evicted.slot;
      evicted.entries = 0;
      evicted.slot = -1;
      return slot;
    }
    m_noIdleSlotAt = m_flushSerial;
  }
  if (m_layerSlotsTouched < m_layerSlotCount) return static_cast<int32_t>(m_layerSlotsTouched++);
  return -1;
}

void RasterQueue::forgetLayers(TileLayers& layers) {
  layers.entries = 0;
  if (layers.slot >= 0) m_freeLayerSlots.push_back(layers.slot);
  layers.slot = -1;
}

void RasterQueue::planLayers(const std::vector<uint32_t>& common) {
  if (m_layers.size() != static_cast<size_t>(m_tileCount)) {
    dropLayers();
    m_layers.assign(static_cast<size_t>(m_tileCount), TileLayers());
  }
  for (size_t d = 0; d < m_dirtyTiles.size(); ++d) {
    const int tile = m_dirtyTiles[d];
    TileLayers& layers = m_layers[static_cast<size_t>(tile)];
    TilePlan& plan = m_plans[static_cast<size_t>(tile)];
    const uint32_t count = m_entryStart[static_cast<size_t>(tile) + 1] - m_entryStart[static_cast<size_t>(tile)];
    const uint32_t stayed = common[d];
    if (layers.entries > 0 && layers.entries <= count && prefixHash(tile, layers.entries) == layers.prefix) {
      plan.restoreFrom = layers.entries;
      layers.lastUsed = m_flushSerial;
      ++m_tilesFromLayers;
    } else {
      forgetLayers(layers);
      // Layers are kept once the same ones stayed at two changes in a row (more than the clear,
      // and not all of them): something moves over a still picture there.
      if (stayed >= 2 && stayed < count && stayed == layers.candidate && reserveLayerSlots()) {
        const int32_t slot = takeLayerSlot(tile);
        if (slot >= 0) {
          layers.slot = slot;
          layers.entries = stayed;
          layers.prefix = prefixHash(tile, stayed);
          layers.lastUsed = m_flushSerial;
          plan.keepAt = stayed;
          // Drawn whole this once, so that the layers are whole.
          m_tileAreas[static_cast<size_t>(tile)] = tileArea(tile);
        }
      }
    }
    layers.candidate = stayed;
  }
}

void RasterQueue::workerLoop() {
  unsigned long seen = 0;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      m_wake.wait(lock, [&] { return m_stopping || m_generation != seen; });
      if (m_stopping) return;
      seen = m_generation;
    }
    drawTiles();
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      --m_busyWorkers;
    }
    m_done.notify_one();
  }
}

void RasterQueue::drawTiles() {
  for (;;) {
    const int next = m_nextTile.fetch_add(1);
    if (next >= static_cast<int>(m_dirtyTiles.size())) return;
    drawTile(m_dirtyTiles[static_cast<size_t>(next)]);
  }
}

RasterClip RasterQueue::tileArea(int tile) const {
  const int column = tile % m_columns, row = tile / m_columns;
  return RasterClip{column * m_tileWidth, row * m_tileHeight, std::min(m_surface.width, (column + 1) * m_tileWidth),
                    std::min(m_surface.height, (row + 1) * m_tileHeight)};
}

RasterClip RasterQueue::changedArea(int tile, const RasterClip& whole, uint32_t& common) const {
  // The entries both frames share at the start and at the end draw the same pixels in the same
  // order; a pixel that none of the others (old or new) can reach comes out as it was.
  const std::vector<KeptEntry>& kept = m_keptEntries[static_cast<size_t>(tile)];
  const KeptEntry* before = kept.data();
  const TileEntry* now = m_entries.data() + m_entryStart[static_cast<size_t>(tile)];
  size_t beforeCount = kept.size();
  size_t nowCount = m_entryCount[static_cast<size_t>(tile)];
  size_t first = 0;
  while (first < beforeCount && first < nowCount && before[first].hash == now[first].hash) ++first;
  common = static_cast<uint32_t>(first);
  while (beforeCount > first && nowCount > first && before[beforeCount - 1].hash == now[nowCount - 1].hash) {
    --beforeCount;
    --nowCount;
  }
  RasterClip changed{whole.x1, whole.y1, whole.x0, whole.y0};
  auto add = [&](const RasterClip& r) {
    changed.x0 = std::min(changed.x0, r.x0);
    changed.y0 = std::min(changed.y0, r.y0);
    changed.x1 = std::max(changed.x1, r.x1);
    changed.y1 = std::max(changed.y1, r.y1);
  };
  for (size_t i = first; i < beforeCount; ++i) add(before[i].reach);
  for (size_t i = first; i < nowCount; ++i) add(now[i].reach);
  changed.x0 = std::max(changed.x0, whole.x0);
  changed.y0 = std::max(changed.y0, whole.y0);
  changed.x1 = std::min(changed.x1, whole.x1);
  changed.y1 = std::min(changed.y1, whole.y1);
  // Nothing told apart (it cannot be, with different hashes): draw it all.
  if (changed.x0 >= changed.x1 || changed.y0 >= changed.y1) return whole;
  return changed;
}

std::vector<RasterClip> RasterQueue::lastDrawnAreas() const {
  std::vector<RasterClip> areas;
  for (int row = 0; row < m_rows; ++row) {
    for (int column = 0; column < m_columns; ++column) {
      const size_t tile = static_cast<size_t>(row * m_columns + column);
      if (tile >= m_tileDrawn.size() || !m_tileDrawn[tile] || tile >= m_tileAreas.size()) continue;
      const RasterClip& r = m_tileAreas[tile];
      // Side by side with the last one, the same rows: one rectangle.
      if (!areas.empty() && areas.back().x1 == r.x0 && areas.back().y0 == r.y0 && areas.back().y1 == r.y1) {
        areas.back().x1 = r.x1;
      } else {
        areas.push_back(r);
      }
    }
  }
  return areas;
}

void RasterQueue::hashTiles() {
  // Each tile's hash runs over the clear colour and every triangle that may touch it, in order.
  const uint64_t start = mix(0x3C6EF372FE94F82Bull, static_cast<uint64_t>(m_clearPending) << 32 |
                                                        static_cast<uint64_t>(m_clearColour[0]) |
                                                        static_cast<uint64_t>(m_clearColour[1]) << 8 |
                                                        static_cast<uint64_t>(m_clearColour[2]) << 16 |
                                                        static_cast<uint64_t>(m_clearColour[3]) << 24);
  m_clearHash = start;
  m_tileHashes.assign(static_cast<size_t>(m_tileCount), start);
  m_entryCount.assign(static_cast<size_t>(m_tileCount), 1);  // the clear's
  for (const Batch& batch : m_batches) {
    for (size_t t = batch.first; t < batch.first + batch.count; ++t) {
      TriangleInfo& info = m_triangles[t];
      // From here on its hash covers its batch too: the value its entries keep, mixed into each
      // tile it may touch.
      info.hash = mix(batch.hash, info.hash);
      for (int row = info.row0; row <= info.row1; ++row) {
        for (int column = info.column0; column <= info.column1; ++column) {
          const size_t tile = static_cast<size_t>(row * m_columns + column);
          m_tileHashes[tile] = mix(m_tileHashes[tile], info.hash);
          ++m_entryCount[tile];
        }
      }
    }
  }
}

void RasterQueue::buildEntries() {
  // Laid out tile after tile, the tiles to draw only: the clear first, then each triangle that may
  // touch the tile, with the pixels it may reach.
  m_tileDirty.assign(static_cast<size_t>(m_tileCount), 0);
  for (int tile : m_dirtyTiles) m_tileDirty[static_cast<size_t>(tile)] = 1;
  m_entryStart.resize(static_cast<size_t>(m_tileCount) + 1);
  uint32_t total = 0;
  for (int tile = 0; tile < m_tileCount; ++tile) {
    m_entryStart[static_cast<size_t>(tile)] = total;
    if (m_tileDirty[static_cast<size_t>(tile)]) {
      total += m_entryCount[static_cast<size_t>(tile)];
    } else {
      m_entryCount[static_cast<size_t>(tile)] = 0;
    }
  }
  m_entryStart.back() = total;
  m_entries.resize(total);
  if (m_dirtyTiles.empty()) return;
  std::vector<uint32_t>& fill = m_fillCursor;
  fill.assign(m_entryStart.begin(), m_entryStart.end() - 1);
  // The rows and columns the tiles to draw lie in: an idle screen's few change in a corner of it,
  // and a triangle over the whole screen need not be looked for in every tile.
  int rowLow = m_rows, rowHigh = -1, columnLow = m_columns, columnHigh = -1;
  for (int tile : m_dirtyTiles) {
    m_entries[fill[static_cast<size_t>(tile)]++] = TileEntry{m_clearHash, tileArea(tile), kClearEntry, 0};
    rowLow = std::min(rowLow, tile / m_columns);
    rowHigh = std::max(rowHigh, tile / m_columns);
    columnLow = std::min(columnLow, tile % m_columns);
    columnHigh = std::max(columnHigh, tile % m_columns);
  }
  for (size_t b = 0; b < m_batches.size(); ++b) {
    Batch& batch = m_batches[b];
    for (size_t t = batch.first; t < batch.first + batch.count; ++t) {
      const TriangleInfo& info = m_triangles[t];
      const int row0 = std::max(info.row0, rowLow), row1 = std::min(info.row1, rowHigh);
      const int column0 = std::max(info.column0, columnLow), column1 = std::min(info.column1, columnHigh);
      if (row1 < row0 || column1 < column0) continue;
      bool reachKnown = false;
      RasterClip reach{0, 0, 0, 0};
      for (int row = row0; row <= row1; ++row) {
        for (int column = column0; column <= column1; ++column) {
          const size_t tile = static_cast<size_t>(row * m_columns + column);
          if (!m_tileDirty[tile]) continue;
          if (!reachKnown) {
            reach = reachOf(t);
            reachKnown = true;
            batch.reachesDirty = true;
          }
          m_entries[fill[tile]++] = TileEntry{info.hash, reach, static_cast<uint32_t>(t), static_cast<uint32_t>(b)};
        }
      }
    }
  }
}

const RasterTriangle& RasterQueue::preparedTriangle(uint32_t triangle, const RasterTexture* texture, const BlendFunc& blend,
                                                   RasterTriangle& local) {
  // The first thread to draw it prepares it for all; one that finds it being prepared does it for
  // itself rather than wait.
  std::atomic<uint8_t>& state = m_preparedState[triangle];
  uint8_t seen = state.load(std::memory_order_acquire);
  if (seen == kPrepared) return m_prepared[triangle];
  const RasterVertex* v = &m_vertices[static_cast<size_t>(triangle) * 3];
  if (seen == kUnprepared && state.compare_exchange_strong(seen, kPreparing, std::memory_order_acq_rel)) {
    prepareTriangle(v[0], v[1], v[2], texture, blend, m_prepared[triangle]);
    state.store(kPrepared, std::memory_order_release);
    return m_prepared[triangle];
  }
  prepareTriangle(v[0], v[1], v[2], texture, blend, local);
  return local;
}

void RasterQueue::resetPreparedTriangles() {
  const size_t count = m_triangles.size();
  if (count > m_preparedCapacity) {
    m_preparedCapacity = std::max(count, m_preparedCapacity * 2);
    m_preparedState.reset(new std::atomic<uint8_t>[m_preparedCapacity]);
    m_prepared.resize(m_preparedCapacity);
  }
  for (size_t t = 0; t < count; ++t) m_preparedState[t].store(kUnprepared, std::memory_order_relaxed);
}

RasterClip RasterQueue::reachOf(size_t triangle) const {
  // Its bounding box, one pixel of margin each side, within the surface.
  const RasterVertex* v = &m_vertices[triangle * 3];
  const float left = std::min({v[0].x, v[1].x, v[2].x}), right = std::max({v[0].x, v[1].x, v[2].x});
  const float top = std::min({v[0].y, v[1].y, v[2].y}), bottom = std::max({v[0].y, v[1].y, v[2].y});
  auto clamp = [](float f, int high) { return static_cast<int>(std::min(std::max(f, 0.0f), static_cast<float>(high))); };
  return RasterClip{clamp(std::floor(left) - 1.0f, m_surface.width), clamp(std::floor(top) - 1.0f, m_surface.height),
                    clamp(std::ceil(right) + 2.0f, m_surface.width), clamp(std::ceil(bottom) + 2.0f, m_surface.height)};
}

void RasterQueue::drawTile(int tile) {
  const RasterClip area = m_tileAreas[static_cast<size_t>(tile)];
  const uint32_t count = m_entryStart[static_cast<size_t>(tile) + 1] - m_entryStart[static_cast<size_t>(tile)];
  const TilePlan plan = m_plans.empty() ? TilePlan() : m_plans[static_cast<size_t>(tile)];
  const RasterClip whole = tileArea(tile);
  const int width = whole.x1 - whole.x0;
  if (plan.restoreFrom > 0) {
    // The still layers as they were kept, then what lies over them.
    drawEntries(tile, plan.restoreFrom, count, area, layerSlot(tile));
  } else if (plan.keepAt > 0) {
    drawEntries(tile, 0, plan.keepAt, whole);
    uint32_t* kept = layerSlot(tile);
    for (int y = whole.y0; y < whole.y1; ++y) {
      std::memcpy(kept + static_cast<size_t>(y - whole.y0) * width,
                  m_surface.rgba + (static_cast<size_t>(y) * m_surface.width + whole.x0) * 4, static_cast<size_t>(width) * 4);
    }
    drawEntries(tile, plan.keepAt, count, whole);
  } else {
    drawEntries(tile, 0, count, area);
  }
}

void RasterQueue::restoreLayers(int tile, const RasterClip& area, const RasterClip* hole) const {
  const RasterClip whole = tileArea(tile);
  const uint32_t* kept = layerSlot(tile);
  const size_t width = static_cast<size_t>(whole.x1 - whole.x0);
  RasterClip parts[4];
  const int count = partsAroundHole(area, hole, parts);
  for (int i = 0; i < count; ++i) {
    const RasterClip& part = parts[i];
    if (part.x0 >= part.x1) continue;
    for (int y = part.y0; y < part.y1; ++y) {
      std::memcpy(m_surface.rgba + (static_cast<size_t>(y) * m_surface.width + part.x0) * 4,
                  kept + static_cast<size_t>(y - whole.y0) * width + (part.x0 - whole.x0), static_cast<size_t>(part.x1 - part.x0) * 4);
    }
  }
}

void RasterQueue::drawEntries(int tile, uint32_t from, uint32_t to, const RasterClip& area, const uint32_t* kept) {
  const TileEntry* entries = m_entries.data() + m_entryStart[static_cast<size_t>(tile)];
  const RasterClip whole = tileArea(tile);
  const bool part = area.x0 != whole.x0 || area.y0 != whole.y0 || area.x1 != whole.x1 || area.y1 != whole.y1;
  // From the last entry back: each one's pixels under an opaque pair drawn after it (the largest
  // such part of the area) are painted over anyway and are left out. The last pair that covers
  // the whole area hides everything before it, the clear too.
  struct Step {
    uint32_t entry;
    RasterClip hole;  // empty: none
  };
  thread_local std::vector<Step> steps;
  steps.clear();
  RasterClip hole{0, 0, 0, 0};
  int64_t holeSize = 0;
  bool covered = false;
  for (uint32_t i = to; i-- > from;) {
    const TileEntry& entry = entries[i];
    if (entry.triangle == kClearEntry) {
      steps.push_back(Step{i, hole});
      continue;
    }
    const RasterClip& clip = m_batches[entry.batch].clip;
    if (clip.x0 >= area.x1 || clip.x1 <= area.x0 || clip.y0 >= area.y1 || clip.y1 <= area.y0) continue;
    steps.push_back(Step{i, hole});
    const TriangleInfo& info = m_triangles[entry.triangle];
    if (!info.opensOpaquePair) continue;
    const RasterClip o{std::max(info.opaque.x0, area.x0), std::max(info.opaque.y0, area.y0),
                       std::min(info.opaque.x1, area.x1), std::min(info.opaque.y1, area.y1)};
    if (o.x0 >= o.x1 || o.y0 >= o.y1) continue;
    if (o.x0 == area.x0 && o.y0 == area.y0 && o.x1 == area.x1 && o.y1 == area.y1) {
      covered = true;
      break;
    }
    const int64_t size = static_cast<int64_t>(o.x1 - o.x0) * (o.y1 - o.y0);
    if (size > holeSize) {
      hole = o;
      holeSize = size;
    }
  }
  RasterTriangle local, otherLocal;  // set-ups another thread is doing at the same time
  // The kept layers go first, where the entries leave any of them to see.
  if (kept != nullptr && !covered) restoreLayers(tile, area, hole.x0 < hole.x1 ? &hole : nullptr);
  for (size_t k = steps.size(); k-- > 0;) {
    const Step& step = steps[k];
    const TileEntry& entry = entries[step.entry];
    const RasterClip* holed = step.hole.x0 < step.hole.x1 ? &step.hole : nullptr;
    if (entry.triangle == kClearEntry) {
      if (m_clearPending) fillRect(m_surface, area, m_clearColour, holed);
      continue;
    }
    const Batch& batch = m_batches[entry.batch];
    // The tile's part of the batch's clip anchors the spans, as when the tile is drawn whole.
    const RasterClip clip{std::max(batch.clip.x0, whole.x0), std::max(batch.clip.y0, whole.y0),
                          std::min(batch.clip.x1, whole.x1), std::min(batch.clip.y1, whole.y1)};
    const RasterTexture* texture = batch.textured ? &batch.texture : nullptr;
    const RasterTriangle& triangle = preparedTriangle(entry.triangle, texture, batch.blend, local);
    // The next triangle of the batch next, with the same pixels hidden (the other half of a quad):
    // the two are drawn together, row by row.
    if (k > 0) {
      const Step& next = steps[k - 1];
      const TileEntry& other = entries[next.entry];
      if (other.triangle == entry.triangle + 1 && other.batch == entry.batch && next.hole.x0 == step.hole.x0 &&
          next.hole.y0 == step.hole.y0 && next.hole.x1 == step.hole.x1 && next.hole.y1 == step.hole.y1) {
        drawTrianglePair(m_surface, clip, triangle, preparedTriangle(other.triangle, texture, batch.blend, otherLocal), texture,
                         batch.blend, holed, part ? &area : nullptr);
        --k;
        continue;
      }
    }
    drawTriangle(m_surface, clip, triangle, texture, batch.blend, holed, part ? &area : nullptr);
  }
}

}  // namespace engine
