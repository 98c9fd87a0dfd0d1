#pragma once
// What the player record announces: which part of it changed. The record and the economy tell
// every listener after a change; the screens that show a part listen and refresh themselves,
// so no code that changes the record needs to know who shows it.
#include <functional>
#include <utility>
#include <vector>

class CCommonUserData;

enum class ERecordChange { Coins, Hearts, Diamonds, Level, PackResults, VideoCount, Login };

class CRecordNotifier {
 public:
  using Listener = std::function<void(const CCommonUserData& record, ERecordChange change)>;

  // Returns the id that Unsubscribe takes.
  int Subscribe(Listener listener);
  void Unsubscribe(int id);
  size_t ListenerCount() const { return m_vListeners.size(); }

  // Calls every listener in the order they subscribed; a listener may unsubscribe (itself or
  // another) while it runs, and one that subscribes then is first called on the next change.
  void Announce(const CCommonUserData& record, ERecordChange change) const;

 private:
  std::vector<std::pair<int, Listener>> m_vListeners;
  int m_iNextId = 1;
};
