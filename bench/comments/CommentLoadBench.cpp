// The cost of loading a 100k-comment file (big-100k.xml with its 50-word NG file from
// tools/make-demo.sh): the reader alone as the baseline, the reader with the NG tests, and the
// whole LoadComments (parse + NG + measure + layout); then the same two with the 50 words
// written as 50 patterns instead. Before the timings, the memory that the loaded comments hold
// over an empty engine.
// Run: build/bench/bench_comment_load [--media DIR]

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "TelvoPaths.h"
#include "comments/CommentFileNgFilter.h"
#include "comments/CommentFileReader.h"
#include "comments/NgPatternSet.h"
#include "comments/NgWordList.h"
#include "engine/CommentEngine.h"
#include "platform/Fonts.h"
#include "platform/MessagePresenter.h"
#include "platform/TextMeasurer.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr double kScale = 1.0;
constexpr double kMiB = 1024.0 * 1024.0;

std::string g_mediaDir = std::string(TELVO_BINARY_DIR) + "/media";
// The file's chat elements, counted once before the timings: the unit of every rate.
std::size_t g_chats = 0;

std::string VideoPath() {
    return g_mediaDir + "/big-100k.mp4";  // its comment file is big-100k.xml beside it
}
std::string CommentPath() {
    return g_mediaDir + "/big-100k.xml";
}
std::string NgPath() {
    return g_mediaDir + "/big-100k-NGword.ini";
}

// A field of /proc/self/status in kB ("VmRSS", "VmHWM").
long StatusKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t length = std::strlen(field);
    while (std::getline(status, line)) {
        if (line.compare(0, length, field) == 0 && line[length] == ':') {
            return std::stol(line.substr(length + 1));
        }
    }
    return -1;
}

std::size_t HeapInUse() {
    return mallinfo2().uordblks;
}

class ChatCounter final : public CommentFileHandler {
  public:
    explicit ChatCounter(CommentFileNgFilter* ng = nullptr) : m_ng(ng) {}
    void OnThread(std::int32_t) override {}
    void OnViewCounter(std::int32_t, std::int32_t) override {}
    void OnChat(CommentFileChat& chat) override {
        ++chats;
        textBytes += chat.text.size();
        if (m_ng && !m_ng->Drops(chat.userId, chat.text)) ++accepted;
    }
    std::size_t chats = 0, accepted = 0, textBytes = 0;

  private:
    CommentFileNgFilter* m_ng;
};

void SetChatRate(benchmark::State& state) {
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * g_chats));
}

void BM_ReadOnly(benchmark::State& state) {
    for (auto _ : state) {
        ChatCounter counter;
        if (ReadCommentFile(CommentPath(), counter) != CommentFileResult::Read) {
            state.SkipWithError("big-100k.xml could not be read");
            return;
        }
        benchmark::DoNotOptimize(counter.textBytes);
    }
    SetChatRate(state);
}
BENCHMARK(BM_ReadOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The file read through an NG filter over `lists`.
void ReadThroughNg(benchmark::State& state, const NgWordList& lists) {
    for (auto _ : state) {
        CommentFileNgFilter ng(lists);
        ChatCounter counter(&ng);
        if (ReadCommentFile(CommentPath(), counter) != CommentFileResult::Read) {
            state.SkipWithError("big-100k.xml could not be read");
            return;
        }
        benchmark::DoNotOptimize(counter.accepted);
    }
    SetChatRate(state);
}

void BM_ReadAndNg(benchmark::State& state) {
    NgWordList lists;
    lists.Load(NgPath());
    ReadThroughNg(state, lists);
}
BENCHMARK(BM_ReadAndNg)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The player's load: a fresh engine each time (fonts made anew; fontconfig's own caches stay),
// its NG lists filled by `fillNg`.
template <typename FillNg>
void LoadEachTime(benchmark::State& state, FillNg fillNg) {
    std::size_t loaded = 0;
    for (auto _ : state) {
        CommentEngine engine;
        fillNg(engine.NgLists());
        SilentMessagePresenter messages;
        if (!engine.LoadComments(kWidth, kHeight, VideoPath(), kScale, messages)) {
            state.SkipWithError("LoadComments failed");
            return;
        }
        loaded = engine.Comments().Size();
        state.PauseTiming();  // freeing 100k comments is not part of the load
        engine.Clear();
        state.ResumeTiming();
    }
    state.counters["loaded"] = static_cast<double>(loaded);
    SetChatRate(state);
}

