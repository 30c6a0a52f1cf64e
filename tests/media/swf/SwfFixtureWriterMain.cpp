// swf_fixture_writer OUTDIR: writes every fixture movie as OUTDIR/<name>.swf (seed corpus for
// the fuzz target, and the movies behind the golden images).

#include <cstdio>
#include <fstream>
#include <string>

#include "SwfFixtures.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
        return 2;
    }
    for (const auto& [name, bytes] : AllFixtures()) {
        std::string path = std::string(argv[1]) + "/" + name + ".swf";
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
