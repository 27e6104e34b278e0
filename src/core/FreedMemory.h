#pragma once

// Memory freed by big, short-lived work (a player's decoders, a replaced catalogue) stays with the C
// allocator, spread over the arenas of the threads that used it, and keeps counting in the process's
// resident size for as long as it runs: over an hour of playback the process grows by hundreds of MiB
// it does not use.
namespace FreedMemory {

// Before any thread starts: the allocator keeps two arenas instead of one per thread it ever saw (a
// player starts a dozen), so freed memory is found again instead of spread out.
void keepFewArenas();

// After such work: hands what is free back to the system. Takes a few milliseconds: call it off the
// UI thread.
void handBack();

} // namespace FreedMemory
