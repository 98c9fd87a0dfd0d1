#pragma once
// Intrusive reference counting shared by every engine object.
//
// A new object starts with one reference, owned by whoever called `new`. `create()` functions
// hand that reference to the autorelease pool, which drops it at the end of the frame: an object
// that nobody retained by then is freed. Parents retain their children, the action manager
// retains running actions and their targets, the event dispatcher retains its listeners.
#include <new>
#include <utility>

namespace engine {

class Ref {
 public:
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  virtual ~Ref();

  // Inline: every frame retains and releases each node it visits and each timer's target.
  void retain() { ++m_referenceCount; }
  // Drops one reference; the object deletes itself when the last one goes.
  void release() {
    if (m_referenceCount <= 1) {
      releaseLast();
    } else {
      --m_referenceCount;
    }
  }
  // Hands one reference to the autorelease pool, which releases it when it is next drained.
  Ref* autorelease();
  unsigned getReferenceCount() const { return m_referenceCount; }

 protected:
  Ref() = default;

 private:
  // The last reference going (the object is deleted), or one too many (memory is corrupt).
  void releaseLast();

  unsigned m_referenceCount = 1;
};

// Finishes a two-phase creation: an object whose initialisation succeeded is autoreleased and
// returned; one whose initialisation failed is deleted and null is returned.
template <typename T>
T* finishCreate(T* object, bool initialised) {
  if (object == nullptr) return nullptr;
  if (!initialised) {
    delete object;
    return nullptr;
  }
  object->autorelease();
  return object;
}

// The usual two-phase creation: allocate T without throwing, call T::init(args...), then as
// finishCreate. Classes whose initialiser has another name use finishCreate directly.
template <typename T, typename... Args>
T* createObject(Args&&... args) {
  T* object = new (std::nothrow) T();
  if (object == nullptr) return nullptr;
  bool ok = object->init(std::forward<Args>(args)...);
  return finishCreate(object, ok);
}

}  // namespace engine
