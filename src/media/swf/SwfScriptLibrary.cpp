// What scripts reach besides the machine itself: movie-clip properties and methods, String and
// Array methods, Math and the global functions. None of it opens, reads or writes anything
// outside the movie.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <glib.h>

#include "media/swf/SwfInterpreter.h"
#include "media/swf/SwfLimits.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Turns UTF-8 bytes into code points so the string methods can index by character. The lead byte
// gives the number of continuation bytes and the mask for its own bits: 0xC3 0xA9 gives extra = 1,
// 0xC3 & 0x1F = 3, then (3 << 6) | 0x29 = 0xE9. A sequence cut off by the end of the string yields
// the bits gathered so far.
std::u32string Decode(const std::string& s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = s[i++];
        if (c < 0x80) {
            out += c;
            continue;
        }
        int extra = (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 0;
        char32_t cp = extra ? c & (0x3F >> extra) : c;
        for (int k = 0; k < extra && i < s.size(); ++k) cp = (cp << 6) | (s[i++] & 0x3F);
        out += cp;
    }
    return out;
}

// The inverse of Decode. g_unichar_to_utf8 writes up to 6 bytes without a terminator and returns
// how many, so the append has to be given that length.
std::string Encode(const std::u32string& s) {
    std::string out;
    char bytes[6];
    for (char32_t cp : s) out.append(bytes, static_cast<std::size_t>(g_unichar_to_utf8(cp, bytes)));
    return out;
}

// Built-ins by id (index + 1).
const char* const kNatives[] = {
    "Math.abs",   "Math.acos",   "Math.asin",     "Math.atan",      "Math.atan2",
    "Math.ceil",  "Math.cos",    "Math.exp",      "Math.floor",     "Math.log",
    "Math.max",   "Math.min",    "Math.pow",      "Math.random",    "Math.round",
    "Math.sin",   "Math.sqrt",   "Math.tan",      "String",         "String.fromCharCode",
    "Number",     "Boolean",     "parseInt",      "parseFloat",     "isNaN",
    "isFinite",   "Array",       "Object",        "escape",         "unescape",
    "getVersion", "setInterval", "clearInterval", "ASSetPropFlags", "Mouse.hide",
    "Mouse.show", "getTimer",    "int",           "random"};
// Ids run from 1 to this count, and CallNative treats 0 as no function. CallNative tests for
// kKeyNatives first, so the table has to stay short enough that its ids remain below that
// constant.
constexpr std::uint16_t kNativeCount = sizeof kNatives / sizeof kNatives[0];

// Edges count as inside. A rectangle with xMin > xMax is the empty one used throughout these
// helpers and contains no point.
bool Inside(const SwfRect& r, double x, double y) {
    return r.xMin <= r.xMax && x >= r.xMin && x <= r.xMax && y >= r.yMin && y <= r.yMax;
}

// Maps all four corners and returns the upright box around them, since rotation or skew can make
// any corner the extreme one. A quarter turn (tx = -y, ty = x) takes a box of 0..100 by 0..40 to
// -40..0 by 0..100.
SwfRect Transformed(const SwfRect& r, const SwfMatrix& m) {
    // Starts inside out, so the first corner replaces all four sides.
    SwfRect out{INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN};
    const double xs[2] = {double(r.xMin), double(r.xMax)}, ys[2] = {double(r.yMin), double(r.yMax)};
    for (double x : xs)
        for (double y : ys) {
            // Minimums are floored and maximums raised, so rounding can widen the box but not cut
            // into it. The clamp comes before the cast because converting a double beyond the
            // int32 range is undefined.
            double tx = m.xx * x + m.xy * y + m.x0, ty = m.yx * x + m.yy * y + m.y0;
            auto clampInt = [](double v) {
                return static_cast<std::int32_t>(std::clamp(v, -1e9, 1e9));
            };
            out.xMin = std::min(out.xMin, clampInt(std::floor(tx)));
            out.xMax = std::max(out.xMax, clampInt(std::ceil(tx)));
            out.yMin = std::min(out.yMin, clampInt(std::floor(ty)));
            out.yMax = std::max(out.yMax, clampInt(std::ceil(ty)));
        }
    return out;
}

// Grows a box to cover another. Empty boxes are skipped on either side; without that, the
// placeholder {1, 0, 1, 0} would pull every union towards the origin.
void Unite(SwfRect& into, const SwfRect& r) {
    if (r.xMin > r.xMax) return;
    if (into.xMin > into.xMax) {
        into = r;
        return;
    }
    into.xMin = std::min(into.xMin, r.xMin);
    into.xMax = std::max(into.xMax, r.xMax);
    into.yMin = std::min(into.yMin, r.yMin);
    into.yMax = std::max(into.yMax, r.yMax);
}

}  // namespace

// Returns a number from 0 up to but not including 1 and advances the shared state by one step. The
// state must not be zero: the shifts and xors would keep it zero and every draw would be 0.
double SwfInterpreter::Random() {
    // xorshift64*: kept in the stage state, so replays draw the same numbers.
    std::uint64_t& x = m_stage.State().random;
    x ^= x >> 12;
    x ^= x << 25;
    x ^= x >> 27;
    // Dropping 11 of the 64 bits leaves 53, the precision of a double, and the divisor is 2 to the
    // 53rd, so the quotient stays below 1.
    return static_cast<double>((x * 0x2545F4914F6CDD1Dull) >> 11) / 9007199254740992.0;
}

// Finds a built-in by its full table name and wraps its id in a function object; an unknown name
// gives undefined. The object is made once and then reused, so repeated lookups compare equal and
// properties a script hangs on it persist.
SwfValue SwfInterpreter::NativeFunction(const std::string& name) {
    for (std::uint16_t i = 0; i < kNativeCount; ++i) {
        if (name != kNatives[i]) continue;
        // The "fn:" prefix separates functions from the namespace objects, such as "Math", that
        // GlobalObject stores in the same map.
        auto& cached = m_builtins["fn:" + name];
        if (!cached) {
            cached = NewScriptObject("Function");
            cached->function = std::make_unique<SwfFunction>();
            // Must match CallNative, which reads the table at id - 1.
            cached->function->native = static_cast<std::uint16_t>(i + 1);
        }
        return SwfValue::Object(cached);
    }
    return {};
}

