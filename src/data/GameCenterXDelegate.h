#pragma once
// Receiver of the Play Games service's sign-in and sign-out results.
class GameCenterXDelegate {
 public:
  virtual void onGameCenterSignIn(bool success) = 0;
  virtual void onGameCenterSignOut(bool success) = 0;

 protected:
  // Never deleted through this interface; no destructor slot.
  ~GameCenterXDelegate() = default;
};
