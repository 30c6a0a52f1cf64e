// Arbitrary bytes as an NG word file: no crash, and every word and user id the reader keeps
// must then do its job (a text that is the word is dropped; the id is recognised).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "comments/NgWordList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    NgWordList lists;
    lists.LoadFromBytes(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const std::string& word : lists.NgWords()) {
        if (!lists.HasNgWord(word) || !lists.HasNgWord("<" + word + ">")) std::abort();
    }
    for (const std::string& id : lists.NgUserIds()) {
        if (!lists.IsNgUser(id)) std::abort();
    }
    // Folded comparison runs each word through Unicode normalisation: a word still finds itself.
    lists.SetFoldsCaseAndWidth(true);
    for (const std::string& word : lists.NgWords()) {
        if (!lists.HasNgWord(word)) std::abort();
    }
    return 0;
}
