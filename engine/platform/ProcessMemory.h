#pragma once
// How the process's allocator treats large buffers. Called first thing by the programs that show
// the game.
#include <cstddef>

namespace engine {

// Every large buffer (a decoded sheet, a frame, a file read whole) gets pages of its own that go
// back to the system when it is freed. By default the allocator raises that limit each time such
// a buffer is freed, so the next sheet decoded lands in the main heap and stays resident after it
// is uploaded: tens of megabytes a launch never gives back.
void ReturnLargeBuffersToTheSystem();

// Hands the pages of freed memory inside the heap back to the system (the allocator keeps them
// otherwise, for the next allocations): for a moment a screen's art has just been let go.
void ReturnFreedMemoryToTheSystem();

// Gives back the pages inside [data, data + size) that hold nothing but zero bytes; they read as
// zeros still, and take memory again only once written. For a decoded sheet, whose see-through
// margins and gaps are zero once premultiplied, and which is only read from then on. Returns the
// bytes given back.
size_t ReturnZeroPagesToTheSystem(void* data, size_t size);

}  // namespace engine
