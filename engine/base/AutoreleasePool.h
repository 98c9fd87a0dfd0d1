#pragma once
// The pool behind Ref::autorelease(). The Director drains it once per frame; the headless
// harness drains it between tests.
#include <cstddef>
#include <vector>

namespace engine {

class Ref;

class AutoreleasePool {
 public:
  static AutoreleasePool& getInstance();

  void addObject(Ref* object);
  // Releases every object added so far, once per time it was added. Objects autoreleased by
  // those releases (destructors that create things) are released too, before this returns.
  void clear();
  bool contains(const Ref* object) const;
  size_t size() const { return m_objects.size(); }

 private:
  AutoreleasePool() = default;
  std::vector<Ref*> m_objects;
  bool m_clearing = false;
};

}  // namespace engine