// Resolves a global name in order: the key object, the namespace objects, then the plain
// functions. The found flag lets the caller tell an unknown name from a value that is undefined.
SwfValue SwfInterpreter::GlobalObject(const std::string& name, bool* found) {
    *found = true;
    if (name == "Key") return SwfValue::Object(KeyObject());
    if (name == "Math" || name == "Mouse" || name == "Stage") {
        // This reference stays in use while NativeFunction adds entries to the same map, so the
        // container must be one whose element references survive insertion.
        auto& o = m_builtins[name];
        // Filled in on first use and kept afterwards, so changes a script makes to the object are
        // still there at the next lookup.
        if (!o) {
            o = NewScriptObject(name);
            for (const char* native : kNatives) {
                std::string full = native;
                // Comparing with the dot included picks the members of this namespace: for "Math",
                // "Math.abs" matches and is stored as "abs". No table entry begins with "Stage.",
                // so that object gets just its size.
                if (full.compare(0, name.size() + 1, name + ".") == 0)
                    o->properties[full.substr(name.size() + 1)] = NativeFunction(full);
            }
            if (name == "Math") {
                const std::pair<const char*, double> constants[] = {{"PI", kPi},
                                                                    {"E", std::exp(1.0)},
                                                                    {"LN2", std::log(2.0)},
                                                                    {"LN10", std::log(10.0)},
                                                                    {"LOG2E", 1 / std::log(2.0)},
                                                                    {"LOG10E", 1 / std::log(10.0)},
                                                                    {"SQRT2", std::sqrt(2.0)},
                                                                    {"SQRT1_2", std::sqrt(0.5)}};
                for (const auto& [n, v] : constants) o->properties[n] = SwfValue::Number(v);
            }
            if (name == "Stage") {
                // Movie coordinates are twentieths of a pixel, so a stage from 0 to 11000 reports
                // a width of 550. Widening to double before subtracting avoids integer overflow.
                const SwfRect& s = m_stage.Movie().stage;
                o->properties["width"] = SwfValue::Number((double(s.xMax) - s.xMin) / 20);
                o->properties["height"] = SwfValue::Number((double(s.yMax) - s.yMin) / 20);
            }
        }
        return SwfValue::Object(o);
    }
    SwfValue fn = NativeFunction(name);
    if (!fn.IsUndefined()) {
        // String is both a function and the holder of fromCharCode. The member is attached when it
        // is not there yet, which leaves a script's own replacement alone.
        if (name == "String" && !fn.object->Find("fromCharCode"))
            fn.object->properties["fromCharCode"] = NativeFunction("String.fromCharCode");
        return fn;
    }
    *found = false;
    return {};
}

// Runs a built-in by id. Key ids go to KeyMethod; the rest are turned back into their table name
// and matched below. An id outside the table, or a name with no branch, gives undefined.
SwfValue SwfInterpreter::CallNative(std::uint16_t id, const SwfValue& self,
                                    std::vector<SwfValue>& args, const std::string& target) {
    (void)self;
    (void)target;
    if (id >= kKeyNatives) return KeyMethod(id, args);
    if (id == 0 || id > kNativeCount) return {};
    const std::string name = kNatives[id - 1];
    // Reading past the end of the arguments gives undefined, so the branches can ask for any
    // position without checking the count.
    auto arg = [&](std::size_t i) { return i < args.size() ? args[i] : SwfValue{}; };
    auto num = [&](std::size_t i) { return Num(arg(i)); };
    if (name.compare(0, 5, "Math.") == 0) {
        const std::string f = name.substr(5);
        // Starting at NaN means a Math entry added to the table without a branch here yields NaN.
        // Rounding adds a half and floors, so halves go up: -2.5 becomes -2. With a single
        // argument, max and min return it as is.
        double a = num(0), b = num(1), v = NAN;
        if (f == "abs")
            v = std::fabs(a);
        else if (f == "acos")
            v = std::acos(a);
        else if (f == "asin")
            v = std::asin(a);
        else if (f == "atan")
            v = std::atan(a);
        else if (f == "atan2")
            v = std::atan2(a, b);
        else if (f == "ceil")
            v = std::ceil(a);
        else if (f == "cos")
            v = std::cos(a);
        else if (f == "exp")
            v = std::exp(a);
        else if (f == "floor")
            v = std::floor(a);
        else if (f == "log")
            v = std::log(a);
        else if (f == "max")
            v = args.size() < 2 ? a : std::max(a, b);
        else if (f == "min")
            v = args.size() < 2 ? a : std::min(a, b);
        else if (f == "pow")
            v = std::pow(a, b);
        else if (f == "random")
            v = Random();
        else if (f == "round")
            v = std::floor(a + 0.5);
        else if (f == "sin")
            v = std::sin(a);
        else if (f == "sqrt")
            v = std::sqrt(a);
        else if (f == "tan")
            v = std::tan(a);
        return SwfValue::Number(v);
    }
    // A call without arguments gives the empty string instead of the text form of undefined.
    if (name == "String") return SwfValue::String(args.empty() ? std::string() : Str(arg(0)));
    if (name == "String.fromCharCode") {
        std::u32string s;
        for (const auto& a : args) {
            // NaN fails both comparisons, so it is dropped along with zero, negative numbers and
            // values above the last Unicode code point.
            double c = Num(a);
            if (c > 0 && c < 0x110000) s += static_cast<char32_t>(c);
        }
        return SwfValue::String(Encode(s));
    }
    // Without arguments the result is 0; an explicit undefined goes through Num instead.
    if (name == "Number") return SwfValue::Number(args.empty() ? 0 : num(0));
    // Truth depends on the movie's version, which is why it is passed along.
    if (name == "Boolean") return SwfValue::Boolean(SwfToBoolean(arg(0), Version()));
    // Truncates towards zero, so -3.7 gives -3, and turns NaN and infinities into 0.
    if (name == "int") return SwfValue::Number(std::isfinite(num(0)) ? std::trunc(num(0)) : 0);
    if (name == "random") {
        // Gives a whole number from 0 to max - 1: with max 5 and a draw of 0.93, 4.65 floors to 4.
        // For zero, negative or NaN the answer is 0 and no draw is taken, so the random sequence
        // does not move on.
        double max = num(0);
        return SwfValue::Number(max > 0 ? std::floor(Random() * std::floor(max)) : 0);
    }
    if (name == "parseInt") {
        std::string s = Str(arg(0));
        // Radix 0 leaves the base to strtoll, which reads "0x1F" as 31 and "017" as octal 15.
        // Other radices outside 2 to 36 give NaN.
        int radix = args.size() > 1 ? static_cast<int>(num(1)) : 0;
        if (radix != 0 && (radix < 2 || radix > 36)) return SwfValue::Number(NAN);
        const char* start = s.c_str();
        while (*start == ' ' || *start == '\t' || *start == '\n' || *start == '\r') ++start;
        char* end = nullptr;
        long long v = std::strtoll(start, &end, radix);
        // An end pointer that has not moved means no digits were read, hence NaN. Trailing text is
        // ignored, so "12px" gives 12.
        return SwfValue::Number(end == start ? NAN : static_cast<double>(v));
    }
    if (name == "parseFloat") {
        std::string s = Str(arg(0));
        // As in parseInt, the longest numeric start counts: "3.5em" gives 3.5, and text with no
        // number at its start gives NaN.
        char* end = nullptr;
        double v = std::strtod(s.c_str(), &end);
        return SwfValue::Number(end == s.c_str() ? NAN : v);
    }
    if (name == "isNaN") return SwfValue::Boolean(std::isnan(num(0)));
    if (name == "isFinite") return SwfValue::Boolean(std::isfinite(num(0)));
    if (name == "Array") return NewArray(args);
    if (name == "Object") return SwfValue::Object(NewScriptObject());
    if (name == "escape" || name == "unescape") return SwfValue::String(Str(arg(0)));
    if (name == "getVersion") return SwfValue::String("LNX 8,0,0,0");
    if (name == "getTimer") {
        // Time is worked out from the tick count and not from a clock, so a replay sees the same
        // times. The rate is 8.8 fixed point: 12 frames a second is stored as 3072, so tick 24
        // gives 24 * 256000 / 3072 = 2000 milliseconds. A zero rate gives 0 instead of dividing by
        // it.
        std::uint32_t rate = m_stage.Movie().frameRate88;
        return SwfValue::Number(
            rate ? std::floor(static_cast<double>(m_stage.State().tick) * 256000.0 / rate) : 0);
    }
    // setInterval, clearInterval, ASSetPropFlags, Mouse.hide/show: accepted, no effect.
    return {};
}

