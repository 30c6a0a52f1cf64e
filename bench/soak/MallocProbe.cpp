// Preloaded into the soaked player (telvo-soak --malloc-probe) to tell live heap from what the
// allocator only keeps: a thread of its own appends, every TELVO_MALLOC_PROBE_SECONDS (default
// 5), one line to the file TELVO_MALLOC_PROBE names:
//   unix_seconds,heap_kib,mmapped_kib,in_use_kib,free_kib,top_kib,arenas
// from glibc's mallinfo2 (heap: what the arenas took from the system; in use: live allocations
// outside mmapped blocks; free: held by the arenas but unused; top: trimmable at the main
// arena's top) and the arena count from malloc_info. Adds one thread to the player's count.
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>

namespace {

int CountArenas() {
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* stream = open_memstream(&text, &size);
    if (stream == nullptr) return -1;
    malloc_info(0, stream);
    std::fclose(stream);
    int arenas = 0;
    for (const char* at = text; (at = std::strstr(at, "<heap nr=")) != nullptr; ++at) ++arenas;
    std::free(text);
    return arenas;
}

void Record(const std::string& path, int seconds) {
    for (;;) {
        const struct mallinfo2 info = mallinfo2();
        if (std::FILE* out = std::fopen(path.c_str(), "a")) {
            std::fprintf(out, "%lld,%zu,%zu,%zu,%zu,%zu,%d\n",
                         static_cast<long long>(std::time(nullptr)), info.arena >> 10,
                         info.hblkhd >> 10, info.uordblks >> 10, info.fordblks >> 10,
                         info.keepcost >> 10, CountArenas());
            std::fclose(out);
        }
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
    }
}

__attribute__((constructor)) void StartProbe() {
    const char* path = std::getenv("TELVO_MALLOC_PROBE");
    if (path == nullptr || *path == '\0') return;
    const char* every = std::getenv("TELVO_MALLOC_PROBE_SECONDS");
    const int seconds = every ? std::max(1, std::atoi(every)) : 5;
    // Only the player: programs it starts would write into the same file.
    const std::string file = path;
    unsetenv("LD_PRELOAD");
    unsetenv("TELVO_MALLOC_PROBE");
    std::thread(Record, file, seconds).detach();
}

}  // namespace
