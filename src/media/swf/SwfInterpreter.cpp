/*
 * Runs the movie's ActionScript bytecode. Frame code, scripted functions and nested blocks reach
 * Execute, a loop that decodes one action record at a time and works on a Context's stack,
 * registers and scope chain. LookUp and Assign resolve names and hand over to GetMember and
 * SetMember; clips are held as path strings and resolved through the stage when used. Nested runs
 * share m_budget and m_depth: Step charges one unit per action, and Abort unwinds when either
 * limit is hit. A budget must be set before Execute, since Step aborts without one. Thrown carries
 * the movie's own exceptions outwards.
 */
#include "media/swf/SwfInterpreter.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "media/swf/SwfLimits.h"

namespace {

using Pool = std::shared_ptr<const std::vector<std::string>>;

// Carries the value of a Throw action through nested Execute calls to the nearest Try that has a
// catch block. Run and BoundText swallow one that gets that far.
struct Thrown {
    SwfValue value;
};

// Call dereferences the function right after this test, so it must check the type, the object and
// the function pointer together. Native and bytecode functions both pass.
bool IsFunction(const SwfValue& v) {
    return v.type == SwfValue::Type::Object && v.object && v.object->function;
}

double ReadDouble(SwfReader& r) {
    // Push stores doubles as two little-endian words, the high word first.
    std::uint64_t hi = r.U32(), lo = r.U32();
    // The number 1.0 has the bits 0x3FF0000000000000, so its high word 0x3FF00000 comes first in
    // the record and a zero word follows.
    std::uint64_t bits = (hi << 32) | lo;
    double d;
    // Copying the bytes reinterprets the bits without breaking the aliasing rules, as a pointer
    // cast would.
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// Cuts a string to the script limit, counted in bytes. Joined strings pass through here, so a loop
// that keeps doubling a string stops growing at the limit.
std::string Capped(std::string s) {
    if (s.size() > kSwfMaxScriptString) s.resize(kSwfMaxScriptString);
    return s;
}

}  // namespace

// State of one run of code. Frame code and scripted calls start with a fresh one, while With and
// Try blocks run on the context of the code around them, so stack, registers and target changes
// carry over.
struct SwfInterpreter::Context {
    std::string target;               // timeline the actions address (SetTarget changes it)
    std::string original;             // the clip the code runs in
    SwfValue self;                    // `this`
    std::vector<SwfObjectPtr> scope;  // with-objects and activations, innermost last
    SwfObjectPtr locals;              // the function's activation; null at frame level
    // Code outside functions has these four registers; Call replaces them when a function declares
    // its own count.
    std::vector<SwfValue> registers = std::vector<SwfValue>(4);
    // Strings that Push refers to by index. A function keeps the pool that was current when it was
    // defined.
    Pool pool;
    std::vector<SwfValue> stack;
    SwfActionCode code;
    // Tells an enclosing With or Try, which ran its block as a nested Execute, that the block hit
    // a Return and the code after it must not run.
    bool returned = false;
    SwfValue result;

