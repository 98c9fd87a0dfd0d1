#pragma once
// Receiver of the sharing service's "the player rated" and "the player liked" events. Nothing in
// the game installs one; the events are there for a host that reports them.
class ViralXDelegate {
 public:
  virtual void onViralRated() = 0;
  virtual void onViralLiked() = 0;

 protected:
  // Never deleted through this interface; no destructor slot.
  ~ViralXDelegate() = default;
};
