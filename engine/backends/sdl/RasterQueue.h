#pragma once
// A frame's triangles, kept until the frame is finished and then filled by several threads at
// once. The screen is cut into tiles; each thread takes tiles and draws every queued triangle
// into its tile in the order they came, so the picture is the same as drawing them one after
// another on one thread.
//
// A tile whose triangles, textures and clear colour are exactly those of the last frame already
// holds its pixels and is left alone: an idle screen with one small animation costs that
// animation, not the whole screen. Within a tile that changed, only the rectangle the changed
// triangles could reach (in their old and new places) is drawn again; and where something moves
// over layers that stay, the tile keeps a copy of those layers and starts from it.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/backends/sdl/SoftwareRasterizer.h"

namespace engine {

class RasterQueue {
 public:
  // `threads` fill a frame together, the caller's own included (1 = the caller alone).
  explicit RasterQueue(int threads);
  ~RasterQueue();
  RasterQueue(const RasterQueue&) = delete;
  RasterQueue& operator=(const RasterQueue&) = delete;

  // The threads a machine's frames get unless told otherwise: HF_RENDER_THREADS when set (1–16),
  // else up to four of its cores.
  static int defaultThreadCount();

  // The frame starts as this colour (the fill is done with the triangles, in parallel too).
  void clearTo(const uint8_t rgba[4]);
  // Triangles that follow share a clip, a texture (copied; its pixels must stay put until the
  // next flush) and a blend.
  void beginBatch(const RasterClip& clip, const RasterTexture* texture, const BlendFunc& blend);
  void addTriangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c);
  // The two triangles just added cover `opaque` (pixels, within the batch's clip) with opaque
  // pixels, whatever was there: a tile inside it starts drawing with them.
  void markLastPairOpaque(const RasterClip& opaque);

  bool empty() const { return m_batches.empty() && !m_clearPending; }
  // Whether a queued triangle reads the texture whose pixels are these.
  bool samples(const uint8_t* textureRgba) const;
  // Draws everything queued into the surface and empties the queue. `frameComplete` says the
  // queue holds a whole frame from its clear on; only such a flush may keep tiles of the last
  // one (a part of a frame drawn early, because a texture was about to change, redraws all).
  void flush(const RasterSurface& surface, bool frameComplete);
  // Drops what is queued unseen (a frame that is never shown); the screen keeps what it had.
  void discard();
  // The next frame redraws every tile (the screen's pixels were changed behind the queue's back).
  void invalidate() { m_previousTiles.clear(); }
  // Whether reusing tiles is allowed at all (on by default).
  void setReuseTiles(bool reuse);

  int threadCount() const { return static_cast<int>(m_workers.size()) + 1; }
  // Tiles the last flush drew and of how many (for statistics and tests).
  int lastDrawnTiles() const { return static_cast<int>(m_dirtyTiles.size()); }
  int lastTileCount() const { return m_tileCount; }
  // Of the tiles the last flush drew, those that started from their kept still layers.
  int lastTilesFromKeptLayers() const { return m_tilesFromLayers; }
  // At most this many bytes of memory hold tiles' kept layers (a whole number of tiles' slots;
  // 0 keeps none): past it, a tile that could keep its layers takes the slot of one whose layers
  // went unused for a while, or draws them again instead. Takes effect from the next time the
  // kept layers start over.
  void setKeptLayerBudget(size_t bytes) { m_keptLayerBudget = bytes; }
  size_t keptLayerBudget() const { return m_keptLayerBudget; }
  // The memory the kept layers hold now: the slots handed out since they last started over.
  size_t keptLayerBytes() const { return static_cast<size_t>(m_layerSlotsTouched) * m_layerSlotPixels * 4; }
  // What a screen may hold in kept layers unless told otherwise: at the game's largest frame,
  // 256 of its 320 tiles. An animation over a still picture uses far fewer, and a slow round
  // passes its slots on; a busy round's board would take nearly all (3.7 MB). Its frames cost a
  // little more with fewer (the busy-round benchmark, two threads: about 16.5 % of a frame with
  // all, 18.5 % with 3 MB, 20.5 % with 2 MB).
  static constexpr size_t kDefaultKeptLayerBudget = 3072u * 1024u;
  // The pixel rectangles the last flush drew (parts of tiles, or whole ones with neighbours in a
  // row joined).
  std::vector<RasterClip> lastDrawnAreas() const;
  // The memory the copies of texel rectangles hold now (see TexelCopy), at most kTexelCopyBudget.
  size_t texelCopyBytes() const { return m_texelCopyBytes; }
  // The batches the last flush drew from copies of their texels.
  int lastBatchesFromTexelCopies() const { return m_batchesFromCopies; }
  // The idle title's wobbling buttons take about 60 kB.
  static constexpr size_t kTexelCopyBudget = 128u * 1024u;

