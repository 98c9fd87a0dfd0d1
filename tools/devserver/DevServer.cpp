#include "tools/devserver/DevServer.h"

#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "data/CBuildConfig.h"
#include "engine/platform/ResourceFolders.h"
#include "engine/base/Log.h"
#include "server/FormEncoding.h"
#include "tools/devserver/JsonText.h"
#include "tools/devserver/PlaceholderPng.h"

namespace devserver {

namespace {

const char kLoopback[] = "127.0.0.1";
constexpr size_t kWorkers = 96;

// The same answer with texts and numbers swapped and lists turned into objects, the way a server
// with a broken serialiser answers; objects keep their keys so the client finds every field.
Json::Value WithWrongTypes(const Json::Value& value) {
  switch (value.type()) {
    case Json::stringValue: {
      const std::string text = value.asString();
      char* end = nullptr;
      const long long number = std::strtoll(text.c_str(), &end, 10);
      return Json::Value(Json::Int64(!text.empty() && *end == '\0' ? number : 0));
    }
    case Json::intValue:
    case Json::uintValue:
    case Json::realValue:
    case Json::booleanValue:
      return Json::Value(value.asString());
    case Json::arrayValue: {
      Json::Value object(Json::objectValue);
      for (Json::ArrayIndex i = 0; i < value.size(); ++i) object[std::to_string(i)] = WithWrongTypes(value[i]);
      return object;
    }
    case Json::objectValue: {
      Json::Value object(Json::objectValue);
      for (const std::string& name : value.getMemberNames()) object[name] = WithWrongTypes(value[name]);
      return object;
    }
    default:
      return Json::Value(Json::arrayValue);
  }
}

// Closes the connection a request came in on without answering: the peer sees the connection end
// with no reply at all, as when a proxy or the network drops it. The server library keeps the
// socket to itself, so it is found among our descriptors by its two ports.
bool ShutDownConnectionOf(const httplib::Request& request) {
  DIR* folder = opendir("/proc/self/fd");
  if (!folder) return false;
  bool found = false;
  while (dirent* entry = readdir(folder)) {
    char* end = nullptr;
    const long fd = std::strtol(entry->d_name, &end, 10);
    if (*end != '\0' || end == entry->d_name) continue;
    sockaddr_in local{}, peer{};
    socklen_t localSize = sizeof local, peerSize = sizeof peer;
    if (getsockname(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&local), &localSize) != 0 ||
        local.sin_family != AF_INET || ntohs(local.sin_port) != request.local_port) {
      continue;
    }
    if (getpeername(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0 ||
        ntohs(peer.sin_port) != request.remote_port) {
      continue;
    }
    found = shutdown(static_cast<int>(fd), SHUT_RDWR) == 0;
    break;
  }
  closedir(folder);
  return found;
}

std::string ContentTypeFor(const std::string& name) {
  const std::string ext = std::filesystem::path(name).extension().string();
  if (ext == ".png") return "image/png";
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
  if (ext == ".gif") return "image/gif";
  if (ext == ".webp") return "image/webp";
  return "application/octet-stream";
}

// Banner names are plain file names: no folders, nothing hidden.
bool IsPlainFileName(const std::string& name) {
  if (name.empty() || name.size() > 128 || name[0] == '.') return false;
  return name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._-") ==
         std::string::npos;
}

uint32_t ColourOf(const std::string& name) {
  uint32_t hash = 2166136261u;
  for (unsigned char c : name) hash = (hash ^ c) * 16777619u;
  return (hash & 0x7f7f7f) | 0x404040;
}

// The inspection and scripting routes change what the server says to the game. They take JSON
// only (a web page in a browser can send forms and plain text anywhere, never JSON without the
// server's consent), and only with a Host naming the loopback (a page whose name someone pointed
// at 127.0.0.1 sends its own name).
bool IsLoopbackHost(const std::string& host) {
  std::string name = host;
  if (!name.empty() && name[0] == '[') {
    name = name.substr(0, name.find(']') + 1);
  } else {
    name = name.substr(0, name.find(':'));
  }
  return name == "127.0.0.1" || name == "localhost" || name == "[::1]";
}

std::string DevRouteRefusal(const httplib::Request& request, int& status) {
  if (!IsLoopbackHost(request.get_header_value("Host"))) {
    status = 403;
    return "the inspection routes answer only requests to a loopback host";
  }
  if (request.method == "POST" || request.method == "PUT" || request.method == "PATCH") {
    const std::string type = request.get_header_value("Content-Type");
    if (type.compare(0, 16, "application/json") != 0) {
      status = 415;
      return "the inspection routes take \"Content-Type: application/json\" bodies only";
    }
  }
  return std::string();
}

bool WritePortFile(const std::string& path, int port) {
  const std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::trunc);
    out << port << "\n";
    if (!out) return false;
  }
  return std::rename(temporary.c_str(), path.c_str()) == 0;
}

}  // namespace

