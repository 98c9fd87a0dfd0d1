// The pack catalogue side of the server client: the pack list in pages, compared once with the
// stored copy, then the words of each pack one at a time; and the sponsor banner downloads.
#include <string>

#include <json/value.h>

#include "app/CAppData.h"
#include "data/CAppDataAccessHelper.h"
#include "data/CCommonUserData.h"
#include "data/CFileStreams.h"
#include "data/Utilities.h"
#include "engine/base/Log.h"
#include "engine/base/Plist.h"
#include "engine/network/HttpResponse.h"
#include "engine/platform/FileUtils.h"
#include "server/BannerFiles.h"
#include "server/CServerAPI.h"
#include "server/ServerAnswer.h"

using engine::Value;
using engine::ValueMap;
using server_answer::Field;
using server_answer::IsInteger;
using server_answer::ReadDecimalText;
using server_answer::ReadText;

namespace {

std::string TextOr(const Json::Value& element, const char* name, const char* fallback) {
  std::string text;
  return ReadText(element, name, text) ? text : std::string(fallback);
}

int DecimalOr(const Json::Value& element, const char* name, int fallback) {
  int value = fallback;
  return ReadDecimalText(element, name, value) ? value : fallback;
}

// One pack of the list answer, in the form the catalogue keeps.
ValueMap CatalogueEntry(const Json::Value& element) {
  ValueMap entry;
  entry["name"] = TextOr(element, "name", "");
  entry["description"] = TextOr(element, "description", "");
  entry["level"] = DecimalOr(element, "level", 0);
  entry["order_number"] = DecimalOr(element, "order_number", 0);
  entry["hashtag"] = TextOr(element, "hashtag", "");
  entry["promote_name"] = TextOr(element, "promote_name", "");
  entry["promote_url"] = TextOr(element, "promote_url", "");
  entry["ads_images"] = TextOr(element, "ads_images", "");
  entry["ads_url"] = TextOr(element, "ads_url", "");
  entry["type"] = DecimalOr(element, "type", 0);
  return entry;
}

// Where the record keeps its pack files: the application's writable directory, or the engine's
// before the application data is set up.
std::string WritableDirectory() {
  const CAppData* app = CAppDataAccessHelper::m_pcAppData;
  if (app != nullptr && !app->GetWritablePath().empty()) return app->GetWritablePath();
  return engine::FileUtils::getInstance()->getWritablePath();
}

}  // namespace

// ---- Pack list --------------------------------------------------------------------------------

void CServerAPI::ShowCategoryList(int page) {
  if (!m_pcCommonUserData || !PassAttempt(K_REQUEST_SHOW_CATEGORY_LIST)) return;
  if (page == 1) {
    m_vPendingPackQueue.clear();
    m_pcCommonUserData->m_mCategoryListStaging.clear();
  }
  PostForm(
      K_REQUEST_SHOW_CATEGORY_LIST, "v1/category/show-list/", IdentityPairs(), "?page=" + std::to_string(page),
      [page](CServerAPI& api) { api.ShowCategoryList(page); },
      [page](CServerAPI& api, const Json::Value& answer) { api.HandleCategoryListPage(page, answer); });
}

void CServerAPI::HandleCategoryListPage(int page, const Json::Value& answer) {
  CCommonUserData& record = *m_pcCommonUserData;
  const Json::Value* data = Field(answer, "data");
  if (data != nullptr && data->isArray()) {
    for (const Json::Value& element : *data) {
      if (!element.isObject()) continue;
      const Json::Value* idField = Field(element, "id");
      const bool hasId = IsInteger(idField);
      const int id = hasId ? idField->asInt() : 0;
      record.m_mCategoryListStaging[std::to_string(id)] = CatalogueEntry(element);
      if (!hasId) continue;  // nothing to queue, and no pack to credit a "detail_user" to
      m_vPendingPackQueue.push_back(id);

      const Json::Value* detail = Field(element, "detail_user");
      if (detail == nullptr || !detail->isObject()) continue;
      // What the server remembers of the player's results only ever improves ours.
      const int star = server_answer::Clamp(DecimalOr(*detail, "star", 0), 0, server_answer::kMaxStars);
      const int score = server_answer::Clamp(DecimalOr(*detail, "score", 0), 0, server_answer::kMaxScore);
      if (star > record.PaketSoalStarGet(id)) record.PaketSoalStarSet(id, star);
      if (score > record.PaketSoalScoreGet(id)) record.PaketSoalScoreSet(id, score);
    }
  }

  const Json::Value* nextPage = Field(answer, "next_page");
  if (!IsInteger(nextPage)) return;  // the list stays staged; no word downloads start
  if (nextPage->asInt() > 1) {
    // A page that goes back or past the last we take ends the listing as an absent field does.
    if (!server_answer::ContinuesListing(page, nextPage->asInt())) return;
    ShowCategoryList(nextPage->asInt());
    return;
  }
  if (m_vPendingPackQueue.empty()) return;

  // The whole list is here: compare it as text, so an unchanged list costs no write and no
  // word downloads.
  std::string text = engine::plistTextFromValueMap(record.m_mCategoryListStaging);
  if (!record.IsCategoryListChanged(text)) return;
  record.SaveValueMap(record.m_mCategoryListStaging, CCommonUserData::CATEGORY_LIST_FILE_NAME);
  record.m_mCategoryListStaging.clear();
  record.LoadCategoryList();
  QueuingCategoryDetail();
  if (m_fnCategoryListChanged) m_fnCategoryListChanged();
}