 private:
  struct Batch {
    RasterClip clip;
    RasterTexture texture;
    bool textured;
    BlendFunc blend;
    uint64_t hash;
    size_t first;  // into m_vertices and m_triangles
    size_t count;  // triangles
    // The texels its triangles read (see texelRectOf): 0 not worked out yet, 1 in texelRect,
    // -1 none worth copying.
    int8_t rectKnown;
    RasterClip texelRect;
    bool reachesDirty;  // it has an entry in a tile this flush draws
  };
  struct TriangleInfo {
    int column0, column1, row0, row1;  // the tiles its bounding box touches
    uint64_t hash;  // of its vertices; at flush time, of its batch too
    bool opensOpaquePair;  // this and the next triangle paint `opaque` over
    RasterClip opaque;
  };

  // What a tile is drawn from, in order: the clear first, then each triangle that may touch it,
  // with the pixels it may reach (for telling which of the tile's pixels changed).
  static constexpr uint32_t kClearEntry = 0xFFFFFFFFu;
  struct TileEntry {
    uint64_t hash;
    RasterClip reach;
    uint32_t triangle;  // into m_triangles; kClearEntry for the clear
    uint32_t batch;
  };
  // A tile's pixels as they were after its first `entries` entries were drawn, for a tile whose
  // lower layers stay while something above them moves: it starts from these instead of drawing
  // those layers again. The pixels are in the tile's slot of m_layerPixels.
  struct TileLayers {
    uint32_t entries = 0;  // 0: holds nothing
    uint64_t prefix = 0;   // the hash of those entries
    uint32_t candidate = 0;  // how many leading entries stayed at the tile's last change
    int32_t slot = -1;       // where its pixels are, while it holds some
    uint32_t lastUsed = 0;   // the flush that last kept them or started from them
  };
  // How a dirty tile is drawn this flush.
  struct TilePlan {
    uint32_t restoreFrom = 0;  // > 0: from its kept layers, then its entries from this one on
    uint32_t keepAt = 0;       // > 0: drawn whole, its layers kept after this many entries
  };

  void layOutTiles(const RasterSurface& surface);
  // The part of a tile whose pixels may differ from what it holds; `common` is set to how many of
  // its leading entries are the same as its kept ones.
  RasterClip changedArea(int tile, const RasterClip& whole, uint32_t& common) const;
  uint64_t prefixHash(int tile, uint32_t entries) const;
  // Decides, for the tiles to draw, which start from kept layers and which keep theirs.
  void planLayers(const std::vector<uint32_t>& common);
  // Draws entries [from, to) of a tile into `area` of it (the tile's own clip anchors every span);
  // with `kept`, the tile's kept layers are put back first, but for what those entries hide.
  void drawEntries(int tile, uint32_t from, uint32_t to, const RasterClip& area, const uint32_t* kept = nullptr);
  // The tile's kept layers into `area` of it, but for the pixels inside `hole` (when given).
  void restoreLayers(int tile, const RasterClip& area, const RasterClip* hole) const;
  // Makes room for the kept pixels of as many tiles as the budget allows (once); false when there
  // is none.
  bool reserveLayerSlots();
  // A slot for a tile's layers: a free one, one never used yet, else the slot of the tile whose
  // layers went unused longest (and long enough); -1 when there is none to take.
  int32_t takeLayerSlot(int tile);
  // The tile's layers are dropped and their slot is free for another.
  void forgetLayers(TileLayers& layers);
  // Where a tile's kept pixels lie: the whole tile, row after row.
  uint32_t* layerSlot(int tile) const;
  // Forgets every tile's kept layers and gives their memory back.
  void dropLayers();
  RasterClip tileArea(int tile) const;
  // The pixels a queued triangle may reach.
  RasterClip reachOf(size_t triangle) const;
  // A queued triangle set up for drawing, once a flush however many tiles it is drawn in (in
  // `local` when another thread is setting it up at that moment).
  const RasterTriangle& preparedTriangle(uint32_t triangle, const RasterTexture* texture, const BlendFunc& blend,
                                         RasterTriangle& local);
  // Marks every queued triangle as not set up yet, with room for them all.
  void resetPreparedTriangles();
  void drawTiles();
  void drawTile(int tile);
  // Every tile's hash and entry count.
  void hashTiles();
  // The entries of the tiles to draw (m_dirtyTiles); the others get none.
  void buildEntries();
  // Keeps the drawn tiles' entries for telling, the next time one changes, what changed in it.
  void keepEntries();
  void workerLoop();
  // The rectangle of its texture's texels a batch's triangles may read, with a margin: false when
  // it is not worth a copy (a texture that repeats, a narrow one, most of one).
  bool texelRectOf(Batch& batch);
  // Batches whose texels were copied draw from the copies (at the start of a flush).
  void drawFromTexelCopies();
  // After a flush: the rectangles its batches drew from get a copy when they were drawn in the
  // last flush too; copies unused for a while are dropped.
  void keepTexelCopies();