Reply Reply::Ok(Json::Value json) {
  Reply reply;
  reply.m_json = std::move(json);
  return reply;
}

Reply Reply::Error(int status, const std::string& message, const std::string& field) {
  Reply reply;
  reply.m_iStatus = status;
  reply.m_json["error"] = message;
  if (!field.empty()) reply.m_json["field"] = field;
  return reply;
}

Reply Reply::Bytes(std::string body, const std::string& contentType) {
  Reply reply;
  reply.m_bJson = false;
  reply.m_sBody = std::move(body);
  reply.m_sContentType = contentType;
  return reply;
}

std::map<std::string, std::string> QueryOf(const httplib::Request& request) {
  std::map<std::string, std::string> query;
  const size_t mark = request.target.find('?');
  FormPairs pairs;
  if (mark != std::string::npos && ParseFormPairs(request.target.substr(mark + 1), pairs)) {
    for (auto& pair : pairs) query.emplace(std::move(pair.first), std::move(pair.second));
  }
  return query;
}

std::string RawPathOf(const httplib::Request& request) { return request.target.substr(0, request.target.find('?')); }

DevServer::DevServer(const DevServerOptions& options) : m_sOptions(options) {}

bool DevServer::start() {
  CBuildConfig& config = CBuildConfig::Get();
  if (!(m_sOptions.m_sConfig.empty() ? config.EnsureLoaded() : config.LoadFromFile(m_sOptions.m_sConfig))) {
    engine::log("devserver: no usable settings file");
    return false;
  }
  // By default the pack texts and banners of the game's own resources (installed or in the build).
  const std::string packaged = engine::ResourceFolders::forThisProgram().packaged();
  const std::string packs = m_sOptions.m_sPacks.empty() ? packaged + "packs" : m_sOptions.m_sPacks;
  m_sBanners = m_sOptions.m_sBanners.empty() ? packaged + "banners" : m_sOptions.m_sBanners;
  if (!m_packs.load(packs)) return false;
  if (!m_database.open(m_sOptions.m_sDatabase)) return false;
  if (!m_sOptions.m_sLog.empty() && !m_log.openFile(m_sOptions.m_sLog)) return false;
  m_pFaults = std::make_unique<FaultInjector>(m_sOptions.m_sFaults, m_sOptions.m_iSeed);

  addRoutes();
  // Only ever loopback: the server trusts its inspection endpoints to whoever can reach it.
  if (m_sOptions.m_iPort == 0) {
    m_iPort = m_server.bind_to_any_port(kLoopback);
  } else if (m_server.bind_to_port(kLoopback, m_sOptions.m_iPort)) {
    m_iPort = m_sOptions.m_iPort;
  } else {
    m_iPort = -1;
  }
  if (m_iPort <= 0) {
    engine::log("devserver: cannot listen on %s port %d", kLoopback, m_sOptions.m_iPort);
    return false;
  }
  if (!m_sOptions.m_sPortFile.empty() && !WritePortFile(m_sOptions.m_sPortFile, m_iPort)) {
    engine::log("devserver: cannot write the port file %s", m_sOptions.m_sPortFile.c_str());
    return false;
  }
  return true;
}

bool DevServer::run() { return m_server.listen_after_bind(); }

void DevServer::stop() { m_server.stop(); }

