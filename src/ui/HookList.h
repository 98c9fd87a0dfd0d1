#pragma once
// Hook structs list their members so the game can tell which are left empty: a hook the running
// game never sets is a stub. Each struct's UnsetHooks() names every member once with
// HF_NOTE_UNSET_HOOK, and HF_EVERY_HOOK_LISTED checks at compile time that the struct holds no
// member the list forgot (every std::function has the same size).
#include <functional>
#include <vector>

#define HF_NOTE_UNSET_HOOK(out, hooks, member) \
  do {                                         \
    if (!(hooks).member) (out).push_back(#member); \
  } while (false)

#define HF_EVERY_HOOK_LISTED(Struct, count) \
  static_assert(sizeof(Struct) == (count) * sizeof(std::function<void()>), #Struct " has a hook its list misses")