// Builds the matrix from a clip's own coordinates to the stage by combining the matrices along its
// path, outermost first. The path is expected to start with "_level0", whose own matrix is left
// out, so the root gets the identity.
SwfMatrix SwfInterpreter::ToStage(const std::string& path) {
    SwfMatrix m;
    std::string prefix = "_level0";
    std::size_t pos = prefix.size();
    while (pos < path.size()) {
        // pos sits on a dot, so the search starts one past it. For "_level0.a.b" the prefixes
        // tried are "_level0.a" and then "_level0.a.b". A prefix that does not resolve adds
        // nothing to the matrix.
        std::size_t next = path.find('.', pos + 1);
        if (next == std::string::npos) next = path.size();
        prefix = path.substr(0, next);
        if (SwfDisplayObject* o = m_stage.Resolve(prefix)) m = Concat(m, o->matrix);
        pos = next;
    }
    return m;
}

// Returns the box around everything an object shows, in the space toParent leads to. toParent must
// already include the object's own matrix. Characters with stored bounds answer directly; anything
// else is the union of its children.
SwfRect SwfInterpreter::ObjectBounds(const SwfDisplayObject& object, const SwfMatrix& toParent,
                                     int nesting) {
    SwfRect out{1, 0, 1, 0};  // empty
    // Stops the recursion at the nesting limit; whatever lies deeper counts as empty.
    if (nesting >= kSwfMaxSpriteNesting) return out;
    // The lookup can come back null, so the code below falls through to the children instead of
    // giving up.
    const SwfCharacter* c = m_stage.Movie().Find(object.characterId, m_stage.Frame());
    if (c) {
        if (const auto* shape = std::get_if<SwfShape>(c))
            return Transformed(shape->bounds, toParent);
        if (const auto* morph = std::get_if<SwfMorphShape>(c))
            return Transformed(morph->startBounds, toParent);
        if (const auto* text = std::get_if<SwfText>(c)) return Transformed(text->bounds, toParent);
        if (const auto* edit = std::get_if<SwfEditText>(c))
            return Transformed(edit->bounds, toParent);
    }
    // Each child adds its own matrix on the way down. Visibility is not consulted, so hidden
    // children still count towards the size.
    for (const auto& child : object.children)
        Unite(out, ObjectBounds(child, Concat(toParent, child.matrix), nesting + 1));
    return out;
}

// Reads a built-in property of the clip at path. Names without a leading underscore, names not
// listed here and paths that do not resolve all clear the found flag. Positions and sizes are
// converted from twentieths to pixels.
SwfValue SwfInterpreter::GetClipProperty(const std::string& path, const std::string& name,
                                         bool* found) {
    *found = true;
    SwfDisplayObject* clip = m_stage.Resolve(path);
    if (!clip || name.empty() || name[0] != '_') {
        *found = false;
        return {};
    }
    const SwfMatrix& m = clip->matrix;
    const SwfTimeline* tl = m_stage.TimelineOf(*clip);
    if (name == "_x") return SwfValue::Number(m.x0 / 20);
    if (name == "_y") return SwfValue::Number(m.y0 / 20);
    // A scale is the length of a matrix column and rotation is the angle of the first one: xx = 0
    // with yx = 2 reads as an x scale of 200 and a rotation of 90. Lengths carry no sign, so a
    // mirrored clip also reads as positive.
    if (name == "_xscale") return SwfValue::Number(std::hypot(m.xx, m.yx) * 100);
    if (name == "_yscale") return SwfValue::Number(std::hypot(m.xy, m.yy) * 100);
    if (name == "_rotation") return SwfValue::Number(std::atan2(m.yx, m.xx) * 180 / kPi);
    if (name == "_alpha") return SwfValue::Number(clip->colorTransform.mult[3] * 100);
    if (name == "_visible") return SwfValue::Boolean(clip->visible);
    // Frames are stored from 0 but scripts count from 1. An object without a timeline reports
    // frame 1 of 1.
    if (name == "_currentframe") return SwfValue::Number(tl ? clip->spriteFrame + 1.0 : 1.0);
    if (name == "_totalframes" || name == "_framesloaded")
        return SwfValue::Number(tl ? std::max<double>(tl->frameCount, 1) : 1);
    if (name == "_name") return SwfValue::String(m_stage.IsRoot(*clip) ? "" : clip->name);
    if (name == "_target") return SwfValue::String(SlashPath(path));
    if (name == "_parent")
        return m_stage.IsRoot(*clip) ? SwfValue{} : SwfValue::Clip(ParentOf(path));
    if (name == "_width" || name == "_height") {
        // Size is measured in the parent's space, so a rotated clip reports its enclosing box. The
        // root is measured without its own matrix.
        SwfRect b = ObjectBounds(*clip, m_stage.IsRoot(*clip) ? SwfMatrix{} : m, 0);
        // Without this check the empty box {1, 0, 1, 0} would give a negative size.
        if (b.xMin > b.xMax) return SwfValue::Number(0);
        return SwfValue::Number(name == "_width" ? (double(b.xMax) - b.xMin) / 20
                                                 : (double(b.yMax) - b.yMin) / 20);
    }
    if (name == "_xmouse" || name == "_ymouse") {
        // Carries the mouse from the stage into the clip by inverting the clip's stage matrix.
        // With an x offset of 2000 and a scale of 2, a mouse at 2400 is 400 / 2 = 200 inside,
        // which is pixel 10.
        SwfMatrix toStage = ToStage(path);
        double det = toStage.xx * toStage.yy - toStage.xy * toStage.yx;
        // A clip squashed to nothing has no inverse; answering 0 avoids dividing by a determinant
        // near zero.
        if (std::fabs(det) < 1e-12) return SwfValue::Number(0);
        double x = m_stage.State().mouseX - toStage.x0, y = m_stage.State().mouseY - toStage.y0;
        double lx = (toStage.yy * x - toStage.xy * y) / det,
               ly = (-toStage.yx * x + toStage.xx * y) / det;
        return SwfValue::Number(std::round((name == "_xmouse" ? lx : ly) / 20));
    }
    if (name == "_quality") {
        static const char* const kQuality[] = {"LOW", "MEDIUM", "HIGH"};
        // The cap keeps the index within the three names, so any higher quality reads as HIGH.
        return SwfValue::String(kQuality[std::min<int>(m_stage.State().quality, 2)]);
    }
    // The script numbering differs from the stored one: stored 2 reads as 1 and stored 1 reads as
    // 2. SetClipProperty applies the same swap in reverse, so the two must change together.
    if (name == "_highquality")
        return SwfValue::Number(m_stage.State().quality == 2   ? 1
                                : m_stage.State().quality == 0 ? 0
                                                               : 2);
    if (name == "_url" || name == "_droptarget") return SwfValue::String("");
    if (name == "_focusrect") return SwfValue::Boolean(true);
    if (name == "_soundbuftime") return SwfValue::Number(5);
    *found = false;
    return {};
}