void DevServer::serve(const httplib::Request& request, httplib::Response& response, const Handler& handler,
                      bool faultable) {
  const std::string path = RawPathOf(request);
  // Game requests end in the player's encoded id; the endpoint is what comes before it.
  const bool gameRequest = request.method == "POST" && path.compare(0, 4, "/v1/") == 0;
  const std::string endpoint = gameRequest ? path.substr(0, path.rfind('/') + 1) : path;
  // A queued answer is said exactly as the test wrote it: no fault is drawn for it, so the
  // fault sequence of a seed stays the same whether or not answers were scripted.
  ScriptedAnswer scripted;
  const bool isScripted = faultable && m_script.take(path, endpoint, scripted);
  const FaultDraw fault = faultable && !isScripted ? m_pFaults->draw() : FaultDraw();
  if (fault.m_iDelayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(fault.m_iDelayMs));

  Json::Value entry;
  entry["method"] = request.method;
  entry["path"] = path;
  entry["endpoint"] = endpoint;
  if (isScripted) entry["scripted"] = true;
  FormPairs pairs;
  const size_t mark = request.target.find('?');
  if (mark != std::string::npos) ParseFormPairs(request.target.substr(mark + 1), pairs);
  FormPairs bodyPairs;
  if (request.get_header_value("Content-Type").find("application/x-www-form-urlencoded") == 0 &&
      ParseFormPairs(request.body, bodyPairs)) {
    pairs.insert(pairs.end(), bodyPairs.begin(), bodyPairs.end());
  }
  for (const auto& field : MultipartFields(request.get_header_value(kMultipartTypeHeader), request.body)) {
    pairs.emplace_back(field.first, field.second);
  }
  entry["params"] = RequestLog::RecordedParams(pairs);
  entry["fault"] = FaultName(fault.m_eFault);
  entry["delay_ms"] = fault.m_iDelayMs;

  // Each request goes into the log once, with the status the peer saw.
  auto record = [&](int status) {
    if (!faultable) return;
    entry["status"] = status;
    if (!m_sOptions.m_bQuiet) {
      std::fprintf(stderr, "devserver: %s %s -> %d%s%s\n", request.method.c_str(), request.path.c_str(), status,
                   fault.m_eFault == Fault::NONE ? "" : " fault ", FaultName(fault.m_eFault));
    }
    m_log.add(std::move(entry));
  };

  Reply reply;
  if (isScripted) {
    reply = Reply::Bytes(scripted.m_sBody, scripted.m_sContentType);
    reply.m_iStatus = scripted.m_iStatus;
  } else if (fault.m_eFault == Fault::DROP) {
    // Log before the connection goes: the peer's next request may arrive on another thread the
    // moment it sees the drop, and the log must keep the order the peer sent in.
    reply.m_iStatus = 0;
    record(reply.m_iStatus);
    if (!ShutDownConnectionOf(request)) {
      // Cannot happen on Linux; a truncated answer is the next best thing.
      response.set_content_provider(
          1000, "application/json", [](size_t, size_t, httplib::DataSink&) { return false; });
    }
  } else if (fault.m_eFault == Fault::STATUS_500) {
    reply = Reply::Bytes("Internal Server Error\n", "text/plain");
    reply.m_iStatus = 500;
  } else {
    // Faults that garble the answer come after the request did its work, as with a proxy that
    // mangles a good answer. A handler that throws met a value it could not take (a number out
    // of range, a field of another JSON type): the peer is told which, and the log has it.
    try {
      reply = handler(request);
    } catch (const std::exception& error) {
      reply = Reply::Error(400, std::string("a value in the request cannot be taken: ") + error.what());
      entry["error"] = error.what();
    }
    if (fault.m_eFault == Fault::NOT_JSON && reply.m_bJson) {
      reply = Reply::Bytes("<html><body><h1>502 Bad Gateway</h1></body></html>\n", "text/html");
    } else if (fault.m_eFault == Fault::WRONG_TYPE && reply.m_bJson) {
      reply.m_json = WithWrongTypes(reply.m_json);
    }
  }
  if (fault.m_eFault != Fault::DROP) {
    response.status = reply.m_iStatus;
    if (reply.m_bJson) {
      response.set_content(CompactJson(reply.m_json), "application/json");
    } else {
      response.set_content(reply.m_sBody, reply.m_sContentType.c_str());
    }
  }
  if (fault.m_eFault != Fault::DROP) record(reply.m_iStatus);
}

