#include "engine/base/AutoreleasePool.h"

#include <algorithm>

#include "engine/base/Ref.h"

namespace engine {

AutoreleasePool& AutoreleasePool::getInstance() {
  // Never destroyed: objects still pooled at exit stay reachable instead of being released
  // after the rest of the engine's statics are gone.
  static AutoreleasePool* pool = new AutoreleasePool();
  return *pool;
}

void AutoreleasePool::addObject(Ref* object) {
  if (object) m_objects.push_back(object);
}

void AutoreleasePool::clear() {
  if (m_clearing) return;  // a destructor draining the pool again: the outer loop finishes it
  m_clearing = true;
  while (!m_objects.empty()) {
    std::vector<Ref*> batch;
    batch.swap(m_objects);
    for (Ref* object : batch) object->release();
  }
  m_clearing = false;
}

bool AutoreleasePool::contains(const Ref* object) const {
  return std::find(m_objects.begin(), m_objects.end(), object) != m_objects.end();
}

}  // namespace engine
