/*
 * Keeps the list's rows as positions in a CommentList it does not own, and answers for the row at
 * a time and for cell texts from them. Fill chooses the positions, by a search in folded texts
 * that are cached between searches. At and RowAt compare the list's size with the one filled from
 * before they use a position, and Cell relies on At for that.
 */
#include "ui/CommentListRows.h"

#include <algorithm>
#include <numeric>

#include "comments/NgTextFold.h"
#include "media/StatusLine.h"

namespace {

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// folded is the search as FoldNgText gives it. An ASCII field folds to itself lowered, so it is
// compared lowering as it goes, without a copy; any other is folded whole.
bool Holds(std::string_view text, std::string_view folded) {
    // Both ways give the same answer for ASCII; this one allocates a folded copy. "WWW" takes the
    // way below and matches a folded "www" with no copy.
    if (!IsAscii(text)) return FoldNgText(text).find(folded) != std::string::npos;
    if (folded.size() > text.size()) return false;
    return std::search(text.begin(), text.end(), folded.begin(), folded.end(),
                       [](char a, char b) { return LowerAscii(a) == b; }) != text.end();
}

// Each break character becomes its own space, so "\r\n" gives two.
std::string OneLine(std::string_view text) {
    std::string line(text);
    std::replace_if(
        line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return line;
}

}  // namespace

void CommentListRows::Fill(const CommentList& comments, std::string_view search) {
    m_comments = &comments;
    m_filledSize = comments.Size();
    m_rows.clear();
    // Without a search the rows are simply 0, 1, 2 and so on, and no text is folded.
    if (search.empty()) {
        m_rows.resize(m_filledSize);
        std::iota(m_rows.begin(), m_rows.end(), 0u);
        return;
    }
    const std::string folded = FoldNgText(search);
    FoldTexts();
    const auto first = comments.begin();
    for (std::size_t i = 0; i < m_filledSize; ++i) {
        const Comment& comment = first[static_cast<std::ptrdiff_t>(i)].second;
        // User id and mail are not cached: Holds compares them anew at each search, and only when
        // the text has not matched already.
        if (m_foldedTexts[i].find(folded) != std::string::npos || Holds(comment.userId, folded) ||
            Holds(comment.mail, folded)) {
            m_rows.push_back(static_cast<std::uint32_t>(i));
        }
    }
}

void CommentListRows::FoldTexts() {
    // Lets a further letter typed in the search reuse the folds. A text changed in place with the
    // same list and size goes unseen here.
    if (m_foldedFrom == m_comments && m_foldedTexts.size() == m_filledSize) return;
    m_foldedFrom = m_comments;
    m_foldedTexts.clear();
    m_foldedTexts.reserve(m_filledSize);
    for (const auto& entry : *m_comments) m_foldedTexts.push_back(FoldNgText(entry.second.text));
}

void CommentListRows::Clear() {
    m_comments = nullptr;
    m_filledSize = 0;
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<std::uint32_t>().swap(m_rows);
    m_foldedFrom = nullptr;
    std::vector<std::string>().swap(m_foldedTexts);
}

const Comment* CommentListRows::At(std::size_t row) const {
    // After a removal a stored position could lie past the end or name another comment, so a
    // changed size gives no comment at all.
    if (!m_comments || row >= m_rows.size() || m_comments->Size() != m_filledSize) return nullptr;
    return &m_comments->begin()[static_cast<std::ptrdiff_t>(m_rows[row])].second;
}

std::size_t CommentListRows::RowAt(std::int64_t t) const {
    // The upper bound keeps the cast to 32 bits below from changing the value.
    if (!m_comments || m_comments->Size() != m_filledSize || t < 0 || t > INT32_MAX) return kNoRow;
    const std::uint32_t key = CommentList::KeyOf(static_cast<std::int32_t>(t));
    const auto first = m_comments->begin();
    // Binary search works on filtered rows too, as positions ascend and the list is in key order.
    // With starts 1000, 2000, 2000 and 5000, time 2000 stops at index 3 and gives row 2, the later
    // of the equal ones; time 500 stops at the first row and gives kNoRow.
    const auto after = std::upper_bound(
        m_rows.begin(), m_rows.end(), key, [&](std::uint32_t k, std::uint32_t position) {
            return k < first[static_cast<std::ptrdiff_t>(position)].first;
        });
    if (after == m_rows.begin()) return kNoRow;
    return static_cast<std::size_t>(after - m_rows.begin()) - 1;
}

std::string CommentListRows::Cell(std::size_t row, Column column) const {
    const Comment* comment = At(row);
    if (!comment) return std::string();
    switch (column) {
        case kTimeColumn:
            return FormatTime(WholeSeconds(comment->startMs));
        case kTextColumn:
            return OneLine(comment->text);
        case kUserColumn:
            return std::string(comment->userId);
        case kMailColumn:
            return std::string(comment->mail);
        case kColumnCount:
            break;
    }
    return std::string();
}
