#pragma once
// Receiver of the screen-recording service's thumbnail event. The path is UTF-8 and valid only
// during the call.
class EveryplayXDelegate {
 public:
  virtual void onEveryplayThumbnailReadyAtFilePath(const char* path) = 0;

 protected:
  // Never deleted through this interface; no destructor slot.
  ~EveryplayXDelegate() = default;
};
