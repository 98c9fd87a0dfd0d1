#pragma once
// How the process's allocator treats large buffers. Called first thing by the programs that show
// the game.
namespace engine {

// Every large buffer (a decoded sheet, a frame, a file read whole) gets pages of its own that go
// back to the system when it is freed. By default the allocator raises that limit each time such
// a buffer is freed, so the next sheet decoded lands in the main heap and stays resident after it
// is uploaded: tens of megabytes a launch never gives back.
void ReturnLargeBuffersToTheSystem();

// Hands the pages of freed memory inside the heap back to the system (the allocator keeps them
// otherwise, for the next allocations): for a moment a screen's art has just been let go.
void ReturnFreedMemoryToTheSystem();

}  // namespace engine
