#include "media/swf/SwfScriptCycles.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t kMinObjectsBetweenCollections = 4096;

struct Noted {
    std::vector<std::weak_ptr<SwfScriptObject>> objects;
    std::size_t madeSinceCollection = 0;
    std::size_t aliveAfterCollection = 0;
};

Noted& ThisThreads() {
    thread_local Noted noted;
    return noted;
}

// Every pointer an object holds to another: its property values, prototype, wrapped value and
// the activations its function closes over.
template <typename Visit>
void ForEachHeld(const SwfScriptObject& o, Visit&& visit) {
    for (const auto& entry : o.properties)
        if (entry.second.object) visit(entry.second.object.get());
    if (o.prototype) visit(o.prototype.get());
    if (o.primitive.object) visit(o.primitive.object.get());
    if (o.function)
        for (const auto& scope : o.function->scope)
            if (scope) visit(scope.get());
}

}  // namespace

void NoteScriptObject(const SwfObjectPtr& object) {
    Noted& noted = ThisThreads();
    noted.objects.push_back(object);
    ++noted.madeSinceCollection;
}

bool ScriptCollectionDue() {
    const Noted& noted = ThisThreads();
    return noted.madeSinceCollection >=
           std::max(kMinObjectsBetweenCollections, noted.aliveAfterCollection);
}

std::size_t CollectScriptCycles() {
    Noted& noted = ThisThreads();
    std::vector<SwfObjectPtr> alive;
    alive.reserve(noted.objects.size());
    for (const auto& weak : noted.objects)
        if (SwfObjectPtr o = weak.lock()) alive.push_back(std::move(o));
    noted.objects.clear();  // the dead ones' control blocks go now
    noted.madeSinceCollection = 0;

    for (std::size_t i = 0; i < alive.size(); ++i) alive[i]->collectionSlot = i;
    // The slot of a noted object, or none for one made elsewhere (never listed, or listed by a
    // collection on another thread).
    auto slotOf = [&](const SwfScriptObject* o) {
        const std::size_t slot = o->collectionSlot;
        return slot < alive.size() && alive[slot].get() == o ? slot : SIZE_MAX;
    };

    // Holders outside the graph: an object's owners less the one in `alive` and less those
    // among the noted objects. Whatever is left over is held from outside.
    std::vector<long> outside(alive.size());
    for (std::size_t i = 0; i < alive.size(); ++i) outside[i] = alive[i].use_count() - 1;
    for (const auto& o : alive)
        ForEachHeld(*o, [&](const SwfScriptObject* held) {
            const std::size_t slot = slotOf(held);
            if (slot != SIZE_MAX) --outside[slot];
        });

    // What the outside holds, and all it reaches, stays.
    std::vector<char> reached(alive.size(), 0);
    std::vector<std::size_t> pending;
    for (std::size_t i = 0; i < alive.size(); ++i)
        if (outside[i] > 0) {
            reached[i] = 1;
            pending.push_back(i);
        }
    while (!pending.empty()) {
        std::size_t i = pending.back();
        pending.pop_back();
        ForEachHeld(*alive[i], [&](const SwfScriptObject* held) {
            const std::size_t slot = slotOf(held);
            if (slot != SIZE_MAX && !reached[slot]) {
                reached[slot] = 1;
                pending.push_back(slot);
            }
        });
    }

    // The rest only holds itself. Emptying it while `alive` still holds every object frees
    // nothing midway; letting go of `alive` then frees each one flat, with no chain of
    // destructors however long the cycle.
    std::size_t emptied = 0;
    for (std::size_t i = 0; i < alive.size(); ++i) {
        if (reached[i]) continue;
        SwfScriptObject& o = *alive[i];
        o.properties.clear();
        o.prototype.reset();
        o.primitive = SwfValue();
        o.function.reset();
        ++emptied;
    }
    for (std::size_t i = 0; i < alive.size(); ++i)
        if (reached[i]) noted.objects.push_back(alive[i]);
    noted.aliveAfterCollection = noted.objects.size();
    return emptied;
}
