/*
 * Keeps two lists: the kinds posted so far and those still waiting to be shown. Post adds to both,
 * while TakeNext removes from the waiting list alone, which is why a kind that has been shown is
 * not queued again. The lists are shared by all callers without a lock, so calls must not overlap
 * across threads.
 */
#include "data/CPlayerNotices.h"

#include <algorithm>

#include "engine/base/Log.h"

// A local static is built on first use, so a notice can be posted even while other globals are
// still being initialized.
std::vector<K_PLAYER_NOTICE>& CPlayerNotices::Posted() {
  static std::vector<K_PLAYER_NOTICE> posted;
  return posted;
}

std::vector<K_PLAYER_NOTICE>& CPlayerNotices::Waiting() {
  static std::vector<K_PLAYER_NOTICE> waiting;
  return waiting;
}

void CPlayerNotices::Post(K_PLAYER_NOTICE notice) {
  if (WasPosted(notice)) return;
  Posted().push_back(notice);
  Waiting().push_back(notice);
  engine::log("[Notice] %s", Text(notice));
}

bool CPlayerNotices::TakeNext(K_PLAYER_NOTICE& notice) {
  // The output argument is left untouched when nothing waits.
  if (Waiting().empty()) return false;
  notice = Waiting().front();
  Waiting().erase(Waiting().begin());
  return true;
}

bool CPlayerNotices::WasPosted(K_PLAYER_NOTICE notice) {
  return std::find(Posted().begin(), Posted().end(), notice) != Posted().end();
}

const char* CPlayerNotices::Text(K_PLAYER_NOTICE notice) {
  switch (notice) {
    case K_PLAYER_NOTICE::SAVE_UNREADABLE:
      return "Data permainanmu tidak bisa dibaca. Datamu tetap aman, tetapi kemajuan kali ini tidak disimpan.";
    case K_PLAYER_NOTICE::SAVE_DAMAGED:
      return "Data permainanmu rusak, jadi permainan dimulai dari awal. Salinan data lama disimpan.";
    case K_PLAYER_NOTICE::OTHER_INSTANCE:
      return "Permainan ini sudah terbuka di jendela lain. Kemajuan di sini tidak disimpan.";
    case K_PLAYER_NOTICE::SAVE_FAILED:
      return "Kemajuanmu gagal disimpan. Periksa ruang penyimpanan perangkatmu.";
  }
  // A value outside the four kinds yields an empty string, never null, so the result can go
  // straight to the log or the label.
  return "";
}

// Both lists must go: with Posted left filled, Post would ignore those kinds.
void CPlayerNotices::Reset() {
  Posted().clear();
  Waiting().clear();
}
