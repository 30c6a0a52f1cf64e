// The yardstick of the loading bench: parses a file with expat and empty element and text
// handlers (so expat still gathers every attribute), read in the same 256 KiB pieces the
// player's reader uses. Prints nothing; exit 0 when well-formed.
// Run: bench_bare_expat FILE.xml

#include <expat.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace {
extern "C" void OnStart(void*, const XML_Char*, const XML_Char**) {}
extern "C" void OnEnd(void*, const XML_Char*) {}
extern "C" void OnText(void*, const XML_Char*, int) {}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_bare_expat FILE.xml\n");
        return 2;
    }
    const int fd = open(argv[1], O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 1;
    XML_Parser parser = XML_ParserCreate(nullptr);
    constexpr int kChunk = 256 * 1024;
    bool ok = parser != nullptr;
    if (ok) {
        XML_SetElementHandler(parser, OnStart, OnEnd);
        XML_SetCharacterDataHandler(parser, OnText);
    }
    while (ok) {
        void* buffer = XML_GetBuffer(parser, kChunk);
        if (buffer == nullptr) {
            ok = false;
            break;
        }
        const ssize_t got = read(fd, buffer, kChunk);
        if (got < 0) {
            ok = false;
            break;
        }
        ok = XML_ParseBuffer(parser, static_cast<int>(got), got == 0) == XML_STATUS_OK;
        if (got == 0) break;
    }
    if (parser != nullptr) XML_ParserFree(parser);
    close(fd);
    return ok ? 0 : 1;
}