void DevServer::addRoutes() {
  m_server.set_payload_max_length(4 * 1024 * 1024);
  // A client that stops sending is cut off after a few seconds; and there are workers enough
  // that a crowd of such clients (each holds one until then) leaves others served at once.
  m_server.set_read_timeout(m_sOptions.m_iClientTimeout, 0);
  m_server.set_write_timeout(10, 0);
  m_server.set_keep_alive_timeout(1);  // so a stop does not wait long for idle connections
  m_server.new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
  // The game's batch call is not quite the multipart form the standard describes (see
  // MultipartFields), and the server library refuses such bodies before any handler sees them.
  // For the Graph stand-in the type is moved aside so the body arrives as it was sent.
  m_server.set_pre_routing_handler([](const httplib::Request& request, httplib::Response& response) {
    if (request.path.compare(0, 6, "/_dev/") == 0) {
      int status = 0;
      const std::string refusal = DevRouteRefusal(request, status);
      if (!refusal.empty()) {
        response.status = status;
        response.set_content(CompactJson(Reply::Error(status, refusal).m_json), "application/json");
        return httplib::Server::HandlerResponse::Handled;
      }
    }
    if (request.method == "POST" && request.path.compare(0, 6, "/graph") == 0 && request.is_multipart_form_data()) {
      httplib::Request& editable = const_cast<httplib::Request&>(request);  // owned by the library, not const
      editable.set_header(kMultipartTypeHeader, request.get_header_value("Content-Type"));
      editable.headers.erase("Content-Type");  // the header map ignores case
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  addGameRoutes();
  addGraphRoutes();

  auto route = [this](Handler handler, bool faultable = true) {
    return [this, handler, faultable](const httplib::Request& req, httplib::Response& res) {
      serve(req, res, handler, faultable);
    };
  };

  // The IP lookups: the game server's own, and the two public echo services it stands in for.
  auto echo = [](const httplib::Request& req) {
    Json::Value answer;
    answer["ip"] = req.remote_addr;
    return Reply::Ok(answer);
  };
  m_server.Get(R"(/v1/user/get-ip/[^/]+)", route(echo));
  m_server.Get(R"(/ipecho/[12](/json)?)", route(echo));

  m_server.Get(R"(/banners/([^/]+))", route([this](const httplib::Request& req) { return banner(req); }));

  // Inspection, for tests and for the curious; never faulted.
  m_server.Get("/_dev/requests", route(
                                     [this](const httplib::Request& req) {
                                       const std::string since = QueryOf(req)["since"];
                                       return Reply::Ok(m_log.entries(std::strtoul(since.c_str(), nullptr, 10)));
                                     },
                                     false));
  m_server.Delete("/_dev/requests", route(
                                        [this](const httplib::Request&) {
                                          m_log.clear();
                                          return Reply::Ok(Json::Value(Json::objectValue));
                                        },
                                        false));
  m_server.Post("/_dev/script", route(
                                    [this](const httplib::Request& req) {
                                      Json::Value script;
                                      if (!ParseJson(req.body, script)) return Reply::Error(400, "the script is not JSON");
                                      // One entry or a list of them; all are checked before any is queued.
                                      Json::Value entries(Json::arrayValue);
                                      if (script.isArray()) {
                                        entries = script;
                                      } else {
                                        entries.append(script);
                                      }
                                      std::string error;
                                      if (!m_script.fits(entries, error)) return Reply::Error(400, error);
                                      for (const Json::Value& entry : entries) m_script.add(entry, error);
                                      return Reply::Ok(Json::Value(Json::objectValue));
                                    },
                                    false));
  m_server.Delete("/_dev/script", route(
                                      [this](const httplib::Request&) {
                                        m_script.clear();
                                        return Reply::Ok(Json::Value(Json::objectValue));
                                      },
                                      false));
  m_server.Get("/_dev/players", route(
                                    [this](const httplib::Request&) {
                                      std::lock_guard<std::mutex> lock(m_stateMutex);
                                      return Reply::Ok(m_database.allPlayers());
                                    },
                                    false));
  m_server.Get("/_dev/items", route(
                                  [this](const httplib::Request&) {
                                    std::lock_guard<std::mutex> lock(m_stateMutex);
                                    return Reply::Ok(m_database.allItemUpdates());
                                  },
                                  false));
}

Reply DevServer::banner(const httplib::Request& request) {
  const std::string name = request.matches[1];
  if (!IsPlainFileName(name)) return Reply::Error(404, "no such banner");
  const std::string path = m_sBanners + "/" + name;
  std::error_code error;
  if (std::filesystem::is_regular_file(path, error)) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in) return Reply::Bytes(bytes.str(), ContentTypeFor(name));
    return Reply::Error(500, "cannot read the banner");
  }
  // Sponsored packs may name banners nobody drew yet; a placeholder keeps the game's banner
  // path working.
  if (ContentTypeFor(name) == "image/png") return Reply::Bytes(PlaceholderPng(600, 100, ColourOf(name)), "image/png");
  return Reply::Error(404, "no such banner");
}

}  // namespace devserver