// Writes a built-in property. True means the name was dealt with here, even when the value was
// ignored; false means the clip is missing or the name is not one of these properties.
bool SwfInterpreter::SetClipProperty(const std::string& path, const std::string& name,
                                     const SwfValue& value) {
    SwfDisplayObject* clip = m_stage.Resolve(path);
    if (!clip || name.empty() || name[0] != '_') return false;
    SwfMatrix& m = clip->matrix;
    const double v = Num(value);
    // Shared by the setters that change the matrix. A NaN or infinite value leaves the clip
    // untouched yet still counts as handled, which keeps such numbers out of the matrix. Otherwise
    // the clip is marked as scripted, which alpha and visibility changes do not do.
    auto transform = [&](auto change) {
        if (!std::isfinite(v)) return true;
        change();
        clip->scripted = true;
        return true;
    };
    if (name == "_x") return transform([&] { m.x0 = v * 20; });
    if (name == "_y") return transform([&] { m.y0 = v * 20; });
    if (name == "_xscale" || name == "_yscale") {
        return transform([&] {
            bool x = name == "_xscale";
            // Scales one matrix column to the new length and keeps its direction, so rotation
            // survives. A column of (0, 2) set to 50 is multiplied by 0.5 / 2 = 0.25 and becomes
            // (0, 0.5).
            double& a = x ? m.xx : m.xy;
            double& b = x ? m.yx : m.yy;
            double current = std::hypot(a, b);
            // A column of zero length has no direction left and cannot be divided by, so it
            // restarts along its own axis.
            if (current < 1e-12) {
                a = x ? v / 100 : 0;
                b = x ? 0 : v / 100;
            } else {
                a *= v / 100 / current;
                b *= v / 100 / current;
            }
        });
    }
    if (name == "_rotation") {
        return transform([&] {
            // Both lengths are read before any field is overwritten. The columns are then rebuilt
            // at right angles from the angle and these lengths, so skew is not kept.
            double sx = std::hypot(m.xx, m.yx), sy = std::hypot(m.xy, m.yy);
            double r = v * kPi / 180;
            m.xx = sx * std::cos(r);
            m.yx = sx * std::sin(r);
            m.xy = -sy * std::sin(r);
            m.yy = sy * std::cos(r);
        });
    }
    if (name == "_width" || name == "_height") {
        return transform([&] {
            // Scales along the parent's axes by changing a row of the matrix, so a rotated clip
            // also reaches the requested box. A width of 2000 units set to 50 pixels gives f =
            // 1000 / 2000 = 0.5. The offset is not scaled, so the clip's origin stays where it
            // was.
            SwfRect b = ObjectBounds(*clip, m, 0);
            bool w = name == "_width";
            double current = w ? double(b.xMax) - b.xMin : double(b.yMax) - b.yMin;
            // An empty or flat box cannot be stretched to a size, and the division below needs a
            // positive value, so the matrix stays as it is.
            if (b.xMin > b.xMax || current <= 0) return;
            double f = v * 20 / current;
            if (w) {
                m.xx *= f;
                m.xy *= f;
            } else {
                m.yx *= f;
                m.yy *= f;
            }
        });
    }
    if (name == "_alpha") {
        // Scripts use percent and the colour transform a factor, so 50 is stored as 0.5. Values
        // that are not finite are ignored.
        if (std::isfinite(v)) clip->colorTransform.mult[3] = v / 100;
        return true;
    }
    if (name == "_visible") {
        clip->visible = SwfToBoolean(value, Version());
        return true;
    }
    if (name == "_name") {
        // The root keeps its name; the assignment still counts as handled.
        if (!m_stage.IsRoot(*clip)) clip->name = Str(value);
        return true;
    }
    if (name == "_quality") {
        // Case does not matter, and any word other than LOW or MEDIUM selects the highest setting.
        std::string q = Str(value);
        std::transform(q.begin(), q.end(), q.begin(), ::toupper);
        m_stage.State().quality = q == "LOW" ? 0 : q == "MEDIUM" ? 1 : 2;
        return true;
    }
    if (name == "_highquality") {
        m_stage.State().quality = v == 0 ? 0 : v == 2 ? 1 : 2;
        return true;
    }
    // Assignments to these are swallowed and reported as handled, so the caller does not take them
    // for unknown names.
    static const char* const kReadOnly[] = {
        "_currentframe", "_totalframes", "_framesloaded", "_target",       "_url",   "_droptarget",
        "_xmouse",       "_ymouse",      "_focusrect",    "_soundbuftime", "_parent"};
    for (const char* r : kReadOnly)
        if (name == r) return true;
    return false;
}

