#include "engine/base/Ref.h"

#include <cstdlib>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"

namespace engine {

Ref::~Ref() = default;

void Ref::releaseLast() {
  if (m_referenceCount == 0) {
    // Releasing a dead object means memory is already corrupt; continuing would hide it.
    engine::log("Ref: release of an object with no references left (%p)", static_cast<void*>(this));
    std::abort();
  }
  if (--m_referenceCount == 0) delete this;
}

Ref* Ref::autorelease() {
  AutoreleasePool::getInstance().addObject(this);
  return this;
}

}  // namespace engine
