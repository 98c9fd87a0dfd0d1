/*
 * Ties a reference count to the lifetime of a C++ object. Construction from a raw pointer and
 * copying add a reference, moving carries one over without touching the count, and the destructor
 * and the copying assignments go through reset.
 */
#pragma once
// A strong pointer to a Ref: retains what it holds, releases it when it lets go.
#include <cstddef>
#include <utility>

#include "engine/base/Ref.h"

namespace engine {

template <typename T>
class RefPtr {
 public:
  RefPtr() = default;
  RefPtr(std::nullptr_t) {}
  // Retains `object` (the caller keeps its own reference, if it had one).
  RefPtr(T* object) : m_ptr(object) {
    if (m_ptr) m_ptr->retain();
  }
  RefPtr(const RefPtr& other) : RefPtr(other.m_ptr) {}
  RefPtr(RefPtr&& other) noexcept : m_ptr(other.m_ptr) { other.m_ptr = nullptr; }
  template <typename U>
  RefPtr(const RefPtr<U>& other) : RefPtr(other.get()) {}
  ~RefPtr() { reset(); }

  RefPtr& operator=(const RefPtr& other) {
    reset(other.m_ptr);
    return *this;
  }
  RefPtr& operator=(RefPtr&& other) noexcept {
    if (this != &other) {
      T* old = m_ptr;
      m_ptr = other.m_ptr;
      other.m_ptr = nullptr;
      // Released last, once both pointers are settled, since it may run a destructor that reaches
      // this object again.
      if (old) old->release();
    }
    return *this;
  }
  RefPtr& operator=(T* object) {
    reset(object);
    return *this;
  }

  void reset(T* object = nullptr) {
    // Retain before release: resetting to the object already held with a count of 1 goes 1, 2, 1,
    // while the other order would delete it first.
    if (object) object->retain();
    T* old = m_ptr;
    m_ptr = object;
    if (old) old->release();
  }

  T* get() const { return m_ptr; }
  T* operator->() const { return m_ptr; }
  T& operator*() const { return *m_ptr; }
  explicit operator bool() const { return m_ptr != nullptr; }
  bool operator==(const RefPtr& other) const { return m_ptr == other.m_ptr; }
  bool operator!=(const RefPtr& other) const { return m_ptr != other.m_ptr; }
  bool operator==(const T* other) const { return m_ptr == other; }
  bool operator!=(const T* other) const { return m_ptr != other; }

 private:
  T* m_ptr = nullptr;
};

}  // namespace engine
