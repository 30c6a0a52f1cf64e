// Script objects in cycles: freed once nothing outside the objects holds them, kept whole while
// something does (a clip's variables, a value on the C++ side).

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "media/swf/SwfScriptCycles.h"
#include "media/swf/SwfScriptValue.h"

namespace {

using Weak = std::weak_ptr<SwfScriptObject>;

// The property holds a strong reference, so links that lead back to their start keep the objects
// alive without any outside holder.
void Link(const SwfObjectPtr& from, const char* name, const SwfObjectPtr& to) {
    from->properties[name] = SwfValue::Object(to);
}

// Makes one half of a cycle: the function holds the activation through its scope. The caller adds
// the other half by linking the activation back to the function.
SwfObjectPtr FunctionClosingOver(const SwfObjectPtr& activation) {
    SwfObjectPtr f = NewScriptObject("Function");
    f->function = std::make_unique<SwfFunction>();
    f->function->scope.push_back(activation);
    return f;
}

// What a case leaves behind. The lists are weak so that watching an object does not keep it alive;
// `outside` is the one strong reference and must last until the checks are done.
struct Shape {
    std::vector<Weak> freed;  // only a cycle holds these
    std::vector<Weak> kept;   // reached from `outside`
    SwfObjectPtr outside;     // what the test itself holds on to
};

TEST(SwfScriptCycles, ObjectsOnlyACycleHoldsAreFreedAndTheRestKept) {
    struct Case {
        const char* what;
        // The strong pointers local to the function are gone once it returns, leaving only the
        // cycle itself and `outside` as holders.
        std::function<Shape()> make;
    } cases[] = {
        {"an object holding itself",
         [] {
             SwfObjectPtr o = NewScriptObject();
             Link(o, "self", o);
             return Shape{{o}, {}, nullptr};
         }},
        {"two through a prototype",
         [] {
             SwfObjectPtr a = NewScriptObject(), b = NewScriptObject();
             a->prototype = b;
             Link(b, "a", a);
             return Shape{{a, b}, {}, nullptr};
         }},
        {"a function kept in the activation it closes over",
         [] {
             SwfObjectPtr activation = NewScriptObject();
             SwfObjectPtr f = FunctionClosingOver(activation);
             Link(activation, "f", f);
             return Shape{{activation, f}, {}, nullptr};
         }},
        {"a wrapper whose value holds it",
         [] {
             SwfObjectPtr a = NewScriptObject("String"), b = NewScriptObject();
             a->primitive = SwfValue::Object(b);
             Link(b, "a", a);
             return Shape{{a, b}, {}, nullptr};
         }},
        {"a cycle held from outside stays, with all it reaches",
         [] {
             SwfObjectPtr o = NewScriptObject(), child = NewScriptObject();
             Link(o, "self", o);
             Link(o, "child", child);
             Link(child, "back", o);
             return Shape{{}, {o, child}, o};
         }},
        {"a dropped cycle pointing at a held object",
         [] {
             // `held` is referenced from the dropped cycle as well as from outside, so freeing `a`
             // and `b` must give up that reference without emptying `held`.
             SwfObjectPtr a = NewScriptObject(), b = NewScriptObject(), held = NewScriptObject();
             Link(a, "b", b);
             Link(b, "a", a);
             Link(a, "held", held);
             Link(held, "self", held);
             return Shape{{a, b}, {held}, held};
         }},
        {"a ring of 100,000 objects",
         [] {
             // Long enough to show up a collector that walks or frees objects by recursion, where
             // one nested call per object could exhaust the stack. Only the first and last objects
             // are watched.
             Shape shape;
             SwfObjectPtr first = NewScriptObject(), last = first;
             shape.freed.push_back(first);
             for (int i = 1; i < 100000; ++i) {
                 SwfObjectPtr next = NewScriptObject();
                 Link(last, "next", next);
                 last = next;
             }
             Link(last, "next", first);
             shape.freed.push_back(last);
             return shape;
         }},
    };
    for (const auto& c : cases) {
        Shape shape = c.make();
        // Checks the premise: an object already gone here was not held by a cycle, and the case
        // would prove nothing about the collector.
        for (const Weak& w : shape.freed) EXPECT_FALSE(w.expired()) << c.what << ": too early";
        CollectScriptCycles();
        for (const Weak& w : shape.freed) EXPECT_TRUE(w.expired()) << c.what;
        // Being alive is not enough, as a collector may break cycles by clearing properties. Every
        // property of a kept object must still lead to an object that has properties itself, so a
        // new case needs kept objects linked that way.
        for (const Weak& w : shape.kept) {
            SwfObjectPtr o = w.lock();
            ASSERT_TRUE(o) << c.what;
            for (const auto& [name, value] : o->properties)
                EXPECT_TRUE(value.object && !value.object->properties.empty())
                    << c.what << ": ." << name << " emptied";
        }
    }
}

TEST(SwfScriptCycles, ACollectionIsDueOnceAsManyWereMadeAsLived) {
    // Clears what earlier tests left, so that the next collection finds the 10,000 objects of
    // `living`.
    CollectScriptCycles();
    std::vector<SwfObjectPtr> living;
    for (int i = 0; i < 10000; ++i) living.push_back(NewScriptObject());
    CollectScriptCycles();
    // 10,000 live objects: the next collection waits for as many new ones.
    for (int i = 0; i < 9999; ++i) NewScriptObject();
    // The 9,999 temporaries died at once yet still count, since it is objects made that matter and
    // not those still alive. One more reaches 10,000 and makes the collection due.
    EXPECT_FALSE(ScriptCollectionDue());
    NewScriptObject();
    EXPECT_TRUE(ScriptCollectionDue());
}

}  // namespace
