#include "platform/FreedMemory.h"

#include <malloc.h>

void ReturnFreedMemory() {
    // 0: keep no padding at the top of the heap; the next load builds its own anyway.
    malloc_trim(0);
}
