#pragma once
// How glibc's allocator is to keep memory in the player. By default it gives each thread that
// allocates (GStreamer's decoder, queue and sink threads, the handoff readers) an arena of its
// own, up to eight per core, and raises its threshold for mapping large blocks each time one is
// freed, so that picture-sized buffers come out of the arenas too. In fifteen minutes of the
// 720p soak's seeks, size changes and hand-overs, fifteen arenas came to keep 128-168 MiB free
// that the system never got back (the soak's malloc probe: resident memory climbing in steps,
// the free space kept growing with it); with two arenas and a fixed threshold they kept 1-12.

// Two arenas, and blocks of 128 KiB and more always mapped on their own, so freeing one gives
// its pages back at once. Call once at the start of main, before any thread is started.
void LimitMallocRetention();