// ---- Words of one pack ------------------------------------------------------------------------

void CServerAPI::QueuingCategoryDetail() {
  // Packs whose word file is fresh are passed over here in a loop, so a long list of them never
  // deepens the stack.
  while (!m_vPendingPackQueue.empty()) {
    const int id = m_vPendingPackQueue.front();
    m_vPendingPackQueue.erase(m_vPendingPackQueue.begin());
    if (StartCategoryDetail(id, 1)) return;
  }
}

void CServerAPI::ShowCategoryDetail(int id, int page) {
  if (!StartCategoryDetail(id, page)) QueuingCategoryDetail();
}

bool CServerAPI::StartCategoryDetail(int id, int page) {
  if (!m_pcCommonUserData) return true;
  const std::string path = WritableDirectory() + CCommonUserData::CategoryDetailFileName(id);
  if (!NeedToDownloadFile(path, CACHE_FILE_MAX_AGE)) return false;
  // The limit stops the chain here and leaves the queue as it is until the next list change.
  if (!PassAttempt(K_REQUEST_SHOW_CATEGORY_DETAIL)) return true;
  if (page == 1) m_pcCommonUserData->m_mWordsStaging.clear();
  PostForm(
      K_REQUEST_SHOW_CATEGORY_DETAIL, "v1/category/show-detail/", {{"category_id", std::to_string(id)}},
      "?page=" + std::to_string(page), [id, page](CServerAPI& api) { api.ShowCategoryDetail(id, page); },
      [id, page](CServerAPI& api, const Json::Value& answer) { api.HandleCategoryDetailPage(id, page, answer); });
  return true;
}

void CServerAPI::HandleCategoryDetailPage(int id, int page, const Json::Value& answer) {
  CCommonUserData& record = *m_pcCommonUserData;
  const Json::Value* data = Field(answer, "data");
  if (data != nullptr && data->isArray()) {
    for (const Json::Value& element : *data) {
      if (!element.isObject()) continue;
      ValueMap word;
      word["alphabet"] = TextOr(element, "alphabet", "?");
      word["word"] = TextOr(element, "word", "?");
      record.m_mWordsStaging[TextOr(element, "id_word", "0")] = std::move(word);
    }
  }

  const Json::Value* nextPage = Field(answer, "next_page");
  if (!IsInteger(nextPage)) return;  // the chain of word downloads stops here
  if (nextPage->asInt() > 1) {
    if (!server_answer::ContinuesListing(page, nextPage->asInt())) return;
    ShowCategoryDetail(id, nextPage->asInt());
    return;
  }
  record.SaveValueMap(record.m_mWordsStaging, CCommonUserData::CategoryDetailFileName(id));
  QueuingCategoryDetail();
}

// ---- Banners ----------------------------------------------------------------------------------

void CServerAPI::DownloadAdsBanner(const char* key) {
  std::string path;
  if (key == nullptr || !BannerFilePath(key, path)) {
    engine::log("CServerAPI: banner key is not a plain file name; not downloaded");
    return;
  }
  if (!NeedToDownloadFile(path, CACHE_FILE_MAX_AGE)) return;

  std::string url;
  if (m_pcCommonUserData) {
    const ValueMap& catalogue = m_pcCommonUserData->m_mCategoryList;
    auto entry = catalogue.find(key);
    if (entry != catalogue.end() && entry->second.getType() == Value::Type::MAP) {
      auto images = entry->second.asValueMap().find("ads_images");
      if (images != entry->second.asValueMap().end()) url = images->second.asString();
    }
  }
  if (!IsWebUrl(url)) {
    engine::log("CServerAPI: banner %s has no http or https address; not downloaded", key);
    return;
  }

  Send(url, false, std::string(), key, [](CServerAPI&, engine::HttpResponse* response) {
    // One try only: a banner that did not come leaves no file, and the holder just shows nothing.
    if (response == nullptr || !response->isSucceed()) return;
    std::string target;
    if (!BannerFilePath(response->getHttpRequest()->getTag(), target)) return;
    const std::vector<char>& body = response->getResponseData();
    COutputFileStream file;
    if (!file.Open(target.c_str())) return;
    file.Write(reinterpret_cast<const unsigned char*>(body.data()), static_cast<unsigned int>(body.size()));
    file.Close();
  });
}
