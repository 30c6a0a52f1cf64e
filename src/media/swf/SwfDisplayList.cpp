/*
 * Keeps display lists sorted by depth with one object per depth, using a shared binary search for
 * lookup and insertion.
 */
#include "media/swf/SwfDisplayList.h"

#include <algorithm>

namespace {

SwfDisplayList::iterator LowerBound(SwfDisplayList& list, std::int32_t depth) {
    return std::lower_bound(list.begin(), list.end(), depth,
                            [](const SwfDisplayObject& o, std::int32_t d) { return o.depth < d; });
}

}  // namespace

std::size_t CountDisplayObjects(const SwfDisplayList& list) {
    std::size_t n = list.size();
    for (const auto& o : list) n += CountDisplayObjects(o.children);
    return n;
}

SwfDisplayObject* FindAtDepth(SwfDisplayList& list, std::int32_t depth) {
    auto it = LowerBound(list, depth);
    return it != list.end() && it->depth == depth ? &*it : nullptr;
}

SwfDisplayObject& InsertAtDepth(SwfDisplayList& list, SwfDisplayObject object) {
    auto it = LowerBound(list, object.depth);
    if (it != list.end() && it->depth == object.depth) {
        *it = std::move(object);
        // The old object's children and script state go with it.
        return *it;
    }
    // Inserting can move the elements, so pointers and references taken from this list earlier
    // must not be used afterwards.
    return *list.insert(it, std::move(object));
}