    // An empty stack yields undefined instead of an error, so an action short of operands still
    // runs.
    SwfValue Pop() {
        if (stack.empty()) return {};
        SwfValue v = std::move(stack.back());
        stack.pop_back();
        return v;
    }
    // A value beyond the stack limit is dropped without notice.
    void Push(SwfValue v) {
        if (stack.size() < kSwfMaxScriptStack) stack.push_back(std::move(v));
    }
};

SwfInterpreter::SwfInterpreter(SwfStage& stage) : m_stage(stage) {
    // Only the presence of the variable counts, so setting it to 0 turns tracing on as well.
    m_traceToStderr = std::getenv("TELVO_SWF_TRACE") != nullptr;
    m_stage.SetScriptRunner(this);
}

// Charged before each action. With a budget of 2 two actions run and the third throws. The zero
// test must come before the decrement, since the unsigned counter would wrap around.
void SwfInterpreter::Step() {
    if (!m_budget || *m_budget == 0) throw Abort{};
    --*m_budget;
}

// Runs one job of the stage. The first kind that applies is taken: sound completion, code, a
// method of an object, then a handler among the clip's variables. The budget is counted down in
// the caller's variable, so what one job uses is gone for the next.
void SwfInterpreter::Run(const SwfScriptJob& job, std::size_t& budget) {
    SwfDisplayObject* clip = m_stage.Resolve(job.target);
    // A job whose clip no longer resolves is dropped unless its gone flag is set.
    if (!clip && !job.gone) return;
    m_budget = &budget;
    m_depth = 0;
    try {
        if (job.sound) {
            SoundCompleted(job.sound);
        } else if (job.code) {
            Context ctx;
            ctx.target = ctx.original = job.target;
            ctx.self = SwfValue::Clip(job.target);
            ctx.code = job.code;
            Execute(job.code, 0, job.code->size(), ctx);
        } else if (!job.object.IsUndefined()) {
            Call(GetMember(job.object, job.method, job.target), job.object, {}, job.target);
        } else if (clip && clip->vars) {
            if (SwfValue* handler = clip->vars->Find(job.method)) {
                // The handler is copied because the code it runs may replace or delete the very
                // property that Find points to.
                SwfValue fn = *handler;
                Call(fn, SwfValue::Clip(job.target), {}, job.target);
            }
        }
    } catch (const Abort&) {
        budget = 0;  // the rest of this tick's scripts wait for the next tick
    } catch (const Thrown&) {
        // An exception nobody caught ends this piece of code only.
    }
    // The budget belongs to the caller, so the pointer must not outlive this call.
    m_budget = nullptr;
}

// Reads a name as frame code of the target would see it. The fresh context has no activation and
// no with-objects, so paths, clip members, globals and built-ins are what can answer.
SwfValue SwfInterpreter::GetVariable(const std::string& target, const std::string& name) {
    Context ctx;
    ctx.target = ctx.original = target;
    ctx.self = SwfValue::Clip(target);
    return LookUp(ctx, name);
}

// Gives the text of a field bound to a variable. An undefined variable is first set to the initial
// text, if there is one. An Abort or an uncaught exception leaves the text empty.
std::string SwfInterpreter::BoundText(const std::string& target, const std::string& variable,
                                      const std::string& initial) {
    // Reading runs no code of the movie's, but a small budget keeps any getter bounded.
    std::size_t budget = 1000;
    m_budget = &budget;
    m_depth = 0;
    std::string text;
    try {
        Context ctx;
        ctx.target = ctx.original = target;
        ctx.self = SwfValue::Clip(target);
        SwfValue value = LookUp(ctx, variable);
        if (value.IsUndefined() && !initial.empty()) {
            Assign(ctx, variable, SwfValue::String(initial));
            // Reading back shows what the variable really holds; if Assign found nowhere to write,
            // the field stays empty.
            value = LookUp(ctx, variable);
        }
        // A field shows nothing for a variable that does not exist.
        if (!value.IsUndefined()) text = Capped(Str(value));
    } catch (const Abort&) {
    } catch (const Thrown&) {
    }
    m_budget = nullptr;
    return text;
}

// Creates the clip's variable object on first use. Readers test clip.vars for null instead of
// calling this, so a mere lookup leaves a clip without one.
SwfObjectPtr SwfInterpreter::ClipVars(SwfDisplayObject& clip) {
    if (!clip.vars) clip.vars = NewScriptObject("MovieClip");
    return clip.vars;
}

// "_level0.a.b" gives "_level0.a". A path without a dot is its own parent, so climbing from
// "_level0" stays there; LookUp uses that equality to detect the root.
std::string SwfInterpreter::ParentOf(const std::string& path) const {
    std::size_t dot = path.rfind('.');
    return dot == std::string::npos ? path : path.substr(0, dot);
}

std::string SwfInterpreter::SlashPath(const std::string& path) const {
    // "_level0.a.b" -> "/a/b"
    if (path.size() <= 7) return "/";
    // The prefix "_level0" is seven characters long. The dot after it is kept and becomes the
    // leading slash.
    std::string out = path.substr(7);
    for (char& c : out)
        if (c == '.') c = '/';
    return out;
}

// Turns a path as written in a script into an absolute dotted one, or an empty string when it
// leads nowhere. A leading slash starts at the root, any other slash selects slash syntax, and
// otherwise dots separate the parts. From "_level0.a", the text "../b" goes to "_level0" and then
// "_level0.b".
std::string SwfInterpreter::ResolveTarget(const std::string& text, const std::string& base) {
    if (text.empty()) return base;
    std::string cur = base;
    std::string s = text;
    char separator = '.';
    if (s[0] == '/') {
        cur = "_level0";
        s = s.substr(1);
        separator = '/';
    } else if (s.find('/') != std::string::npos) {
        separator = '/';
    }
    std::size_t pos = 0;
    while (pos <= s.size()) {
        std::size_t next = s.find(separator, pos);
        if (next == std::string::npos) next = s.size();
        std::string part = s.substr(pos, next - pos);
        pos = next + 1;
        // Skipping empty parts lets doubled or trailing separators through, and makes a lone "/"
        // mean the root.
        if (part.empty() || part == "this") continue;
        if (part == ".." || part == "_parent") {
            cur = ParentOf(cur);
        } else if (part == "_root" || part == "_level0") {
            cur = "_level0";
        } else {
            cur += "." + part;
            // Each step down must exist, so a later ".." cannot climb back out of a clip that was
            // not there.
            if (!m_stage.Resolve(cur)) return {};
        }
    }
    // The walk may end on the base or on a parent, neither of which the loop has checked.
    return m_stage.Resolve(cur) ? cur : std::string();
}

// Splits a name into a clip or object path and a member; false means a plain name. The last colon
// is tried first, because "/a/b:x" holds slashes too. A slash without a colon names a clip alone
// and leaves var empty. Otherwise "a.b.x" splits at its last dot into "a.b" and "x".
bool SwfInterpreter::SplitPath(const std::string& name, std::string& target,
                               std::string& var) const {
    std::size_t colon = name.rfind(':');
    if (colon != std::string::npos) {
        target = name.substr(0, colon);
        var = name.substr(colon + 1);
        return true;
    }
    if (name.find('/') != std::string::npos) {
        target = name;
        var.clear();
        return true;
    }
    std::size_t dot = name.rfind('.');
    // A dot at the very start has no target before it, so such a name is treated as plain.
    if (dot != std::string::npos && dot > 0) {
        target = name.substr(0, dot);
        var = name.substr(dot + 1);
        return true;
    }
    return false;
}

// Resolves a name in a fixed order: path syntax, special names, scope objects from the innermost,
// the target clip, the properties of _global, then built-ins. An unknown name gives undefined.
SwfValue SwfInterpreter::LookUp(Context& ctx, const std::string& name) {
    if (name.empty()) return {};
    std::string target, var;
    if (SplitPath(name, target, var)) {
        std::string path = ResolveTarget(target, ctx.target);
        if (path.empty()) {
            // "obj.member" on a plain object variable.
            if (target.find('/') != std::string::npos || target.find(':') != std::string::npos)
                return {};
            // The target is shorter than the name, so the recursion ends. For "a.b.c" with a plain
            // object in a, it looks up "a.b", which in turn reads b from a.
            SwfValue base = LookUp(ctx, target);
            return var.empty() ? base : GetMember(base, var, ctx.target);
        }
        return var.empty() ? SwfValue::Clip(path)
                           : GetMember(SwfValue::Clip(path), var, ctx.target);
    }
    // A function called without an object has an undefined self and falls back on the clip its
    // code runs in. That clip is the original one, so SetTarget does not change what this means.
    if (name == "this") return ctx.self.IsUndefined() ? SwfValue::Clip(ctx.original) : ctx.self;
    if (name == "_root" || name == "_level0") return SwfValue::Clip("_level0");
    if (name == "_parent") {
        // The parent follows the current target, unlike this. At the root ParentOf returns the
        // same path, and the answer is undefined.
        std::string parent = ParentOf(ctx.target);
        return parent == ctx.target ? SwfValue{} : SwfValue::Clip(parent);
    }
    if (name == "_global") {
        SwfStageState& state = m_stage.State();
        // The _global object is created the first time something asks for it, so other code must
        // expect a null pointer here.
        if (!state.globals) state.globals = NewScriptObject();
        return SwfValue::Object(state.globals);
    }
    for (auto it = ctx.scope.rbegin(); it != ctx.scope.rend(); ++it) {
        const SwfObjectPtr& o = *it;
        // A with block over a clip leaves a marker object in the scope chain, with the clip's path
        // in its primitive. Its members are read through that path, so a clip removed in the
        // meantime resolves to nothing.
        if (o->className == "__clip") {
            SwfValue v = GetMember(SwfValue::Clip(o->primitive.string), name, ctx.target);
            if (!v.IsUndefined()) return v;
            continue;
        }
        SwfValue v = GetMember(SwfValue::Object(o), name, ctx.target);
        // Find tells a variable that holds undefined from one that does not exist. A local
        // declared without a value must still hide an outer variable of the same name.
        if (!v.IsUndefined() || o->Find(name)) return v;
    }
    if (SwfDisplayObject* clip = m_stage.Resolve(ctx.target)) {
        // Asked directly first, because a clip variable that holds undefined ends the search here,
        // while the GetMember result below could not be told from a failed lookup.
        if (clip->vars)
            if (SwfValue* v = clip->vars->Find(name)) return *v;
        SwfValue member = GetMember(SwfValue::Clip(ctx.target), name, ctx.target);
        if (!member.IsUndefined()) return member;
    }
    if (const SwfObjectPtr& globals = m_stage.State().globals)
        if (SwfValue* v = globals->Find(name)) return *v;
    bool found = false;
    // Built-ins come last, so a movie's own variable of the same name takes their place.
    SwfValue builtin = GlobalObject(name, &found);
    return builtin;
}

// Writes a variable. A path goes to the clip or object it names; a plain name goes to the
// innermost scope object that already has it, and otherwise to the target clip. An undeclared name
// used inside a function therefore becomes a variable of the clip, not a local.
void SwfInterpreter::Assign(Context& ctx, const std::string& name, const SwfValue& value) {
    if (name.empty()) return;
    std::string target, var;
    if (SplitPath(name, target, var)) {
        std::string path = ResolveTarget(target, ctx.target);
        if (!path.empty()) {
            if (!var.empty()) SetMember(SwfValue::Clip(path), var, value);
            return;
        }
        SwfValue base = LookUp(ctx, target);
        if (!var.empty()) SetMember(base, var, value);
        return;
    }
    for (auto it = ctx.scope.rbegin(); it != ctx.scope.rend(); ++it) {
        const SwfObjectPtr& o = *it;
        if (o->className == "__clip") continue;
        if (o->Find(name)) {
            SetMember(SwfValue::Object(o), name, value);
            return;
        }
    }
    // With a target that does not resolve there is nowhere to store the value, and the write is
    // dropped.
    if (m_stage.Resolve(ctx.target)) SetMember(SwfValue::Clip(ctx.target), name, value);
}

// Reads a member of a clip, string or object; whatever is not found, and any other type of value,
// gives undefined. On a clip, script variables hide children of the same name, and children hide
// built-in properties.
SwfValue SwfInterpreter::GetMember(const SwfValue& object, const std::string& name,
                                   const std::string& target) {
    (void)target;
    switch (object.type) {
        case SwfValue::Type::Clip: {
            SwfDisplayObject* clip = m_stage.Resolve(object.string);
            if (!clip) return {};
            if (clip->vars)
                if (SwfValue* v = clip->vars->Find(name)) return *v;
            for (auto& child : clip->children)
                if (child.name == name) return SwfValue::Clip(object.string + "." + name);
            bool found = false;
            SwfValue v = GetClipProperty(object.string, name, &found);
            return v;
        }
        case SwfValue::Type::String:
            if (name == "length") {
                std::size_t n = 0;
                // Counts UTF-8 characters, not bytes: bytes of the form 10xxxxxx continue a
                // character. The two bytes C3 A9 of é count as one.
                for (unsigned char c : object.string)
                    if ((c & 0xC0) != 0x80) ++n;
                return SwfValue::Number(static_cast<double>(n));
            }
            return {};
        case SwfValue::Type::Object: {
            if (!object.object) return {};
            if (name == "__proto__") return SwfValue::Object(object.object->prototype);
            // Sound objects answer for their own properties first; a name SoundProperty does not
            // report as found goes on to the ordinary lookup.
            if (object.object->className == "Sound") {
                bool found = false;
                SwfValue v = SoundProperty(object.object, name, &found);
                if (found) return v;
            }
            SwfScriptObject* o = object.object.get();
            // Looks at the object itself, then along its prototypes. The hop limit ends the walk
            // even when the chain loops back on itself.
            for (int hops = 0; o && hops < 32; ++hops, o = o->prototype.get())
                if (SwfValue* v = o->Find(name)) return *v;
            // A String object wraps its text as a primitive, so length is taken from there unless
            // a property of that name was found above.
            if (object.object->primitive.type == SwfValue::Type::String && name == "length")
                return GetMember(object.object->primitive, name, target);
            return {};
        }
        default:
            return {};
    }
}

// Writes a member. On a clip, SetClipProperty gets the first chance, and only names it does not
// take become script variables. Writes to anything but a clip or an object are ignored.
void SwfInterpreter::SetMember(const SwfValue& object, const std::string& name,
                               const SwfValue& value) {
    if (object.type == SwfValue::Type::Clip) {
        SwfDisplayObject* clip = m_stage.Resolve(object.string);
        if (!clip) return;
        if (SetClipProperty(object.string, name, value)) return;
        ClipVars(*clip)->properties[name] = value;
        return;
    }
    if (object.type != SwfValue::Type::Object || !object.object) return;
    SwfScriptObject& o = *object.object;
    // Any value that is not an object cuts the prototype chain.
    if (name == "__proto__") {
        o.prototype = value.type == SwfValue::Type::Object ? value.object : nullptr;
        // A prototype chain that loops back would make every lookup walk the hop limit.
        return;
    }
    // An object at the size limit still takes new values for names it has, but no further names.
    if (o.properties.size() >= kSwfMaxArrayLength && !o.Find(name)) return;
    if (o.isArray) {
        if (name == "length") {
            double n = Num(value);
            // A length that is negative, NaN or not below the limit becomes 0; a fraction is cut
            // off.
            std::size_t length = n > 0 && n < kSwfMaxArrayLength ? static_cast<std::size_t>(n) : 0;
            // Shortening deletes the elements beyond the new end: going from 5 to 2 erases "2",
            // "3" and "4". This must happen before the new length is stored, since ArrayLength
            // reads the old one.
            for (std::size_t i = length; i < ArrayLength(object.object); ++i)
                o.properties.erase(std::to_string(i));
            o.properties["length"] = SwfValue::Number(static_cast<double>(length));
            return;
        }
        char* end = nullptr;
        // The whole name must be a number to count as an index: "12" does, "12a" stays an ordinary
        // property. Writing index 4 to an array of length 2 raises the length to 5.
        long index = std::strtol(name.c_str(), &end, 10);
        if (!name.empty() && *end == '\0' && index >= 0 &&
            static_cast<std::size_t>(index) < kSwfMaxArrayLength) {
            if (static_cast<std::size_t>(index) >= ArrayLength(object.object))
                o.properties["length"] = SwfValue::Number(static_cast<double>(index + 1));
        }
    }
    o.properties[name] = value;
}

// Arrays are objects whose elements are properties named "0", "1" and so on, with the length as
// one more property. Items beyond the limit are cut off before the length is recorded.
SwfValue SwfInterpreter::NewArray(std::vector<SwfValue> items) {
    SwfObjectPtr a = NewScriptObject("Array");
    a->isArray = true;
    if (items.size() > kSwfMaxArrayLength) items.resize(kSwfMaxArrayLength);
    for (std::size_t i = 0; i < items.size(); ++i)
        a->properties[std::to_string(i)] = std::move(items[i]);
    a->properties["length"] = SwfValue::Number(static_cast<double>(items.size()));
    return SwfValue::Object(a);
}

// Reads the stored length, which counts as 0 when absent, negative, NaN or above the limit. The
// limit itself is accepted, since NewArray can build an array of exactly that size.
std::size_t SwfInterpreter::ArrayLength(const SwfObjectPtr& array) {
    if (!array) return 0;
    SwfValue* length = array->Find("length");
    if (!length) return 0;
    double n = Num(*length);
    return n > 0 && n <= kSwfMaxArrayLength ? static_cast<std::size_t>(n) : 0;
}

// A sink, when set, takes the text and stderr gets nothing; with neither, the text is dropped.
void SwfInterpreter::Trace(const std::string& text) {
    if (m_traceSink) {
        m_traceSink(text);
    } else if (m_traceToStderr) {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
}

// Calls a function with the given this. A value that is not a function gives undefined, as does a
// scripted function that ends without Return. Native functions are passed on at once; scripted
// ones get a new Context and are run by Execute over their stored byte range.
SwfValue SwfInterpreter::Call(const SwfValue& function, const SwfValue& self,
                              std::vector<SwfValue> args, const std::string& target) {
    if (!IsFunction(function)) return {};
    const SwfFunction& f = *function.object->function;
    if (f.native) return CallNative(f.native, self, args, target);
    // The guard below does not exist yet, so this path must undo the count itself.
    if (++m_depth > kSwfMaxCallDepth) {
        --m_depth;
        throw Abort{};
    }
    // Lowers the depth again on every way out, including exceptions that pass through.
    struct DepthGuard {
        int& depth;
        ~DepthGuard() { --depth; }
    } guard{m_depth};
    Context c;
    c.code = f.code;
    c.pool = f.pool;
    // A function runs on the clip it was defined in; once that clip is gone, the caller's target
    // takes its place.
    c.target = c.original = m_stage.Resolve(f.scopeTarget) ? f.scopeTarget : target;
    c.self = self;
    c.scope = f.scope;
    c.locals = NewScriptObject("Activation");
    // The activation goes innermost on a copy of the defining scope. Functions defined during this
    // call copy that chain in turn, and so can still reach these locals after it returns.
    c.scope.push_back(c.locals);
    SwfValue arguments = NewArray(args);
    // A count of 0 marks a DefineFunction function, which gets everything by name. DefineFunction2
    // stores at least 1 and takes the other branch.
    if (f.registerCount == 0) {
        for (std::size_t i = 0; i < f.params.size(); ++i)
            c.locals->properties[f.params[i]] = i < args.size() ? args[i] : SwfValue{};
        c.locals->properties["arguments"] = arguments;
        c.locals->properties["this"] = self;
    } else {
        c.registers.assign(f.registerCount, SwfValue{});
        // Preloaded values fill the registers from 1 upwards in a fixed order, and those not asked
        // for take no register. With only flags 0x01 and 0x40 set, this lands in register 1 and
        // _root in register 2.
        std::size_t reg = 1;
        auto preload = [&](std::uint16_t preloadFlag, const SwfValue& v) {
            if ((f.flags & preloadFlag) && reg < c.registers.size()) c.registers[reg++] = v;
        };
        preload(0x01, self);
        preload(0x04, arguments);
        // This slot is filled with undefined but still uses up a register; otherwise the values
        // after it would land one register too low.
        if ((f.flags & 0x10) && reg < c.registers.size()) c.registers[reg++] = SwfValue{};
        preload(0x40, SwfValue::Clip("_level0"));
        preload(0x80, SwfValue::Clip(ParentOf(c.target)));
        // The flag is tested here too, so that _global is not created for functions that do not
        // want it.
        if (f.flags & 0x100) {
            SwfStageState& state = m_stage.State();
            if (!state.globals) state.globals = NewScriptObject();
            preload(0x100, SwfValue::Object(state.globals));
        }
        // These two flags suppress the named variables, whether or not the value was also
        // preloaded into a register.
        if (!(f.flags & 0x02)) c.locals->properties["this"] = self;
        if (!(f.flags & 0x08)) c.locals->properties["arguments"] = arguments;
        for (std::size_t i = 0; i < f.params.size(); ++i) {
            SwfValue v = i < args.size() ? args[i] : SwfValue{};
            // Register 0, or one out of range, means the parameter is passed by name. Parameters
            // are stored after the preloads, so one that shares a register with a preloaded value
            // replaces it.
            std::uint8_t r = i < f.paramRegisters.size() ? f.paramRegisters[i] : 0;
            if (r && r < c.registers.size())
                c.registers[r] = v;
            else
                c.locals->properties[f.params[i]] = v;
        }
    }
    Execute(f.code, f.begin, f.end, c);
    return c.result;
}

// Runs the actions between two byte offsets on the given context, until the range ends, a Return
// is met or a jump leaves the range. Callers learn of a Return from ctx.returned and ctx.result.
SwfValue SwfInterpreter::Execute(const SwfActionCode& code, std::size_t begin, std::size_t end,
                                 Context& ctx) {
    if (!code) return {};
    const std::vector<std::uint8_t>& bytes = *code;
    // The end comes from sizes stored in the movie, so it is held to the bytes that exist.
    end = std::min(end, bytes.size());
    std::size_t pos = begin;
    SwfActionRecord rec;
    auto pop = [&] { return ctx.Pop(); };
    auto push = [&](SwfValue v) { ctx.Push(std::move(v)); };
    auto targetClip = [&]() -> SwfDisplayObject* { return m_stage.Resolve(ctx.target); };
    // Offsets count from the end of the jump's own record: a record that ends at 100 with offset
    // -20 leads to 80. A target equal to the end is valid and finishes the range. Signed 64-bit
    // arithmetic lets a jump before the start show up as a smaller number instead of wrapping.
    auto jumpTo = [&](std::int16_t offset) -> bool {
        std::int64_t to = static_cast<std::int64_t>(rec.next) + offset;
        if (to < static_cast<std::int64_t>(begin) || to > static_cast<std::int64_t>(end))
            return false;
        pos = static_cast<std::size_t>(to);
        return true;
    };
    // Resolves the target anew for every action and does nothing when it names no clip.
    auto timelineOp = [&](auto op) {
        if (SwfDisplayObject* clip = targetClip()) op(*clip);
    };
    // The value on top of the stack becomes item 0. The count is cut to what the stack holds, so
    // too large a number does not add undefined items.
    auto collectArgs = [&](std::size_t count) {
        std::vector<SwfValue> args;
        count = std::min<std::size_t>(count, ctx.stack.size());
        for (std::size_t i = 0; i < count; ++i) args.push_back(pop());
        return args;
    };
    // The count itself is popped first. Negative numbers, NaN and values not below the stack limit
    // count as 0.
    auto argCount = [&] {
        double n = Num(pop());
        return n > 0 && n < kSwfMaxScriptStack ? static_cast<std::size_t>(n) : 0;
    };
    while (ReadActionRecord(bytes, pos, end, rec)) {
        Step();
        // Set before the action runs, so that jumps, function bodies and blocks can move it
        // elsewhere.
        pos = rec.next;
        // The reader is given only this record's payload, keeping operands apart from the next
        // action.
        SwfReader r(bytes.data() + rec.payload, rec.length);
        switch (rec.code) {
            // --- timeline control (SWF 3) ---
            case 0x04:  // NextFrame
                timelineOp([&](SwfDisplayObject& c) {
                    m_stage.GotoFrame(c, ctx.target, c.spriteFrame + 1, false);
                });
                break;
            case 0x05:  // PrevFrame
                // On the first frame there is nothing to go back to, and the action does nothing.
                timelineOp([&](SwfDisplayObject& c) {
                    if (c.spriteFrame > 0)
                        m_stage.GotoFrame(c, ctx.target, c.spriteFrame - 1, false);
                });
                break;
            case 0x06:  // Play
                timelineOp([&](SwfDisplayObject& c) { c.playing = true; });
                break;
            case 0x07:  // Stop
                timelineOp([&](SwfDisplayObject& c) { c.playing = false; });
                break;
            case 0x08:  // ToggleQuality
                m_stage.State().quality = m_stage.State().quality == 2 ? 0 : 2;
                break;
            case 0x09:  // StopSounds
                m_stage.StopAllSounds();
                break;
            case 0x81: {  // GotoFrame
                std::uint16_t frame = r.U16();
                timelineOp(
                    [&](SwfDisplayObject& c) { m_stage.GotoFrame(c, ctx.target, frame, false); });
                break;
            }
            case 0x83:  // GetURL: nothing leaves the movie
                break;
            case 0x8A:  // WaitForFrame: a local file is always loaded
            case 0x8D:  // WaitForFrame2
                // WaitForFrame2 takes its frame number from the stack, so it must be removed
                // although it is not used.
                if (rec.code == 0x8D) pop();
                break;
            case 0x8B: {  // SetTarget
                std::string name = r.String();
                // Names are resolved from the clip the code runs in, not from the current target,
                // so one SetTarget does not build on another. An empty name returns to that clip.
                ctx.target = name.empty() ? ctx.original : ResolveTarget(name, ctx.original);
                // A non-empty placeholder stands for a target that was not found, so the actions
                // that follow are not sent to the previous clip.
                if (ctx.target.empty()) ctx.target = "?";
                break;
            }
            case 0x8C: {  // GotoLabel
                std::string label = r.String();
                timelineOp([&](SwfDisplayObject& c) {
                    const SwfTimeline* tl = m_stage.TimelineOf(c);
                    std::uint32_t frame;
                    if (tl && SwfMovie::FindLabel(*tl, label, frame))
                        m_stage.GotoFrame(c, ctx.target, frame, false);
                });
                break;
            }
            // --- stack and arithmetic (SWF 4) ---
            case 0x96: {  // Push
                // One record can hold many values, each with its own type byte, so reading goes on
                // until the payload is used up.
                while (r.Remaining() > 0 && !r.Failed()) {
                    std::uint8_t type = r.U8();
                    SwfValue v;
                    switch (type) {
                        case 0:
                            v = SwfValue::String(r.String());
                            break;
                        case 1:
                            v = SwfValue::Number(r.Float());
                            break;
                        case 2:
                            v = SwfValue::Null();
                            break;
                        case 3:
                            break;
                        case 4: {
                            std::uint8_t i = r.U8();
                            // A register that does not exist still pushes undefined, which keeps
                            // the number of stack entries as the script expects.
                            if (i < ctx.registers.size()) v = ctx.registers[i];
                            break;
                        }
                        case 5:
                            v = SwfValue::Boolean(r.U8() != 0);
                            break;
                        case 6:
                            v = SwfValue::Number(ReadDouble(r));
                            break;
                        case 7:
                            // The cast makes the four bytes a signed number: 0xFFFFFFFF is pushed
                            // as -1.
                            v = SwfValue::Number(static_cast<std::int32_t>(r.U32()));
                            break;
                        case 8:
                        case 9: {
                            // Type 8 has a one-byte index and type 9 a two-byte one, needed for
                            // pools of more than 256 strings.
                            std::size_t i = type == 8 ? r.U8() : r.U16();
                            if (ctx.pool && i < ctx.pool->size())
                                v = SwfValue::String((*ctx.pool)[i]);
                            break;
                        }
                        default:
                            // The length of an unknown type is unknown too, so the rest of the
                            // record cannot be read.
                            r.Fail();
                    }
                    if (r.Failed()) break;
                    push(std::move(v));
                }
                break;
            }
            case 0x17:  // Pop
                pop();
                break;
            case 0x0A:
            case 0x0B:
            case 0x0C:
            case 0x0D: {  // Add, Subtract, Multiply, Divide
                // The right-hand operand is on top. The initialisers run from left to right, so b
                // must be declared before a: pushing 7 and then 2 makes Subtract give 5.
                double b = Num(pop()), a = Num(pop());
                double v = rec.code == 0x0A   ? a + b
                           : rec.code == 0x0B ? a - b
                           : rec.code == 0x0C ? a * b
                                              : a / b;
                push(SwfValue::Number(v));
                break;
            }
            case 0x0E:    // Equals
            case 0x0F: {  // Less
                double b = Num(pop()), a = Num(pop());
                push(SwfValue::Boolean(rec.code == 0x0E ? a == b : a < b));
                break;
            }
            case 0x10:
            case 0x11: {  // And, Or
                // Both operands are popped before they are combined, so a short-circuit cannot
                // leave one on the stack.
                bool b = SwfToBoolean(pop(), Version()), a = SwfToBoolean(pop(), Version());
                push(SwfValue::Boolean(rec.code == 0x10 ? a && b : a || b));
                break;
            }
            case 0x12:  // Not
                push(SwfValue::Boolean(!SwfToBoolean(pop(), Version())));
                break;
            case 0x13:    // StringEquals
            case 0x29:    // StringLess
            case 0x68: {  // StringGreater
                std::string b = Str(pop()), a = Str(pop());
                push(SwfValue::Boolean(rec.code == 0x13   ? a == b
                                       : rec.code == 0x29 ? a < b
                                                          : a > b));
                break;
            }
            case 0x14:    // StringLength
            case 0x31: {  // MBStringLength
                push(GetMember(SwfValue::String(Str(pop())), "length", ctx.target));
                break;
            }
            case 0x21: {  // StringAdd
                std::string b = Str(pop()), a = Str(pop());
                push(SwfValue::String(Capped(a + b)));
                break;
            }
            case 0x15:    // StringExtract
            case 0x35: {  // MBStringExtract
                SwfValue count = pop(), index = pop();
                std::string s = Str(pop());
                // The action counts characters from 1 and substr from 0, so index 1 becomes 0.
                std::vector<SwfValue> args = {SwfValue::Number(Num(index) - 1), count};
                bool found;
                push(StringMethod(s, "substr", args, &found));
                break;
            }
            case 0x18: {  // ToInteger
                double d = Num(pop());
                // NaN and infinities become 0.
                push(SwfValue::Number(std::isfinite(d) ? std::trunc(d) : 0));
                break;
            }
            case 0x32:    // CharToAscii
            case 0x36: {  // MBCharToAscii
                std::vector<SwfValue> args = {SwfValue::Number(0)};
                bool found;
                push(StringMethod(Str(pop()), "charCodeAt", args, &found));
                break;
            }
            case 0x33:    // AsciiToChar
            case 0x37: {  // MBAsciiToChar
                std::vector<SwfValue> args = {pop()};
                bool found;
                // Goes through the built-in String class, so the action and a script's
                // fromCharCode share one implementation.
                SwfValue stringClass = GlobalObject("String", &found);
                SwfValue from = GetMember(stringClass, "fromCharCode", ctx.target);
                push(Call(from, SwfValue{}, args, ctx.target));
                break;
            }
            case 0x99:  // Jump
                // A jump out of the current range ends this Execute, and so only the block when it
                // runs inside a With or Try.
                if (!jumpTo(r.S16())) return {};
                break;
            case 0x9D: {  // If
                std::int16_t offset = r.S16();
                // The condition is popped in either case; the jump is tried only when it holds.
                if (SwfToBoolean(pop(), Version()) && !jumpTo(offset)) return {};
                break;
            }
            case 0x9E: {  // Call: run another frame's actions now
                // The operand is a frame number or label, with an optional clip path before the
                // last colon. For "/a:5" the actions of frame index 4 of clip a run at once in
                // fresh contexts, and the playhead does not move.
                SwfValue frameValue = pop();
                std::string frameText = Str(frameValue);
                std::string path = ctx.target;
                std::size_t colon = frameText.rfind(':');
                if (colon != std::string::npos) {
                    path = ResolveTarget(frameText.substr(0, colon), ctx.target);
                    frameText = frameText.substr(colon + 1);
                }
                SwfDisplayObject* clip = m_stage.Resolve(path);
                const SwfTimeline* tl = clip ? m_stage.TimelineOf(*clip) : nullptr;
                if (!tl) break;
                std::uint32_t frame = 0;
                double n = SwfToNumber(SwfValue::String(frameText), Version());
                // Scripts count frames from 1 and the timeline from 0. Text that is no such number
                // is tried as a label, and an unknown label ends the action.
                if (std::isfinite(n) && n >= 1)
                    frame = static_cast<std::uint32_t>(n) - 1;
                else if (!SwfMovie::FindLabel(*tl, frameText, frame))
                    break;
                if (frame >= tl->frames.size()) break;
                // A frame whose actions call that same frame would recurse without end, so these
                // calls count towards the depth limit.
                if (++m_depth > kSwfMaxCallDepth) {
                    --m_depth;
                    throw Abort{};
                }
                for (const auto& frameCode : tl->frames[frame].actions) {
                    Context c;
                    c.target = c.original = path;
                    c.self = SwfValue::Clip(path);
                    c.code = frameCode;
                    Execute(frameCode, 0, frameCode->size(), c);
                }
                --m_depth;
                break;
            }
            case 0x1C:  // GetVariable
                push(LookUp(ctx, Str(pop())));
                break;
            case 0x1D: {  // SetVariable
                SwfValue value = pop();
                Assign(ctx, Str(pop()), value);
                break;
            }
            case 0x9A: {  // GetURL2: loadMovie, loadVariables, FSCommand: nothing leaves the movie
                // Both operands are dropped unread to keep the stack balanced.
                pop();
                pop();
                break;
            }
            case 0x9F: {  // GotoFrame2
                std::uint8_t flags = r.U8();
                // The bias word is in the record only when this flag is set. It is added to frame
                // numbers, not to labels.
                std::uint16_t bias = (flags & 0x02) ? r.U16() : 0;
                SwfValue frame = pop();
                if (frame.type != SwfValue::Type::String) {
                    frame = SwfValue::Number(Num(frame) + bias);
                }
                GotoFrameValue(ctx.target, frame, flags & 0x01);
                break;
            }
            case 0x20: {  // SetTarget2
                SwfValue v = pop();
                // A clip value already holds its absolute path and is used as it is; only text is
                // resolved against the original clip.
                std::string name = v.type == SwfValue::Type::Clip ? v.string : Str(v);
                ctx.target = name.empty()                     ? ctx.original
                             : v.type == SwfValue::Type::Clip ? name
                                                              : ResolveTarget(name, ctx.original);
                if (ctx.target.empty()) ctx.target = "?";
                break;
            }
            case 0x22: {  // GetProperty
                // The movie names properties by number, and the number is the position in this
                // table, so the order must not change: 6 is "_alpha".
                static const char* const kNames[] = {"_x",
                                                     "_y",
                                                     "_xscale",
                                                     "_yscale",
                                                     "_currentframe",
                                                     "_totalframes",
                                                     "_alpha",
                                                     "_visible",
                                                     "_width",
                                                     "_height",
                                                     "_rotation",
                                                     "_target",
                                                     "_framesloaded",
                                                     "_name",
                                                     "_droptarget",
                                                     "_url",
                                                     "_highquality",
                                                     "_focusrect",
                                                     "_soundbuftime",
                                                     "_quality",
                                                     "_xmouse",
                                                     "_ymouse"};
                double index = Num(pop());
                SwfValue t = pop();
                std::string path =
                    t.type == SwfValue::Type::Clip ? t.string : ResolveTarget(Str(t), ctx.target);
                bool found = false;
                // The range is tested before the cast, and NaN fails it. A failed read still
                // pushes undefined, because the script expects one result.
                if (index >= 0 && index < 22 && !path.empty())
                    push(GetClipProperty(path, kNames[static_cast<int>(index)], &found));
                else
                    push(SwfValue{});
                break;
            }
            case 0x23: {  // SetProperty
                // Same numbering as in GetProperty. Empty names mark the properties this action
                // does not write, and the table ends before the mouse coordinates.
                static const char* const kNames[] = {"_x",
                                                     "_y",
                                                     "_xscale",
                                                     "_yscale",
                                                     "",
                                                     "",
                                                     "_alpha",
                                                     "_visible",
                                                     "_width",
                                                     "_height",
                                                     "_rotation",
                                                     "",
                                                     "",
                                                     "_name",
                                                     "",
                                                     "",
                                                     "_highquality",
                                                     "_focusrect",
                                                     "_soundbuftime",
                                                     "_quality"};
                SwfValue value = pop();
                double index = Num(pop());
                SwfValue t = pop();
                std::string path =
                    t.type == SwfValue::Type::Clip ? t.string : ResolveTarget(Str(t), ctx.target);
                if (index >= 0 && index < 20 && !path.empty() && kNames[static_cast<int>(index)][0])
                    SetClipProperty(path, kNames[static_cast<int>(index)], value);
                break;
            }
            case 0x24: {  // CloneSprite (duplicateMovieClip)
                double depth = Num(pop());
                std::string name = Str(pop());
                SwfValue source = pop();
                std::string path = source.type == SwfValue::Type::Clip
                                       ? source.string
                                       : ResolveTarget(Str(source), ctx.target);
                if (path.empty()) break;
                std::vector<SwfValue> args = {SwfValue::String(name), SwfValue::Number(depth)};
                bool found;
                // Handing over to ClipMethod gives the action and the script method of that name
                // the same behaviour.
                ClipMethod(path, "duplicateMovieClip", args, &found);
                break;
            }
            case 0x25: {  // RemoveSprite
                SwfValue t = pop();
                std::string path =
                    t.type == SwfValue::Type::Clip ? t.string : ResolveTarget(Str(t), ctx.target);
                std::vector<SwfValue> none;
                bool found;
                if (!path.empty()) ClipMethod(path, "removeMovieClip", none, &found);
                break;
            }
            case 0x27: {  // StartDrag: not followed
                // Only clears the operands: the target, a flag, and then the constraint flag,
                // which is looked at before it is popped. If that is true, four bounds lie beneath
                // it, so three or seven values go in all.
                pop();
                bool constrained = SwfToBoolean(pop(), Version());
                (void)constrained;
                if (SwfToBoolean(ctx.stack.empty() ? SwfValue{} : ctx.stack.back(), Version())) {
                    pop();
                    for (int i = 0; i < 4; ++i) pop();
                } else {
                    pop();
                }
                break;
            }
            case 0x28:  // EndDrag
                break;
            case 0x26:  // Trace
                Trace(Str(pop()));
                break;
            case 0x34: {  // GetTime: the movie's own clock, so replays see the same time
                const SwfStageState& state = m_stage.State();
                std::uint32_t rate = m_stage.Movie().frameRate88;
                // The rate is stored as frames per second times 256, hence 1000 x 256 above the
                // line. At 24 frames per second it is 6144, and tick 48 gives 2000 ms. A rate of
                // zero gives 0.
                double ms = rate ? static_cast<double>(state.tick) * 256000.0 / rate : 0;
                push(SwfValue::Number(std::floor(ms)));
                break;
            }
            case 0x30: {  // RandomNumber
                double max = Num(pop());
                // A maximum that is zero, negative or NaN gives 0; a fraction is dropped before
                // scaling.
                push(SwfValue::Number(max > 0 ? std::floor(Random() * std::floor(max)) : 0));
                break;
            }
            // --- SWF 5 and later ---
            case 0x88: {  // ConstantPool
                unsigned count = r.U16();
                // Each ConstantPool builds a new pool instead of changing the old one, which
                // functions defined earlier still hold.
                auto pool = std::make_shared<std::vector<std::string>>();
                for (unsigned i = 0; i < count && !r.Failed(); ++i) pool->push_back(r.String());
                ctx.pool = pool;
                break;
            }
            case 0x9B:    // DefineFunction
            case 0x8E: {  // DefineFunction2
                // The body lies right after this record in the same bytes. It is not copied: the
                // function stores its range, and execution here goes on behind it.
                auto fn = std::make_unique<SwfFunction>();
                std::string name = r.String();
                unsigned params = r.U16();
                if (rec.code == 0x8E) {
                    fn->registerCount = r.U8();
                    fn->flags = r.U16();
                    // Call reads a count of 0 as the older kind of function, so a DefineFunction2
                    // without registers is given one.
                    if (fn->registerCount == 0) fn->registerCount = 1;
                }
                for (unsigned i = 0; i < params && !r.Failed(); ++i) {
                    // In DefineFunction2 a register number stands before each parameter name, so
                    // the order of these two reads matters.
                    if (rec.code == 0x8E) fn->paramRegisters.push_back(r.U8());
                    fn->params.push_back(r.String());
                }
                std::size_t size = r.U16();
                // Without a valid header the extent of the body is unknown, and going on would run
                // it as part of this code.
                if (r.Failed()) return {};
                fn->code = code;
                fn->begin = rec.next;
                fn->end = std::min(end, rec.next + size);
                // The function captures the pool, clip and scope chain in force now; Call restores
                // them however much the defining code has changed since.
                fn->pool = ctx.pool;
                fn->scopeTarget = ctx.original;
                fn->scope = ctx.scope;
                pos = fn->end;
                SwfObjectPtr object = NewScriptObject("Function");
                object->function = std::move(fn);
                // Gives every scripted function a prototype object, which NewObject links to
                // instances and InstanceOf compares.
                object->properties["prototype"] = SwfValue::Object(NewScriptObject());
                SwfValue value = SwfValue::Object(object);
                // An anonymous function is left on the stack for the next action. A named one
                // becomes a local inside a function, and is assigned as a variable at frame level.
                if (name.empty()) {
                    push(value);
                } else if (ctx.locals) {
                    ctx.locals->properties[name] = value;
                } else {
                    Assign(ctx, name, value);
                }
                break;
            }
            case 0x3C: {  // DefineLocal
                SwfValue value = pop();
                std::string name = Str(pop());
                // There is no activation at frame level, so the declaration becomes an ordinary
                // assignment there.
                if (ctx.locals)
                    ctx.locals->properties[name] = value;
                else
                    Assign(ctx, name, value);
                break;
            }
            case 0x41: {  // DefineLocal2
                std::string name = Str(pop());
                // Declaring a name again must not wipe the value it already has.
                if (ctx.locals && !ctx.locals->Find(name)) ctx.locals->properties[name] = {};
                break;
            }
            case 0x3A: {  // Delete
                std::string name = Str(pop());
                SwfValue object = pop();
                bool erased = false;
                if (object.type == SwfValue::Type::Object && object.object)
                    erased = object.object->properties.erase(name) > 0;
                push(SwfValue::Boolean(erased));
                break;
            }
            case 0x3B: {  // Delete2
                std::string name = Str(pop());
                bool erased = false;
                // Only the innermost object that holds the name loses it, so an outer variable it
                // was hiding becomes visible again. The clip's variables are tried last.
                for (auto it = ctx.scope.rbegin(); it != ctx.scope.rend() && !erased; ++it)
                    erased = (*it)->properties.erase(name) > 0;
                if (!erased)
                    if (SwfDisplayObject* clip = targetClip())
                        if (clip->vars) erased = clip->vars->properties.erase(name) > 0;
                push(SwfValue::Boolean(erased));
                break;
            }
            case 0x46:    // Enumerate
            case 0x55: {  // Enumerate2
                SwfValue v = rec.code == 0x46 ? LookUp(ctx, Str(pop())) : pop();
                // The null is pushed first and so lies beneath the names, where it tells the
                // script's loop that there are no more.
                push(SwfValue::Null());
                SwfObjectPtr object;
                if (v.type == SwfValue::Type::Object) object = v.object;
                if (v.type == SwfValue::Type::Clip)
                    if (SwfDisplayObject* clip = m_stage.Resolve(v.string)) object = clip->vars;
                // An array's length is kept as a property like its elements, but must not turn up
                // in a loop over them.
                if (object)
                    for (const auto& [name, value] : object->properties)
                        if (name != "length" || !object->isArray) push(SwfValue::String(name));
                break;
            }
            case 0x49:    // Equals2
            case 0x66: {  // StrictEquals
                SwfValue b = pop(), a = pop();
                bool equal;
                // Values of the same type compare directly, objects by identity and not by
                // content. StrictEquals stops there: different types are unequal. Otherwise null
                // and undefined equal each other and nothing else, a clip and a string compare as
                // text, and the remaining pairs compare as numbers, so the string "5" equals the
                // number 5.
                if (a.type == b.type || rec.code == 0x66) {
                    if (a.type != b.type)
                        equal = false;
                    else if (a.type == SwfValue::Type::Number)
                        equal = a.number == b.number;
                    else if (a.type == SwfValue::Type::Object)
                        equal = a.object == b.object;
                    else if (a.type == SwfValue::Type::Boolean)
                        equal = a.boolean == b.boolean;
                    else if (a.type == SwfValue::Type::String || a.type == SwfValue::Type::Clip)
                        equal = a.string == b.string;
                    else
                        equal = true;  // undefined, null
                } else if (a.IsNullish() && b.IsNullish()) {
                    equal = true;
                } else if (a.IsNullish() || b.IsNullish()) {
                    equal = false;
                } else if ((a.type == SwfValue::Type::String || b.type == SwfValue::Type::String) &&
                           (a.type == SwfValue::Type::Clip || b.type == SwfValue::Type::Clip)) {
                    equal = Str(a) == Str(b);
                } else {
                    equal = Num(a) == Num(b);
                }
                push(SwfValue::Boolean(equal));
                break;
            }
            case 0x48:    // Less2
            case 0x67: {  // Greater
                SwfValue b = pop(), a = pop();
                // Greater is computed as Less with the operands swapped: a > b is tested as b < a.
                if (rec.code == 0x67) std::swap(a, b);
                if (a.type == SwfValue::Type::String && b.type == SwfValue::Type::String) {
                    push(SwfValue::Boolean(a.string < b.string));
                } else {
                    double x = Num(a), y = Num(b);
                    // A comparison with NaN has no answer, so the result is undefined and not
                    // false.
                    if (std::isnan(x) || std::isnan(y))
                        push(SwfValue{});
                    else
                        push(SwfValue::Boolean(x < y));
                }
                break;
            }
            case 0x47: {  // Add2
                SwfValue b = pop(), a = pop();
                // Decides whether Add2 joins text or adds. Objects count as text unless they wrap
                // a number.
                auto stringy = [](const SwfValue& v) {
                    return v.type == SwfValue::Type::String || v.type == SwfValue::Type::Clip ||
                           (v.type == SwfValue::Type::Object && v.object &&
                            v.object->primitive.type != SwfValue::Type::Number);
                };
                // One text operand is enough: 1 and "2" give "12".
                if (stringy(a) || stringy(b))
                    push(SwfValue::String(Capped(Str(a) + Str(b))));
                else
                    push(SwfValue::Number(Num(a) + Num(b)));
                break;
            }
            case 0x3F: {  // Modulo
                double b = Num(pop()), a = Num(pop());
                // The result takes the sign of the dividend: -7 and 3 give -1. A zero divisor
                // gives NaN.
                push(SwfValue::Number(std::fmod(a, b)));
                break;
            }
            case 0x60:
            case 0x61:
            case 0x62:
            case 0x63:
            case 0x64:
            case 0x65: {  // BitAnd, BitOr, BitXor, BitLShift, BitRShift, BitURShift
                // Bit actions work on 32-bit integers. Shifts use the low five bits of the count,
                // so shifting by 33 shifts by 1; C++ leaves shifts of 32 or more undefined.
                std::int32_t b = SwfToInt32(Num(pop())), a = SwfToInt32(Num(pop()));
                double v = 0;
                switch (rec.code) {
                    case 0x60:
                        v = a & b;
                        break;
                    case 0x61:
                        v = a | b;
                        break;
                    case 0x62:
                        v = a ^ b;
                        break;
                    case 0x63:
                        // Shifting as unsigned avoids signed overflow, and the cast back restores
                        // the sign: 1 shifted by 31 gives -2147483648.
                        v = static_cast<std::int32_t>(static_cast<std::uint32_t>(a) << (b & 31));
                        break;
                    case 0x64:
                        v = a >> (b & 31);
                        break;
                    default:
                        // The result stays unsigned: -1 shifted by 0 gives 4294967295, which fits
                        // the double but not a 32-bit signed integer.
                        v = static_cast<std::uint32_t>(a) >> (b & 31);
                        break;
                }
                push(SwfValue::Number(v));
                break;
            }
            case 0x50:  // Increment
                push(SwfValue::Number(Num(pop()) + 1));
                break;
            case 0x51:  // Decrement
                push(SwfValue::Number(Num(pop()) - 1));
                break;
            case 0x4C:  // PushDuplicate
                push(ctx.stack.empty() ? SwfValue{} : ctx.stack.back());
                break;
            case 0x4D: {  // StackSwap
                // Pushing the former top first leaves it beneath the other value.
                SwfValue a = pop(), b = pop();
                push(a);
                push(b);
                break;
            }
            case 0x87: {  // StoreRegister
                std::uint8_t i = r.U8();
                // The value is copied and stays on the stack. A register out of range is ignored.
                if (i < ctx.registers.size())
                    ctx.registers[i] = ctx.stack.empty() ? SwfValue{} : ctx.stack.back();
                break;
            }
            case 0x3E:  // Return
                // The result is also kept in the context, where Call and the enclosing blocks look
                // for it.
                ctx.result = pop();
                ctx.returned = true;
                return ctx.result;
            case 0x4A:  // ToNumber
                push(SwfValue::Number(Num(pop())));
                break;
            case 0x4B:  // ToString
                push(SwfValue::String(Str(pop())));
                break;
            case 0x44: {  // TypeOf
                SwfValue v = pop();
                const char* type = "undefined";
                switch (v.type) {
                    case SwfValue::Type::Null:
                        type = "null";
                        break;
                    case SwfValue::Type::Boolean:
                        type = "boolean";
                        break;
                    case SwfValue::Type::Number:
                        type = "number";
                        break;
                    case SwfValue::Type::String:
                        type = "string";
                        break;
                    case SwfValue::Type::Clip:
                        type = "movieclip";
                        break;
                    case SwfValue::Type::Object:
                        // Functions are objects in SwfValue, so they have to be told apart by
                        // their function pointer.
                        type = IsFunction(v) ? "function" : "object";
                        break;
                    default:
                        break;
                }
                push(SwfValue::String(type));
                break;
            }
            case 0x45: {  // TargetPath
                SwfValue v = pop();
                push(v.type == SwfValue::Type::Clip ? SwfValue::String(SlashPath(v.string))
                                                    : SwfValue{});
                break;
            }
            case 0x4E: {  // GetMember
                SwfValue name = pop();
                SwfValue object = pop();
                push(GetMember(object, Str(name), ctx.target));
                break;
            }
            case 0x4F: {  // SetMember
                SwfValue value = pop();
                std::string name = Str(pop());
                // The operands come off as value, name, object; the first two must already be
                // stored before this pop takes the object.
                SetMember(pop(), name, value);
                break;
            }
            case 0x42: {  // InitArray
                // The element pushed last becomes index 0, as collectArgs takes values from the
                // top.
                std::vector<SwfValue> items = collectArgs(argCount());
                push(NewArray(std::move(items)));
                break;
            }
            case 0x43: {  // InitObject
                std::size_t count = argCount();
                SwfObjectPtr o = NewScriptObject();
                // Each pair has its value above its name. The loop also stops on an empty stack,
                // so a count larger than the data adds no empty names.
                for (std::size_t i = 0; i < count && !ctx.stack.empty(); ++i) {
                    SwfValue value = pop();
                    o->properties[Str(pop())] = value;
                }
                push(SwfValue::Object(o));
                break;
            }
            case 0x3D: {  // CallFunction
                std::string name = Str(pop());
                std::vector<SwfValue> args = collectArgs(argCount());
                SwfValue fn = LookUp(ctx, name);
                // With no object given, this is undefined, and LookUp then answers with the clip
                // the code runs in. An unknown name still pushes undefined.
                push(Call(fn, SwfValue{}, std::move(args), ctx.target));
                break;
            }
            case 0x52: {  // CallMethod
                SwfValue method = pop();
                SwfValue object = pop();
                std::vector<SwfValue> args = collectArgs(argCount());
                // An undefined or empty method name means that the object is itself the function
                // to call.
                std::string name = method.IsUndefined() ? std::string() : Str(method);
                if (name.empty()) {
                    push(Call(object, SwfValue{}, std::move(args), ctx.target));
                    break;
                }
                bool found = false;
                SwfValue result;
                if (object.type == SwfValue::Type::Clip) {
                    SwfValue member = GetMember(object, name, ctx.target);
                    // A function stored on the clip comes before the built-in method of the same
                    // name, so a movie can replace one.
                    if (IsFunction(member))
                        result = Call(member, object, std::move(args), ctx.target);
                    else
                        result = ClipMethod(object.string, name, args, &found);
                } else if (object.type == SwfValue::Type::String) {
                    result = StringMethod(object.string, name, args, &found);
                } else if (object.type == SwfValue::Type::Object && object.object) {
                    // Members, inherited ones included, are tried first. Only then does the kind
                    // of object choose the built-in methods: sound, array or wrapped string. When
                    // nothing matches, the result stays undefined.
                    SwfValue member = GetMember(object, name, ctx.target);
                    if (IsFunction(member)) {
                        result = Call(member, object, std::move(args), ctx.target);
                    } else if (object.object->className == "Sound") {
                        result = SoundMethod(object.object, name, args, &found);
                    } else if (object.object->isArray) {
                        result = ArrayMethod(object.object, name, args, &found);
                    } else if (object.object->primitive.type == SwfValue::Type::String) {
                        result = StringMethod(object.object->primitive.string, name, args, &found);
                    }
                } else if (object.type == SwfValue::Type::Number && name == "toString") {
                    result = SwfValue::String(Str(object));
                }
                push(result);
                break;
            }
            case 0x40:    // NewObject
            case 0x53: {  // NewMethod
                SwfValue constructor;
                std::string name;
                if (rec.code == 0x40) {
                    name = Str(pop());
                } else {
                    SwfValue method = pop();
                    SwfValue object = pop();
                    name = method.IsUndefined() ? std::string() : Str(method);
                    constructor = name.empty() ? object : GetMember(object, name, ctx.target);
                }
                std::vector<SwfValue> args = collectArgs(argCount());
                // NewMethod has already read its constructor from the object; a plain name is
                // looked up through the scope chain.
                if (rec.code == 0x40) constructor = LookUp(ctx, name);
                // The built-in sound object is made only when the movie has no function called
                // Sound of its own.
                if (name == "Sound" && !IsFunction(constructor)) {
                    push(NewSound(args, ctx.target));
                    break;
                }
                if (name == "Array") {
                    // A single number is a length, not an element: 3 gives an array of length 3
                    // with no elements. Setting it through SetMember applies the length limit.
                    if (args.size() == 1 && args[0].type == SwfValue::Type::Number) {
                        SwfValue a = NewArray({});
                        SetMember(a, "length", args[0]);
                        push(a);
                    } else {
                        push(NewArray(std::move(args)));
                    }
                    break;
                }
                SwfObjectPtr o = NewScriptObject(name.empty() ? "Object" : name);
                if (name == "String" || name == "Number" || name == "Boolean") {
                    SwfValue v = args.empty() ? SwfValue{} : args[0];
                    // Wrapper objects keep their converted value in primitive, where Add2,
                    // GetMember and CallMethod look for it.
                    o->primitive = name == "String" ? SwfValue::String(Str(v))
                                   : name == "Number"
                                       ? SwfValue::Number(Num(v))
                                       : SwfValue::Boolean(SwfToBoolean(v, Version()));
                } else if (IsFunction(constructor) && !constructor.object->function->native) {
                    // The prototype is linked before the constructor runs, so its code can already
                    // use inherited methods. The constructor's own result is ignored, and the new
                    // object is what gets pushed.
                    SwfValue proto = GetMember(constructor, "prototype", ctx.target);
                    if (proto.type == SwfValue::Type::Object) o->prototype = proto.object;
                    Call(constructor, SwfValue::Object(o), std::move(args), ctx.target);
                }
                // Everything else (XML, LoadVars, sockets, shared objects, sounds, ...) is an
                // inert object: nothing leaves the movie.
                push(SwfValue::Object(o));
                break;
            }
            case 0x54: {  // InstanceOf
                SwfValue constructor = pop();
                SwfValue object = pop();
                SwfValue proto = GetMember(constructor, "prototype", ctx.target);
                bool is = false;
                if (object.type == SwfValue::Type::Object && object.object &&
                    proto.type == SwfValue::Type::Object) {
                    // The search starts at the object's prototype, not at the object, and compares
                    // by identity. The hop limit ends it on chains that loop.
                    SwfScriptObject* o = object.object->prototype.get();
                    for (int hops = 0; o && hops < 32 && !is; ++hops, o = o->prototype.get())
                        is = o == proto.object.get();
                }
                push(SwfValue::Boolean(is));
                break;
            }
            case 0x69: {  // Extends
                SwfValue superclass = pop();
                SwfValue subclass = pop();
                if (subclass.type == SwfValue::Type::Object && subclass.object) {
                    // A new object between the two classes lets methods added to the subclass's
                    // prototype stay out of the superclass. It replaces the old prototype, so
                    // methods must be added after this action.
                    SwfObjectPtr proto = NewScriptObject();
                    SwfValue superProto = GetMember(superclass, "prototype", ctx.target);
                    if (superProto.type == SwfValue::Type::Object)
                        proto->prototype = superProto.object;
                    proto->properties["__constructor__"] = superclass;
                    subclass.object->properties["prototype"] = SwfValue::Object(proto);
                }
                break;
            }
            case 0x2B: {  // CastOp
                SwfValue object = pop();
                // The class beneath is dropped unread and the object passes through whatever its
                // type.
                pop();
                push(object);
                break;
            }
            case 0x2C: {  // ImplementsOp
                // Removes the class, the count and that many interfaces; nothing is recorded.
                pop();
                std::size_t count = argCount();
                collectArgs(count);
                break;
            }
            case 0x94: {  // With
                std::size_t size = r.U16();
                SwfValue object = pop();
                std::size_t blockEnd = std::min(end, rec.next + size);
                SwfObjectPtr scope;
                if (object.type == SwfValue::Type::Object && object.object) {
                    scope = object.object;
                } else if (object.type == SwfValue::Type::Clip) {
                    // A clip has no script object to put in the scope chain, so this marker with
                    // its path stands in for it, and LookUp recognises the class name.
                    scope = NewScriptObject("__clip");
                    scope->primitive = SwfValue::String(object.string);
                }
                // A value that is neither an object nor a clip adds no scope, but the block still
                // runs. The pop after the block depends on the same test.
                if (scope) ctx.scope.push_back(scope);
                // Blocks nest like calls: a movie of nested withs must not exhaust the stack.
                if (++m_depth > kSwfMaxCallDepth) {
                    --m_depth;
                    throw Abort{};
                }
                struct WithGuard {
                    int& depth;
                    ~WithGuard() { --depth; }
                } withGuard{m_depth};
                // Runs on the same context, so the block shares stack and registers. Its range
                // also bounds its jumps, which cannot leave it for the code around.
                Execute(code, rec.next, blockEnd, ctx);
                if (scope) ctx.scope.pop_back();
                // A Return inside the block must end the surrounding function too.
                if (ctx.returned) return ctx.result;
                pos = blockEnd;
                break;
            }
            case 0x8F: {  // Try
                std::uint8_t flags = r.U8();
                // Three blocks follow the record directly. If it ends at 100 with sizes 10 and 6,
                // the try block is 100 to 110, the catch block 110 to 116, and the finally block
                // starts at 116.
                std::size_t trySize = r.U16(), catchSize = r.U16(), finallySize = r.U16();
                std::string catchName;
                std::uint8_t catchRegister = 0;
                if (flags & 0x04)
                    catchRegister = r.U8();
                else
                    catchName = r.String();
                std::size_t tryEnd = std::min(end, rec.next + trySize);
                std::size_t catchEnd = std::min(end, tryEnd + catchSize);
                std::size_t finallyEnd = std::min(end, catchEnd + finallySize);
                // Remembered so that values left behind by an interrupted try block can be
                // dropped.
                std::size_t depth = ctx.stack.size();
                if (++m_depth > kSwfMaxCallDepth) {
                    --m_depth;
                    throw Abort{};
                }
                struct BlockGuard {
                    int& depth;
                    ~BlockGuard() { --depth; }
                } blockGuard{m_depth};
                try {
                    // Only Thrown is caught here. Abort passes through, so a movie cannot use Try
                    // to go on after its budget or depth has run out.
                    Execute(code, rec.next, tryEnd, ctx);
                } catch (const Thrown& thrown) {
                    // Resizing may only shorten the stack: the block may have popped below the old
                    // depth, and growing it again would invent values.
                    ctx.stack.resize(std::min(depth, ctx.stack.size()));
                    // Without a catch block the exception goes on to the next Try outside.
                    if (!(flags & 0x01)) throw;
                    // The flag says whether the caught value goes to a register or to a named
                    // variable, which is a local inside a function.
                    if (flags & 0x04) {
                        if (catchRegister < ctx.registers.size())
                            ctx.registers[catchRegister] = thrown.value;
                    } else if (ctx.locals) {
                        ctx.locals->properties[catchName] = thrown.value;
                    } else {
                        Assign(ctx, catchName, thrown.value);
                    }
                    Execute(code, tryEnd, catchEnd, ctx);
                }
                if ((flags & 0x02) && !ctx.returned) Execute(code, catchEnd, finallyEnd, ctx);
                if (ctx.returned) return ctx.result;
                // The blocks have been dealt with above, so execution goes on behind the last of
                // them.
                pos = finallyEnd;
                break;
            }
            case 0x2A:  // Throw
                throw Thrown{pop()};
            default:
                break;  // unknown actions are skipped by their length
        }
    }
    // Reaching the end of the range is not a Return: ctx.returned stays false, and the code around
    // a nested block goes on.
    return {};
}