// Moves a clip to a frame given as a number, a label or "target:frame". Nothing happens if the
// target has no timeline or the frame is not understood.
void SwfInterpreter::GotoFrameValue(const std::string& path, const SwfValue& frameValue,
                                    bool play) {
    std::string clipPath = path;
    SwfValue frame = frameValue;
    if (frame.type == SwfValue::Type::String) {
        // Splits at the last colon: "/menu:5" addresses the clip "/menu", resolved relative to
        // path, and frame "5".
        std::size_t colon = frame.string.rfind(':');
        if (colon != std::string::npos) {
            clipPath = ResolveTarget(frame.string.substr(0, colon), path);
            frame = SwfValue::String(frame.string.substr(colon + 1));
        }
    }
    SwfDisplayObject* clip = m_stage.Resolve(clipPath);
    const SwfTimeline* tl = clip ? m_stage.TimelineOf(*clip) : nullptr;
    if (!tl) return;
    std::uint32_t index = 0;
    double n = Num(frame);
    // Labels are tried before numbers, so a label spelled "5" wins over the fifth frame.
    if (frame.type == SwfValue::Type::String && SwfMovie::FindLabel(*tl, frame.string, index)) {
        // a label
    } else if (std::isfinite(n) && n >= 1) {
        // The cap keeps the conversion within 32 bits, and the subtraction turns the script's
        // count from 1 into an index from 0. A fraction is dropped: 2.7 becomes index 1.
        index = static_cast<std::uint32_t>(std::min(n, 4294967295.0)) - 1;
    } else {
        return;
    }
    m_stage.GotoFrame(*clip, clipPath, index, play);
}

