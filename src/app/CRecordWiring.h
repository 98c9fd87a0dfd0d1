#pragma once
// Fills in what the player record asks of the layers above it (CCommonUserData::Hooks()): the
// host services through the bridges, the game server through its client, and the screens that
// show what the record announces. The application installs it before any record is established;
// tests that need a record wired as in the game install it too.
class CRecordWiring {
 public:
  static void Install();
};
