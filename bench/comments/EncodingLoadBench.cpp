// Reading comment files in the character sets that go through iconv (Shift_JIS, EUC-JP) against
// the same document in UTF-8, which expat reads itself: the baseline. A small file (50 chats)
// shows the fixed cost per document, a busy video's file (20000 chats) the cost per character.
// The documents are made here: Japanese and ASCII texts in UTF-8, converted with iconv.
// Run: build/bench/bench_comment_encoding

#include <benchmark/benchmark.h>
#include <iconv.h>

#include <string>
#include <vector>

#include "comments/CommentFileReader.h"

namespace {

class ChatCounter final : public CommentFileHandler {
  public:
    void OnThread(std::int32_t) override {}
    void OnViewCounter(std::int32_t, std::int32_t) override {}
    void OnChat(CommentFileChat& chat) override { textBytes += chat.text.size(); }
    std::size_t textBytes = 0;
};

const std::vector<std::string> kTexts = {
    "この曲好き",
    "ここの動きが最高すぎる",
    "this part is amazing",
    "背景きれい",
    "サビで泣いた！！",
    "二番のドラムかっこよすぎ",
    "8888888",
    "ｗｗｗ",
};

std::string Document(const char* encoding, int chats) {
    std::string xml = std::string("<?xml version=\"1.0\" encoding=\"") + encoding +
                      "\"?>\n<packet>\n<thread thread=\"1\" last_res=\"" + std::to_string(chats) +
                      "\"/>\n";
    for (int i = 0; i < chats; ++i) {
        xml += "<chat no=\"" + std::to_string(i + 1) + "\" vpos=\"" + std::to_string(i * 3) +
               "\" user_id=\"u" + std::to_string(i % 97) + "\" mail=\"184\">" +
               kTexts[i % kTexts.size()] + "</chat>\n";
    }
    return xml + "</packet>\n";
}

std::string Convert(const std::string& utf8, const char* encoding) {
    iconv_t converter = iconv_open(encoding, "UTF-8");
    std::string out(utf8.size() * 2, '\0');
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    char* at = out.data();
    std::size_t outLeft = out.size();
    const std::size_t done = iconv(converter, &in, &inLeft, &at, &outLeft);
    iconv_close(converter);
    if (done == static_cast<std::size_t>(-1)) return {};
    out.resize(out.size() - outLeft);
    return out;
}

// state.range(0): chats; the document in the named set.
void Read(benchmark::State& state, const char* encoding) {
    const int chats = static_cast<int>(state.range(0));
    const std::string utf8 = Document(encoding, chats);
    const std::string bytes = std::string(encoding) == "UTF-8" ? utf8 : Convert(utf8, encoding);
    if (bytes.empty()) {
        state.SkipWithError("iconv could not write the document");
        return;
    }
    for (auto _ : state) {
        ChatCounter counter;
        if (ReadCommentXml(bytes, counter) != CommentFileResult::Read) {
            state.SkipWithError("the document did not read");
            return;
        }
        benchmark::DoNotOptimize(counter.textBytes);
    }
    state.SetItemsProcessed(state.iterations() * chats);
}

void BM_ReadUtf8(benchmark::State& state) {
    Read(state, "UTF-8");
}
void BM_ReadShiftJis(benchmark::State& state) {
    Read(state, "Shift_JIS");
}
void BM_ReadEucJp(benchmark::State& state) {
    Read(state, "EUC-JP");
}
BENCHMARK(BM_ReadUtf8)->Arg(50)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadShiftJis)->Arg(50)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadEucJp)->Arg(50)->Arg(20000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