// Runs a built-in method on the clip at path. Unknown names clear the found flag. Calls that
// place, remove or reorder clips can move objects in memory, so a clip pointer must not be used
// after them unless it is looked up again.
SwfValue SwfInterpreter::ClipMethod(const std::string& path, const std::string& name,
                                    std::vector<SwfValue>& args, bool* found) {
    *found = true;
    SwfDisplayObject* clip = m_stage.Resolve(path);
    // The flag stays true here, so a call on a clip that is gone ends quietly with undefined.
    if (!clip) return {};
    auto arg = [&](std::size_t i) { return i < args.size() ? args[i] : SwfValue{}; };
    const SwfTimeline* tl = m_stage.TimelineOf(*clip);
    // Frame numbers given to the main timeline's methods count from the current scene.
    auto sceneStart = [&]() -> std::uint32_t {
        // Picks the latest scene start at or before the current frame. Clips other than the root
        // get 0, so their frame numbers are not shifted.
        std::uint32_t start = 0;
        if (m_stage.IsRoot(*clip))
            for (const SwfScene& s : m_stage.Movie().scenes)
                if (s.firstFrame <= clip->spriteFrame) start = std::max(start, s.firstFrame);
        return start;
    };
    if (name == "play" || name == "stop") {
        // Changes just the running flag; the current frame stays the same.
        clip->playing = name == "play";
        return {};
    }
    if (name == "gotoAndPlay" || name == "gotoAndStop") {
        // With two arguments the frame is the second one. On clips other than the root the first
        // is then ignored.
        SwfValue frame = args.size() >= 2 ? arg(1) : arg(0);
        std::uint32_t bias = 0;
        if (args.size() >= 2 && m_stage.IsRoot(*clip)) {
            // gotoAndPlay(scene, frame)
            std::string scene = Str(arg(0));
            // An unknown scene name leaves the offset at 0, so the frame counts from the start of
            // the movie.
            for (const SwfScene& s : m_stage.Movie().scenes)
                if (s.name == scene) bias = s.firstFrame;
        } else if (frame.type != SwfValue::Type::String) {
            // With scenes starting at 0 and 40 and the playhead at 52, frame 3 becomes 43, which
            // GotoFrameValue turns into index 42, the third frame of the second scene.
            bias = sceneStart();
        }
        // Strings skip the offset because they may be labels, which are looked up in the whole
        // timeline.
        if (frame.type != SwfValue::Type::String) frame = SwfValue::Number(Num(frame) + bias);
        GotoFrameValue(path, frame, name == "gotoAndPlay");
        return {};
    }
    if (name == "nextFrame" || name == "prevFrame") {
        // Both methods leave the clip stopped. prevFrame does nothing on the first frame, as there
        // is no index below 0.
        if (tl && name == "nextFrame") m_stage.GotoFrame(*clip, path, clip->spriteFrame + 1, false);
        if (tl && name == "prevFrame" && clip->spriteFrame > 0)
            m_stage.GotoFrame(*clip, path, clip->spriteFrame - 1, false);
        return {};
    }
    if (name == "nextScene" || name == "prevScene") {
        const auto& scenes = m_stage.Movie().scenes;
        if (!m_stage.IsRoot(*clip) || scenes.empty()) return {};
        std::size_t current = 0;
        // The last match wins, which relies on the scenes being listed in order of their first
        // frame.
        for (std::size_t i = 0; i < scenes.size(); ++i)
            if (scenes[i].firstFrame <= clip->spriteFrame) current = i;
        // From the first scene, prevScene goes back to that scene's start. From the last one,
        // nextScene points past the list and the check below ignores it.
        std::size_t to = name == "nextScene" ? current + 1 : current ? current - 1 : 0;
        if (to < scenes.size()) m_stage.GotoFrame(*clip, path, scenes[to].firstFrame, false);
        return {};
    }
    // Checks a script depth and shifts it into the range used for clips made by scripts. On false
    // the output is not set, so callers have to leave at once. NaN and infinities are refused
    // before the cast.
    auto depthArg = [&](std::size_t i, std::int32_t& depth) {
        double d = Num(arg(i));
        if (!std::isfinite(d) || d < -16384 || d > 1048575) return false;
        depth = static_cast<std::int32_t>(d) + kSwfDynamicDepth;
        return true;
    };
    // Copies the properties of an init object into the new clip's variables, creating the holder
    // if there is none. Anything other than an object is ignored.
    auto applyInit = [&](SwfDisplayObject& placed, const SwfValue& init) {
        if (init.type != SwfValue::Type::Object || !init.object) return;
        if (!placed.vars) placed.vars = NewScriptObject("MovieClip");
        for (const auto& [k, v] : init.object->properties) placed.vars->properties[k] = v;
    };
    if (name == "duplicateMovieClip") {
        std::int32_t depth;
        std::string newName = Str(arg(0));
        // The root has no parent to hold a copy, so it cannot be duplicated.
        if (m_stage.IsRoot(*clip) || !depthArg(1, depth) || newName.empty()) return {};
        const std::string parentPath = ParentOf(path);
        SwfDisplayObject* parent = m_stage.Resolve(parentPath);
        if (!parent) return {};
        SwfDisplayObject source = *clip;  // the parent's list may move when the copy goes in
        SwfDisplayObject* copy =
            m_stage.PlaceByScript(*parent, parentPath, source.characterId, depth, newName);
        if (!copy) return {};
        // The copy takes over placement, colour, visibility and clip actions. The source's
        // variables are not carried across; just those in the init object are set.
        copy->matrix = source.matrix;
        copy->colorTransform = source.colorTransform;
        copy->visible = source.visible;
        copy->clipActions = source.clipActions;
        applyInit(*copy, arg(2));
        return SwfValue::Clip(parentPath + "." + newName);
    }
    if (name == "attachMovie" || name == "createEmptyMovieClip") {
        bool empty = name == "createEmptyMovieClip";
        std::int32_t depth;
        // The argument order differs: createEmptyMovieClip takes name and depth, while attachMovie
        // takes the export name, then name, depth and an optional init object.
        std::string newName = Str(arg(empty ? 0 : 1));
        if (!depthArg(empty ? 1 : 2, depth) || newName.empty()) return {};
        std::uint16_t id = 0;
        if (!empty) {
            // An export name the movie does not have ends the call before anything is placed.
            auto it = m_stage.Movie().exports.find(Str(arg(0)));
            if (it == m_stage.Movie().exports.end()) return {};
            id = it->second;
        }
        SwfDisplayObject* placed = m_stage.PlaceByScript(*clip, path, id, depth, newName);
        if (!placed) return {};
        if (!empty) applyInit(*placed, arg(3));
        return SwfValue::Clip(path + "." + newName);
    }
    if (name == "removeMovieClip") {
        // Clips not marked dynamic are left alone. swapDepths sets that mark, so a clip it has
        // moved can be removed afterwards.
        if (!clip->dynamic || m_stage.IsRoot(*clip)) return {};
        std::int32_t depth = clip->depth;
        if (SwfDisplayObject* parent = m_stage.Resolve(ParentOf(path)))
            m_stage.RemoveAt(*parent, ParentOf(path), depth);
        return {};
    }
    // Undoes the shift made in depthArg, so a script reads back the number it passed in.
    if (name == "getDepth") return SwfValue::Number(clip->depth - kSwfDynamicDepth);
    if (name == "getNextHighestDepth") {
        // Starting one below the script range makes the answer 0 for a clip without children and
        // keeps it from going negative. Script depths 0 and 4 give 5.
        std::int32_t top = kSwfDynamicDepth - 1;
        for (const auto& c : clip->children) top = std::max(top, c.depth);
        return SwfValue::Number(top + 1 - kSwfDynamicDepth);
    }
    // Moves a clip to a given depth or trades places with a sibling. If the depth is already
    // taken, its occupant gets the clip's old depth, so no two end up sharing one.
    if (name == "swapDepths") {
        if (m_stage.IsRoot(*clip)) return {};
        SwfDisplayObject* parent = m_stage.Resolve(ParentOf(path));
        if (!parent) return {};
        std::int32_t to;
        SwfValue t = arg(0);
        if (t.type == SwfValue::Type::Clip) {
            SwfDisplayObject* other = m_stage.Resolve(t.string);
            // Depths are per parent, so a clip under a different parent is refused.
            if (!other || ParentOf(t.string) != ParentOf(path)) return {};
            to = other->depth;
        } else if (!depthArg(0, to)) {
            return {};
        }
        std::int32_t from = clip->depth;
        // The occupant has to be looked up before the clip takes the new depth, or the search
        // could find the clip itself.
        if (SwfDisplayObject* other = FindAtDepth(parent->children, to)) other->depth = from;
        clip->depth = to;
        clip->dynamic = true;
        // Restores the list's depth order. Sorting moves the objects themselves, so clip may point
        // at a different sibling afterwards and must not be used again.
        std::stable_sort(
            parent->children.begin(), parent->children.end(),
            [](const SwfDisplayObject& a, const SwfDisplayObject& b) { return a.depth < b.depth; });
        return {};
    }
    if (name == "hitTest") {
        // Compares boxes in stage coordinates, so clips under different parents can be tested
        // against each other. With two or more arguments the first two are a point in pixels,
        // hence the factor of 20.
        SwfMatrix toStage = ToStage(path);
        SwfRect mine = ObjectBounds(*clip, m_stage.IsRoot(*clip) ? SwfMatrix{} : toStage, 0);
        if (args.size() >= 2)
            return SwfValue::Boolean(Inside(mine, Num(arg(0)) * 20, Num(arg(1)) * 20));
        SwfValue other = arg(0);
        SwfDisplayObject* o =
            other.type == SwfValue::Type::Clip ? m_stage.Resolve(other.string) : nullptr;
        if (!o) return SwfValue::Boolean(false);
        SwfRect theirs = ObjectBounds(*o, ToStage(other.string), 0);
        // Emptiness is checked first because the placeholder box has real numbers in it and could
        // pass the overlap test. Boxes that just touch count as hitting.
        bool overlap = mine.xMin <= mine.xMax && theirs.xMin <= theirs.xMax &&
                       mine.xMin <= theirs.xMax && theirs.xMin <= mine.xMax &&
                       mine.yMin <= theirs.yMax && theirs.yMin <= mine.yMax;
        return SwfValue::Boolean(overlap);
    }
    if (name == "getBounds") {
        // The identity matrix gives the box in the clip's own coordinates, unaffected by its
        // position or scale. An empty clip reports zeros instead of the placeholder values.
        SwfRect b = ObjectBounds(*clip, SwfMatrix{}, 0);
        SwfObjectPtr o = NewScriptObject();
        bool empty = b.xMin > b.xMax;
        o->properties["xMin"] = SwfValue::Number(empty ? 0 : b.xMin / 20.0);
        o->properties["xMax"] = SwfValue::Number(empty ? 0 : b.xMax / 20.0);
        o->properties["yMin"] = SwfValue::Number(empty ? 0 : b.yMin / 20.0);
        o->properties["yMax"] = SwfValue::Number(empty ? 0 : b.yMax / 20.0);
        return SwfValue::Object(o);
    }
    // Both names give the same number, so a script waiting for loaded to reach total can go on at
    // once.
    if (name == "getBytesLoaded" || name == "getBytesTotal") {
        // A local file is loaded whole.
        return SwfValue::Number(static_cast<double>(m_stage.Movie().timeline.frameCount) * 1024);
    }
    if (name == "localToGlobal" || name == "globalToLocal") {
        // Converts a point between the clip's and the stage's coordinates. The object passed in is
        // changed in place and the call itself returns undefined.
        SwfValue point = arg(0);
        if (point.type != SwfValue::Type::Object || !point.object) return {};
        SwfMatrix m = ToStage(path);
        double x = Num(GetMember(point, "x", path)) * 20, y = Num(GetMember(point, "y", path)) * 20;
        double ox, oy;
        if (name == "localToGlobal") {
            ox = m.xx * x + m.xy * y + m.x0;
            oy = m.yx * x + m.yy * y + m.y0;
        } else {
            double det = m.xx * m.yy - m.xy * m.yx;
            // A matrix without an inverse leaves the point as it was.
            if (std::fabs(det) < 1e-12) return {};
            double dx = x - m.x0, dy = y - m.y0;
            ox = (m.yy * dx - m.xy * dy) / det;
            oy = (-m.yx * dx + m.xx * dy) / det;
        }
        point.object->properties["x"] = SwfValue::Number(ox / 20);
        point.object->properties["y"] = SwfValue::Number(oy / 20);
        return {};
    }
    // These names are recognised but do nothing: the flag stays true and the script gets
    // undefined, as if the call had gone through.
    static const char* const kInert[] = {"startDrag",   "stopDrag",      "setMask",   "loadMovie",
                                         "unloadMovie", "loadVariables", "getURL",    "attachSound",
                                         "beginFill",   "endFill",       "lineStyle", "moveTo",
                                         "lineTo",      "curveTo",       "clear"};
    for (const char* inert : kInert)
        if (name == inert) return {};
    *found = false;
    return {};
}

