/*
 * Passes record changes to listeners in the order they subscribed. The id from Subscribe is the
 * only handle for removing a listener again.
 */
#include "data/CRecordNotifier.h"

#include <algorithm>

int CRecordNotifier::Subscribe(Listener listener) {
  // Ids count upward and are not reused after Unsubscribe, so an old id does not match a newer
  // listener.
  const int id = m_iNextId++;
  m_vListeners.emplace_back(id, std::move(listener));
  return id;
}

void CRecordNotifier::Unsubscribe(int id) {
  m_vListeners.erase(std::remove_if(m_vListeners.begin(), m_vListeners.end(),
                                    [id](const auto& entry) { return entry.first == id; }),
                     m_vListeners.end());
}

void CRecordNotifier::Announce(const CCommonUserData& record, ERecordChange change) const {
  // A copy, so that listeners may change the list; one removed meanwhile is not called.
  const auto listeners = m_vListeners;
  for (const auto& entry : listeners) {
    // Checked against the live list before each call, since an earlier listener may have removed
    // this one. A listener added meanwhile is first called at the next Announce.
    const bool stillThere = std::any_of(m_vListeners.begin(), m_vListeners.end(),
                                        [&entry](const auto& e) { return e.first == entry.first; });
    if (stillThere && entry.second) entry.second(record, change);
  }
}
