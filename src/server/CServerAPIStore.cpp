// Daily bonus, store, pack purchase and message endpoints. No screen uses their answers yet: each
// is sent, repeated on a transport failure within its attempt limit, parsed, and left at that.
#include <string>

#include "data/CCommonUserData.h"
#include "server/CServerAPI.h"

// Fire-and-forget POSTs for bonuses, purchases and messages that leave the player's record
// untouched. The methods share one path: check the record, count a send, build the pairs and hand
// them to PostForm with a null answer handler. The retry callback calls the same public method
// again, so a repeat passes the same checks and builds its pairs afresh from the current record.
void CServerAPI::ShowDailyBonus() {
  // The record test comes first, so a call before init() uses up no attempt. With ATTEMPT_LIMIT at
  // 5, five failed sends in a row make the sixth call return here and set the count back to 0,
  // which ends the retry chain.
  if (!m_pcCommonUserData || !PassAttempt(K_REQUEST_SHOW_DAILY_BONUS)) return;
  PostForm(K_REQUEST_SHOW_DAILY_BONUS, "v1/user/show-daily-bonus/", IdentityPairs(), std::string(),
           [](CServerAPI& api) { api.ShowDailyBonus(); }, nullptr);
}

void CServerAPI::CreateDailyBonus(int n) {
  if (!m_pcCommonUserData || !PassAttempt(K_REQUEST_CREATE_DAILY_BONUS)) return;
  // The number is part of the path, and so of the block's "api_endpoint" too.
  PostForm(K_REQUEST_CREATE_DAILY_BONUS, "v1/user/create-daily-bonus/" + std::to_string(n) + "/", IdentityPairs(),
           std::string(), [n](CServerAPI& api) { api.CreateDailyBonus(n); }, nullptr);
}

// The retry captures a and b by value because it runs after this call has returned.
void CServerAPI::TakeDailyBonus(int a, int b) {
  if (!m_pcCommonUserData || !PassAttempt(K_REQUEST_TAKE_DAILY_BONUS)) return;
  FormPairs pairs = IdentityPairs();
  pairs.emplace_back("trdailybonususer_id", std::to_string(a));
  pairs.emplace_back("daily_bonus_id", std::to_string(b));
  PostForm(K_REQUEST_TAKE_DAILY_BONUS, "v1/user/take-daily-bonus/", pairs, std::string(),
           [a, b](CServerAPI& api) { api.TakeDailyBonus(a, b); }, nullptr);
}

void CServerAPI::GrabItemUser(int item, int by, int exclusive) {
  if (!m_pcCommonUserData || !PassAttempt(K_REQUEST_GRAB_ITEM_USER)) return;
  // The store list is the same for everybody: no username or fb_uid.
  const FormPairs pairs = {{"purchase_item", std::to_string(item)},
                           {"purchase_by", std::to_string(by)},
                           {"purchase_exclusive", std::to_string(exclusive)}};
  PostForm(K_REQUEST_GRAB_ITEM_USER, "v1/store/grab/", pairs, std::string(),
           [item, by, exclusive](CServerAPI& api) { api.GrabItemUser(item, by, exclusive); }, nullptr);
}

void CServerAPI::BuyStoreItem(int id, int item, int by) {
  if (!m_pcCommonUserData || !PassAttempt(K_REQUEST_BUY_STORE_ITEM)) return;
  FormPairs pairs = IdentityPairs();
  pairs.emplace_back("purchase_id", std::to_string(id));
  pairs.emplace_back("purchase_item", std::to_string(item));
  pairs.emplace_back("purchase_by", std::to_string(by));
  PostForm(K_REQUEST_BUY_STORE_ITEM, "v1/store/buy/", pairs, std::string(),
           [id, item, by](CServerAPI& api) { api.BuyStoreItem(id, item, by); }, nullptr);
}

// The price goes out as the caller gave it; no balance is checked or reduced here.
void CServerAPI::BuyCategory(int id, int price) {
  if (!m_pcCommonUserData || !PassAttempt(K_REQUEST_BUY_CATEGORY)) return;
  FormPairs pairs = IdentityPairs();
  pairs.emplace_back("category_id", std::to_string(id));
  pairs.emplace_back("category_id_price", std::to_string(price));
  PostForm(K_REQUEST_BUY_CATEGORY, "v1/category/buy/", pairs, std::string(),
           [id, price](CServerAPI& api) { api.BuyCategory(id, price); }, nullptr);
}

void CServerAPI::GrabMessage() {
  if (!m_pcCommonUserData || !PassAttempt(K_REQUEST_GRAB_MESSAGE)) return;
  PostForm(K_REQUEST_GRAB_MESSAGE, "v1/message/grab/", IdentityPairs(), std::string(),
           [](CServerAPI& api) { api.GrabMessage(); }, nullptr);
}

// The counter belongs to the operation, not to the message: calls for different ids made before an
// answer arrives add up towards the same limit.
void CServerAPI::ReadMessage(int id, int status) {
  if (!m_pcCommonUserData || !PassAttempt(K_REQUEST_READ_MESSAGE)) return;
  FormPairs pairs = IdentityPairs();
  pairs.emplace_back("id_message", std::to_string(id));
  pairs.emplace_back("status_message", std::to_string(status));
  PostForm(K_REQUEST_READ_MESSAGE, "v1/message/read/", pairs, std::string(),
           [id, status](CServerAPI& api) { api.ReadMessage(id, status); }, nullptr);
}

// Posts to the same path as ReadMessage but counts under its own K_REQUEST, so reaching the limit
// in one does not hold back the other.
void CServerAPI::UpdateMessageStatus(int unused) {
  if (!m_pcCommonUserData || !PassAttempt(K_REQUEST_UPDATE_MESSAGE_STATUS)) return;
  // The server expects this fixed list whatever the argument says.
  FormPairs pairs = IdentityPairs();
  pairs.emplace_back("message_i3d", "1,2,3,4,5,6");
  PostForm(K_REQUEST_UPDATE_MESSAGE_STATUS, "v1/message/read/", pairs, std::string(),
           [unused](CServerAPI& api) { api.UpdateMessageStatus(unused); }, nullptr);
}