// Runs a string method on decoded code points, so positions and lengths count characters and not
// bytes. The original string is not changed; results are encoded again.
SwfValue SwfInterpreter::StringMethod(const std::string& s, const std::string& name,
                                      std::vector<SwfValue>& args, bool* found) {
    *found = true;
    auto arg = [&](std::size_t i) { return i < args.size() ? args[i] : SwfValue{}; };
    // An argument that is missing or undefined takes the fallback, so an explicit undefined acts
    // like leaving it out.
    auto index = [&](std::size_t i, double fallback) {
        return i < args.size() && !args[i].IsUndefined() ? Num(args[i]) : fallback;
    };
    const std::u32string u = Decode(s);
    const double n = static_cast<double>(u.size());
    // Yields a valid position from 0 to the length. NaN is handled first because casting it is
    // undefined, and staying within the length matters because substr throws when its start lies
    // beyond the end.
    auto clampIndex = [&](double v) {
        if (std::isnan(v)) return std::size_t{0};
        return static_cast<std::size_t>(std::clamp(v, 0.0, n));
    };
    if (name == "toUpperCase" || name == "toLowerCase") {
        std::string out = s;
        for (char& c : out)
            c = static_cast<char>(name == "toUpperCase"
                                      ? std::toupper(static_cast<unsigned char>(c))
                                      : std::tolower(static_cast<unsigned char>(c)));
        return SwfValue::String(out);
    }
    if (name == "charAt") {
        double i = index(0, 0);
        // Written as a negated range so that NaN is rejected too.
        if (!(i >= 0 && i < n)) return SwfValue::String("");
        return SwfValue::String(Encode(u.substr(static_cast<std::size_t>(i), 1)));
    }
    if (name == "charCodeAt") {
        double i = index(0, 0);
        if (!(i >= 0 && i < n)) return SwfValue::Number(NAN);
        return SwfValue::Number(u[static_cast<std::size_t>(i)]);
    }
    if (name == "substr") {
        double start = index(0, 0);
        // A negative start counts from the end: "flash" with -3 and 2 starts at 5 - 3 = 2 and
        // gives "as". A negative count is clamped to 0 and gives an empty string.
        if (start < 0) start = std::max(0.0, n + start);
        double count = index(1, n);
        std::size_t b = clampIndex(start), c = clampIndex(count);
        return SwfValue::String(Encode(u.substr(b, c)));
    }
    if (name == "substring") {
        std::size_t a = clampIndex(index(0, 0)), b = clampIndex(index(1, n));
        // Ends in the wrong order are swapped, so (4, 1) equals (1, 4). Negative positions have
        // already become 0.
        if (a > b) std::swap(a, b);
        return SwfValue::String(Encode(u.substr(a, b - a)));
    }
    if (name == "slice") {
        double a = index(0, 0), b = index(1, n);
        // Unlike substring, negative ends count from the end and crossed ends give an empty
        // string. "flash" with -3 and -1 becomes 2 to 4, which is "as".
        if (a < 0) a += n;
        if (b < 0) b += n;
        std::size_t x = clampIndex(a), y = clampIndex(b);
        return SwfValue::String(x < y ? Encode(u.substr(x, y - x)) : std::string());
    }
    if (name == "indexOf" || name == "lastIndexOf") {
        std::u32string needle = Decode(Str(arg(0)));
        std::size_t at;
        if (name == "indexOf") {
            at = u.find(needle, clampIndex(index(1, 0)));
        } else {
            // The second argument is the last position where a match may begin; without it the
            // search starts from the end.
            at = u.rfind(needle, args.size() > 1 ? clampIndex(index(1, n)) : std::u32string::npos);
        }
        return SwfValue::Number(at == std::u32string::npos ? -1 : static_cast<double>(at));
    }
    if (name == "split") {
        std::vector<SwfValue> parts;
        if (arg(0).IsUndefined()) {
            parts.push_back(SwfValue::String(s));
        } else {
            std::u32string sep = Decode(Str(arg(0)));
            // An empty separator splits into single characters. It needs its own branch, since
            // find would match the empty string without moving on and the loop below would add
            // empty parts up to the limit.
            if (sep.empty()) {
                for (std::size_t i = 0; i < u.size() && parts.size() < kSwfMaxArrayLength; ++i)
                    parts.push_back(SwfValue::String(Encode(u.substr(i, 1))));
            } else {
                std::size_t from = 0;
                while (parts.size() < kSwfMaxArrayLength) {
                    std::size_t at = u.find(sep, from);
                    // When nothing more is found, at - from is larger than what remains and substr
                    // stops at the end, so the tail is the last part. "a,,b" gives "a", "" and
                    // "b", and a trailing separator adds an empty part.
                    parts.push_back(SwfValue::String(Encode(u.substr(from, at - from))));
                    if (at == std::u32string::npos) break;
                    from = at + sep.size();
                }
            }
        }
        return NewArray(std::move(parts));
    }
    if (name == "concat") {
        std::string out = s;
        for (const auto& a : args) out += Str(a);
        // The limit counts bytes and is applied once, after everything has been joined.
        if (out.size() > kSwfMaxScriptString) out.resize(kSwfMaxScriptString);
        return SwfValue::String(out);
    }
    if (name == "toString" || name == "valueOf") return SwfValue::String(s);
    *found = false;
    return {};
}