  std::vector<RasterVertex> m_vertices;     // three per triangle
  std::vector<TriangleInfo> m_triangles;
  std::vector<Batch> m_batches;
  uint8_t m_clearColour[4] = {0, 0, 0, 255};
  bool m_clearPending = false;

  // The tiles: fixed for a surface size.
  RasterSurface m_surface;
  int m_tileWidth = 0, m_tileHeight = 0, m_columns = 0, m_rows = 0, m_tileCount = 0;
  std::vector<uint64_t> m_tileHashes;     // this flush's, per tile
  uint64_t m_clearHash = 0;               // this flush's clear entry
  std::vector<uint64_t> m_previousTiles;  // each tile's content hash as last drawn; empty: none
  bool m_reuseTiles = true;

  // The flush in progress, shared with the workers.
  std::vector<int> m_dirtyTiles;  // the tiles to draw
  std::atomic<int> m_nextTile{0};  // into m_dirtyTiles
  std::vector<uint8_t> m_tileDrawn;  // per tile, by the last flush
  std::vector<RasterClip> m_tileAreas;  // per tile, the pixels the last flush drew of it
  // This flush's entries of the tiles it draws, tile by tile (tile t's from start[t] to
  // start[t+1]; none for the tiles kept as they are). Building them for every tile would cost an
  // idle screen most of its hashing.
  std::vector<TileEntry> m_entries;
  std::vector<uint32_t> m_entryStart;
  std::vector<uint32_t> m_entryCount;  // per tile, this flush
  std::vector<uint32_t> m_fillCursor;
  std::vector<uint8_t> m_tileDirty;  // per tile, this flush
  // What each tile was last drawn from (the hash and reach of each entry). A tile left alone since
  // had the same entries, so this is also what it holds now. Empty: not known.
  struct KeptEntry {
    uint64_t hash;
    RasterClip reach;
  };
  std::vector<std::vector<KeptEntry>> m_keptEntries;
  std::vector<uint8_t> m_keptKnown;  // per tile
  std::vector<TileLayers> m_layers;  // per tile
  struct FreeBlock {
    void operator()(uint32_t* p) const { std::free(p); }
  };
  std::unique_ptr<uint32_t[], FreeBlock> m_layerPixels;  // the slots, when any tile keeps layers
  size_t m_layerSlotPixels = 0;
  uint32_t m_layerSlotCount = 0;    // slots the block has room for
  uint32_t m_layerSlotsTouched = 0;  // slots handed out at least once (the rest never touched)
  std::vector<int32_t> m_freeLayerSlots;
  size_t m_keptLayerBudget = kDefaultKeptLayerBudget;
  uint32_t m_flushSerial = 0;
  uint32_t m_noIdleSlotAt = 0;  // the flush that found no slot to take (none is looked for again in it)
  std::vector<TilePlan> m_plans;     // per tile, for this flush
  // Per queued triangle this flush: its set-up, and whether it is done (kPrepared), being done
  // by a thread (kPreparing) or not yet asked for.
  static constexpr uint8_t kUnprepared = 0, kPreparing = 1, kPrepared = 2;
  std::vector<RasterTriangle> m_prepared;
  std::unique_ptr<std::atomic<uint8_t>[]> m_preparedState;
  size_t m_preparedCapacity = 0;
  std::vector<uint32_t> m_common;    // per dirty tile, for this flush
  int m_tilesFromLayers = 0;
  // A rectangle of a texture drawn from in consecutive flushes, copied row after row once it has
  // been (a small part of a wide sheet: each of its rows is on a page of its own there, so a frame
  // that reads it after a sleep takes a TLB miss and a cold line per row; the copy's rows are one
  // stream). The texture's identity changes whenever its pixels could, so a copy of the same
  // identity, pixels and rectangle holds the same texels.
  struct TexelCopy {
    uint64_t identity;
    const uint8_t* source;
    int width, height;  // the texture's
    RasterClip rect;
    std::unique_ptr<uint8_t[]> texels;  // none until drawn from in two flushes in a row
    uint32_t lastDrawn;  // the flush
  };
  std::vector<TexelCopy> m_texelCopies;
  size_t m_texelCopyBytes = 0;
  // Gives a copy's memory back (it is made again if it is drawn in two flushes in a row).
  void releaseTexels(TexelCopy& copy);
  int m_batchesFromCopies = 0;

  std::vector<std::thread> m_workers;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::condition_variable m_done;
  unsigned long m_generation = 0;  // bumped once per flush that wants the workers
  int m_busyWorkers = 0;
  bool m_stopping = false;
};

}  // namespace engine
