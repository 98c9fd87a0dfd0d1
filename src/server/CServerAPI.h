#pragma once
// The game-server client. Every request carries the common parameter block built here and ends
// its URL with the player's encoded id; the endpoint operations append their own pairs to the
// block with AppendFormPair (server/FormEncoding.h).
#include <string>

#include "server/Hashids.h"

class CServerAPI {
 public:
  // Created on first use, deleted by purgeInstance() at shutdown.
  static CServerAPI* getInstance();
  static void purgeInstance();

  // ---- Request signing --------------------------------------------------------------------
  // Replaces out with the common block for the current player and clock. endpoint is the
  // request URL without its last path segment and query (base URL + endpoint path).
  void GenerateRequiredParam(std::string& out, std::string endpoint);
  // The player's encoded id, appended to the endpoint to form the request URL.
  std::string GenerateUrlDistraction();
  // Clears out, then writes the HMAC-SHA-256 of the length bytes at data, keyed with the X-Auth
  // key text, as 64 lowercase hex digits.
  void GenerateXAuth(const char* data, unsigned length, std::string& out);

  // The same block and URL segment for an explicit player id and client time; the operator's
  // tool signs for any player with these.
  static void ComposeRequiredParam(std::string& out, const std::string& endpoint, int playerId,
                                   long long clientTime);
  static std::string ComposeUrlDistraction(int playerId);
  // The coder the game server shares with us: configured salt, minimum length 8, our alphabet.
  static hashidsxx::Hashids CreatePlayerIdCoder();

 private:
  CServerAPI() = default;
  ~CServerAPI() = default;
  CServerAPI(const CServerAPI&) = delete;
  CServerAPI& operator=(const CServerAPI&) = delete;

  static int CurrentPlayerID();

  static CServerAPI* s_pInstance;
};
