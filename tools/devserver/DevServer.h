#pragma once
// The development game server: every endpoint the game client calls, the IP-echo and Graph API
// stand-ins, banner images, fault injection and inspection endpoints, on 127.0.0.1 only.
#include <httplib.h>
#include <json/json.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "tools/devserver/CommonBlock.h"
#include "tools/devserver/DevServerOptions.h"
#include "tools/devserver/FaultInjector.h"
#include "tools/devserver/GameDatabase.h"
#include "tools/devserver/GraphStandIn.h"
#include "tools/devserver/PackLibrary.h"
#include "tools/devserver/RequestLog.h"
#include "tools/devserver/ScriptedAnswers.h"

namespace devserver {

// What a handler answers; JSON unless bytes were given.
struct Reply {
  int m_iStatus = 200;
  bool m_bJson = true;
  Json::Value m_json;
  std::string m_sBody, m_sContentType;

  static Reply Ok(Json::Value json);
  static Reply Error(int status, const std::string& message, const std::string& field = std::string());
  static Reply Bytes(std::string body, const std::string& contentType);
};

class DevServer {
 public:
  explicit DevServer(const DevServerOptions& options);

  // Loads the settings, the packs and the database and binds the port; false (logged) on failure.
  bool start();
  int port() const { return m_iPort; }
  // Serves until stop() (from a signal-safe watcher or another thread).
  bool run();
  void stop();

 private:
  using Handler = std::function<Reply(const httplib::Request&)>;

  // A game-server request that passed the common block check.
  struct GameRequest {
    const httplib::Request& m_rRequest;
    CheckedRequest m_sBlock;
    std::string m_sHost;
    const std::map<std::string, std::string>& params() const { return m_sBlock.m_mParams; }
  };
  using GameHandler = std::function<Reply(GameRequest&)>;

  void addRoutes();
  void addGameRoutes();
  void addGraphRoutes();
  void addGameRoute(const std::string& path, GameHandler handler, bool idInPath = false);
  void serve(const httplib::Request& request, httplib::Response& response, const Handler& handler,
             bool faultable);
  Reply game(const httplib::Request& request, const GameHandler& handler);

  // Account checks: the player named by the block exists and, for the calls that carry "fb_uid",
  // the request names the Facebook account the player registered with. (The block itself holds
  // nothing secret per player, so this is as far as a request can be checked.)
  bool requirePlayer(GameRequest& request, PlayerRow& player, Reply& error, bool carriesFacebookId = true);

  Reply registerUser(GameRequest& request);
  Reply login(GameRequest& request);
  Reply config(GameRequest& request);
  Reply updateItem(GameRequest& request);
  Reply registerPush(GameRequest& request);
  Reply packList(GameRequest& request);
  Reply packWords(GameRequest& request);
  Reply buyPack(GameRequest& request);
  Reply showDailyBonus(GameRequest& request);
  Reply createDailyBonus(GameRequest& request);
  Reply takeDailyBonus(GameRequest& request);
  Reply grabStore(GameRequest& request);
  Reply buyStoreItem(GameRequest& request);
  Reply grabMessages(GameRequest& request);
  Reply readMessage(GameRequest& request);

  Reply graphMe(const httplib::Request& request);
  Reply graphPicture(const httplib::Request& request);
  Reply graphFriends(const httplib::Request& request);
  Reply graphAppRequests(const httplib::Request& request);
  Reply graphBatch(const httplib::Request& request);
  Reply banner(const httplib::Request& request);

  DevServerOptions m_sOptions;
  httplib::Server m_server;
  int m_iPort = 0;
  std::string m_sBanners;

  std::mutex m_stateMutex;  // the database and the packs, one request at a time
  GameDatabase m_database;
  PackLibrary m_packs;
  GraphStandIn m_graph;
  RequestLog m_log;
  ScriptedAnswers m_script;
  std::unique_ptr<FaultInjector> m_pFaults;
};

// Query pairs of a request target ("path?query"), decoded; empty when there is none.
std::map<std::string, std::string> QueryOf(const httplib::Request& request);
// Where a multipart request's Content-Type is kept (see DevServer::addRoutes).
constexpr const char kMultipartTypeHeader[] = "X-Hf-Multipart-Type";
// The named parts of a multipart/form-data body; empty when there are none.
std::map<std::string, std::string> MultipartFields(const std::string& contentType, const std::string& body);
// The target's path as sent, without the query.
std::string RawPathOf(const httplib::Request& request);

}  // namespace devserver
