#include "app/MallocPolicy.h"

#include <malloc.h>

void LimitMallocRetention() {
    // The main arena and one shared by every other thread: the player's threads seldom allocate
    // at the same moment, and a picture's worth of contention is cheaper than arenas each
    // holding their own free space.
    mallopt(M_ARENA_MAX, 2);
    // Setting the threshold also stops glibc raising it on its own. 128 KiB is its initial value:
    // frames, pictures and large sprites are mapped; small allocations stay in the arenas.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
}