void BM_LoadComments(benchmark::State& state) {
    LoadEachTime(state, [](NgWordList& lists) { lists.Load(NgPath()); });
}
BENCHMARK(BM_LoadComments)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The NG file's words as patterns that match the same texts and make the matcher work: the
// first character repeated ("s+poiler"), the rest as written.
NgWordList PatternLists() {
    NgWordList words;
    words.Load(NgPath());
    NgWordList patterns;
    for (const std::string& word : words.NgWords()) {
        std::size_t first = 1;
        while (first < word.size() && (static_cast<unsigned char>(word[first]) & 0xC0) == 0x80) {
            ++first;
        }
        patterns.AddPattern(LiteralNgPattern(word.substr(0, first)) + "+" +
                            LiteralNgPattern(word.substr(first)));
    }
    return patterns;
}

void BM_ReadAndNgPatterns(benchmark::State& state) {
    ReadThroughNg(state, PatternLists());
}
BENCHMARK(BM_ReadAndNgPatterns)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_LoadCommentsPatterns(benchmark::State& state) {
    const NgWordList patterns = PatternLists();
    LoadEachTime(state, [&patterns](NgWordList& lists) {
        for (const std::string& pattern : patterns.NgPatterns()) lists.AddPattern(pattern);
    });
}
BENCHMARK(BM_LoadCommentsPatterns)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// RSS and heap of an engine holding the file's comments, over the same engine empty. The empty
// engine has already measured text, so Pango's and fontconfig's start-up memory is in both.
void ReportMemory() {
    CommentEngine engine;
    engine.NgLists().Load(NgPath());
    {
        TextMeasurer warm;
        for (int points : {11, 18, 29}) warm.Measure(engine.GetFont(points), "あいうabc");
    }
    malloc_trim(0);
    const long emptyRss = StatusKiB("VmRSS");
    const std::size_t emptyHeap = HeapInUse();
    SilentMessagePresenter messages;
    if (!engine.LoadComments(kWidth, kHeight, VideoPath(), kScale, messages)) {
        std::printf("memory: %s could not be loaded\n", CommentPath().c_str());
        return;
    }
    malloc_trim(0);
    const long loadedRss = StatusKiB("VmRSS");
    const std::size_t loadedHeap = HeapInUse();
    std::printf(
        "memory: %zu comments loaded; RSS %.1f MiB over the empty engine (%.1f -> %.1f MiB), "
        "heap in use %.1f MiB more, peak RSS so far %.1f MiB\n",
        engine.Comments().Size(), (loadedRss - emptyRss) / 1024.0, emptyRss / 1024.0,
        loadedRss / 1024.0, (loadedHeap - emptyHeap) / kMiB, StatusKiB("VmHWM") / 1024.0);
}

// Prints ratios of benchmarks measured in this same run.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0 && !run.error_occurred) {
                const double n = static_cast<double>(run.iterations);
                m_times[run.run_name.function_name] = {run.real_accumulated_time / n,
                                                       run.cpu_accumulated_time / n};
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatios() const {
        const Times read = Find("BM_ReadOnly");
        const Times ng = Find("BM_ReadAndNg");
        const Times load = Find("BM_LoadComments");
        if (read.cpu <= 0 || ng.cpu <= 0 || load.cpu <= 0) return;
        std::printf("load of %zu chats: %.1f ms wall, %.1f ms CPU, %.0f chats/s (CPU)\n", g_chats,
                    load.real * 1e3, load.cpu * 1e3, static_cast<double>(g_chats) / load.cpu);
        std::printf("ratios (CPU): read+NG / read = %.2fx, load / read = %.2fx\n",
                    ng.cpu / read.cpu, load.cpu / read.cpu);
        const Times ngPatterns = Find("BM_ReadAndNgPatterns");
        const Times loadPatterns = Find("BM_LoadCommentsPatterns");
        if (ngPatterns.cpu <= 0 || loadPatterns.cpu <= 0) return;
        std::printf(
            "50 patterns against 50 words (CPU): read+NG %.2fx, whole load %.2fx (goal <= 1.5x)\n",
            ngPatterns.cpu / ng.cpu, loadPatterns.cpu / load.cpu);
    }

  private:
    struct Times {
        double real = 0, cpu = 0;
    };
    Times Find(const std::string& name) const {
        auto found = m_times.find(name);
        return found != m_times.end() ? found->second : Times{};
    }
    std::map<std::string, Times> m_times;
};

bool FileExists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--media") == 0) g_mediaDir = argv[i + 1];
    }
    if (!FileExists(CommentPath()) || !FileExists(NgPath())) {
        std::fprintf(stderr,
                     "bench_comment_load: %s or its NG file is missing; run "
                     "tools/make-demo.sh <build>/media <build>\n",
                     CommentPath().c_str());
        return 1;
    }
    ChatCounter counter;
    ReadCommentFile(CommentPath(), counter);
    g_chats = counter.chats;
    InstallFontAliases();
    ReportMemory();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
