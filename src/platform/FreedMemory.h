#pragma once
// Giving freed memory back to the system at the moments the player lets go of much at once.
// glibc returns free space at the top of the main heap by itself, but free pages inside the
// heaps and the second arena stay resident until something asks: over the 720p hour the free
// space the allocator kept grew from 5 to 17 MiB with two arenas.

// Returns the free pages of every arena to the system (glibc's malloc_trim). Costs a walk over
// the free lists: call it after an open, a size change or a comment reload, never per paint.
void ReturnFreedMemory();