// Works on a copy of the elements, which are properties named "0", "1" and so on beside "length".
// Methods that change the array write the copy back through store; the others leave the array
// alone. Gaps read as undefined.
SwfValue SwfInterpreter::ArrayMethod(const SwfObjectPtr& array, const std::string& name,
                                     std::vector<SwfValue>& args, bool* found) {
    *found = true;
    std::size_t length = ArrayLength(array);
    std::vector<SwfValue> items(length);
    for (std::size_t i = 0; i < length; ++i)
        if (SwfValue* v = array->Find(std::to_string(i))) items[i] = *v;
    // length is still the old length here, so elements past the new end are erased first;
    // otherwise they would stay readable. After a shift on five elements, "4" is erased, "0" to
    // "3" are rewritten and length becomes 4. Elements beyond the size limit are dropped.
    auto store = [&](const std::vector<SwfValue>& values) {
        for (std::size_t i = values.size(); i < length; ++i)
            array->properties.erase(std::to_string(i));
        for (std::size_t i = 0; i < values.size() && i < kSwfMaxArrayLength; ++i)
            array->properties[std::to_string(i)] = values[i];
        array->properties["length"] =
            SwfValue::Number(static_cast<double>(std::min(values.size(), kSwfMaxArrayLength)));
    };
    auto arg = [&](std::size_t i) { return i < args.size() ? args[i] : SwfValue{}; };
    // Several arguments keep their order, also at the front: unshift(1, 2) on [3] gives [1, 2, 3].
    // The result is the new length after the limit.
    if (name == "push" || name == "unshift") {
        if (name == "push")
            items.insert(items.end(), args.begin(), args.end());
        else
            items.insert(items.begin(), args.begin(), args.end());
        store(items);
        return SwfValue::Number(static_cast<double>(std::min(items.size(), kSwfMaxArrayLength)));
    }
    if (name == "pop" || name == "shift") {
        // An empty array returns undefined and is not written to.
        if (items.empty()) return {};
        SwfValue out = name == "pop" ? items.back() : items.front();
        if (name == "pop")
            items.pop_back();
        else
            items.erase(items.begin());
        store(items);
        return out;
    }
    if (name == "join" || name == "toString") {
        std::string sep = name == "join" && !arg(0).IsUndefined() ? Str(arg(0)) : ",";
        std::string out;
        // The size is checked before each element, so the result can pass the limit by one
        // separator and one element.
        for (std::size_t i = 0; i < items.size() && out.size() < kSwfMaxScriptString; ++i) {
            if (i) out += sep;
            out += Str(items[i]);
        }
        return SwfValue::String(out);
    }
    if (name == "reverse") {
        std::reverse(items.begin(), items.end());
        store(items);
        return SwfValue::Object(array);
    }
    if (name == "slice" || name == "splice") {
        double n = static_cast<double>(items.size());
        // Negative positions count from the end, and NaN becomes 0 before the clamp. On five
        // elements, splice(-2, 1) starts at 3 and removes that one element.
        double a = arg(0).IsUndefined() ? 0 : Num(arg(0));
        if (a < 0) a += n;
        a = std::clamp(std::isnan(a) ? 0 : a, 0.0, n);
        if (name == "slice") {
            double b = arg(1).IsUndefined() ? n : Num(arg(1));
            if (b < 0) b += n;
            b = std::clamp(std::isnan(b) ? 0 : b, 0.0, n);
            std::vector<SwfValue> out;
            for (std::size_t i = static_cast<std::size_t>(a); i < static_cast<std::size_t>(b); ++i)
                out.push_back(items[i]);
            return NewArray(std::move(out));
        }
        double count = arg(1).IsUndefined() ? n - a : Num(arg(1));
        // Without a count, everything from the start position goes. Capping it at n - a keeps the
        // iterator range below within the vector.
        count = std::clamp(std::isnan(count) ? 0 : count, 0.0, n - a);
        auto first = items.begin() + static_cast<std::ptrdiff_t>(a);
        // The removed elements are copied before the erase. The insert position is then worked out
        // afresh because erasing invalidates first.
        std::vector<SwfValue> removed(first, first + static_cast<std::ptrdiff_t>(count));
        items.erase(first, first + static_cast<std::ptrdiff_t>(count));
        if (args.size() > 2)
            items.insert(items.begin() + static_cast<std::ptrdiff_t>(a), args.begin() + 2,
                         args.end());
        store(items);
        return NewArray(std::move(removed));
    }
    if (name == "concat") {
        for (const auto& a : args) {
            // Arrays are unpacked one level deep, so an array inside an argument stays a single
            // element. The size limit applies to the combined result.
            if (a.type == SwfValue::Type::Object && a.object && a.object->isArray) {
                std::size_t n = ArrayLength(a.object);
                for (std::size_t i = 0; i < n && items.size() < kSwfMaxArrayLength; ++i) {
                    SwfValue* v = a.object->Find(std::to_string(i));
                    items.push_back(v ? *v : SwfValue{});
                }
            } else if (items.size() < kSwfMaxArrayLength) {
                items.push_back(a);
            }
        }
        return NewArray(std::move(items));
    }
    if (name == "sort") {
        SwfValue compare = arg(0);
        // Bit 16 is the numeric sort option. Without it elements compare as text, which puts 10
        // before 9.
        bool numeric = compare.type == SwfValue::Type::Number && (SwfToInt32(compare.number) & 16);
        if (compare.type == SwfValue::Type::Object && compare.object && compare.object->function) {
            // A script comparator: insertion sort, so each comparison is one bounded call.
            for (std::size_t i = 1; i < items.size(); ++i)
                for (std::size_t j = i; j > 0; --j) {
                    // A positive answer moves the element one place forward; zero, negative or NaN
                    // stops it, so equal elements keep their order. A comparator that contradicts
                    // itself still ends in some order, while the standard sorts require a
                    // consistent one.
                    double c = Num(Call(compare, SwfValue{}, {items[j - 1], items[j]}, "_level0"));
                    if (!(c > 0)) break;
                    std::swap(items[j - 1], items[j]);
                }
        } else {
            std::stable_sort(items.begin(), items.end(), [&](const SwfValue& a, const SwfValue& b) {
                return numeric ? Num(a) < Num(b) : Str(a) < Str(b);
            });
        }
        // Writing back happens after the last comparison, so changes a comparator makes to these
        // elements of the array are overwritten.
        store(items);
        return SwfValue::Object(array);
    }
    *found = false;
    return {};
}
