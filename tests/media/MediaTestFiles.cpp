/*
 * Gives the media tests reference pictures to compare with, simple figures about the process, and
 * files to work on. Reference frames come from running ffmpeg through a pipe, and drawn frames are
 * copied out of a cairo surface into the same tightly packed four-byte layout, so that the two can
 * be compared byte by byte. Helpers that return a value report trouble through it, as an empty
 * result, 255 or -1, and some also record a test failure, which does not stop the calling test.
 */
#include "MediaTestFiles.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

std::string DemoMedia(const std::string& name) {
    const std::string path = std::string(TELVO_BINARY_DIR) + "/media/" + name;
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        ADD_FAILURE() << "missing demo media " << path << ": run bash tools/make-demo.sh "
                      << TELVO_BINARY_DIR << "/media " << TELVO_BINARY_DIR;
        return std::string();
    }
    return path;
}

// Frames are picked by index, both ends included: first 10 and count 3 select 10 to 12. The source
// runs 30 seconds at 30 frames a second, so indices end at 899 and a range beyond that gives an
// empty result. The backslashes keep ffmpeg from reading the commas inside between() as the start
// of another filter.
std::vector<RawPicture> PatternFrames(int first, int count, int width, int height, int scaledWidth,
                                      int scaledHeight) {
    std::ostringstream command;
    command << "ffmpeg -nostdin -hide_banner -loglevel error -f lavfi -i testsrc2=size=" << width
            << "x" << height << ":rate=30:duration=30 -vf 'select=between(n\\," << first << "\\,"
            << first + count - 1 << ")";
    if (scaledWidth > 0) {
        command << ",scale=" << scaledWidth << ":" << scaledHeight << ":flags=bilinear";
        // The buffers below are sized from these, so they must follow the scaled output.
        width = scaledWidth;
        height = scaledHeight;
    }
    command << "' -vsync passthrough -frames:v " << count << " -pix_fmt bgr0 -f rawvideo -";
    std::vector<RawPicture> frames;
    FILE* pipe = popen(command.str().c_str(), "r");
    if (pipe == nullptr) {
        return frames;
    }
    const std::size_t frameBytes = static_cast<std::size_t>(width) * height * 4;
    for (int i = 0; i < count; ++i) {
        RawPicture picture{width, height, std::vector<std::uint8_t>(frameBytes)};
        if (fread(picture.bytes.data(), 1, frameBytes, pipe) != frameBytes) {
            break;
        }
        frames.push_back(std::move(picture));
    }
    // The caller gets exactly count frames or none, never a partial list.
    if (pclose(pipe) != 0 || static_cast<int>(frames.size()) != count) {
        frames.clear();
    }
    return frames;
}

RawPicture SurfacePicture(cairo_surface_t* surface, int width, int height) {
    // Cairo may still hold back drawing, which must reach the pixel memory before it is read
    // directly.
    cairo_surface_flush(surface);
    RawPicture picture{width, height,
                       std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        // Rows of the surface may be padded up to its stride while RawPicture has no padding, so
        // each row is copied by itself.
        std::memcpy(&picture.bytes[static_cast<std::size_t>(y) * width * 4], data + y * stride,
                    width * 4);
    }
    return picture;
}

// Pictures that cannot be compared score 255, the largest possible difference, so that a test with
// an upper limit fails. One pixel whose colour bytes differ by 4, 0 and 2 gives 6 / 3 = 2.
double MeanDifference(const RawPicture& a, const RawPicture& b) {
    if (a.width != b.width || a.height != b.height || a.bytes.size() != b.bytes.size() ||
        a.bytes.empty()) {
        return 255.0;
    }
    double sum = 0;
    std::size_t count = 0;
    for (std::size_t i = 0; i < a.bytes.size(); ++i) {
        if (i % 4 == 3) {
            continue;  // the unused byte
        }
        sum += std::abs(int(a.bytes[i]) - int(b.bytes[i]));
        ++count;
    }
    return sum / count;
}

RawPicture Flipped(const RawPicture& p) {
    RawPicture flipped = p;
    const std::size_t row = static_cast<std::size_t>(p.width) * 4;
    for (int y = 0; y < p.height; ++y) {
        std::memcpy(&flipped.bytes[y * row], &p.bytes[(p.height - 1 - y) * row], row);
    }
    return flipped;
}

RawPicture RedBlueSwapped(const RawPicture& p) {
    RawPicture swapped = p;
    for (std::size_t i = 0; i + 3 < swapped.bytes.size(); i += 4) {
        std::swap(swapped.bytes[i], swapped.bytes[i + 2]);
    }
    return swapped;
}

namespace {

// Skipping names with a leading dot leaves out the "." and ".." entries. A folder that cannot be
// opened counts as -1.
int CountEntries(const char* folder) {
    DIR* dir = opendir(folder);
    if (dir == nullptr) {
        return -1;
    }
    int count = 0;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] != '.') {
            ++count;
        }
    }
    closedir(dir);
    return count;
}

}  // namespace

int ThreadCount() {
    return CountEntries("/proc/self/task");
}

int OpenFileCount() {
    return CountEntries("/proc/self/fd") - 1;
}  // less the one listing it

std::string FreshTempFolder(const std::string& tag) {
    std::string pattern = testing::TempDir() + "telvo-" + tag + "-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so pattern holds the real path afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "cannot make a temp folder from " << pattern;
        return testing::TempDir();
    }
    return pattern;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    ASSERT_TRUE(out.good()) << path;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}
