/*
 * Makes script values, copies object graphs, and converts values to numbers, text, truth values
 * and 32-bit integers. The conversions switch on the value's type and use the movie version where
 * the rules changed; they read stored data only and run no script code. They lean on each other:
 * text of a number goes through SwfNumberToString, truth of old-version text through SwfToNumber,
 * and wrapper objects through the conversion of their primitive. Objects made here, new or cloned,
 * are reported to the cycle code as soon as they exist.
 */
#include "media/swf/SwfScriptValue.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "media/swf/SwfScriptCycles.h"

SwfValue SwfValue::Number(double v) {
    SwfValue out;
    out.type = Type::Number;
    out.number = v;
    return out;
}

SwfValue SwfValue::Boolean(bool v) {
    SwfValue out;
    out.type = Type::Boolean;
    out.boolean = v;
    return out;
}

SwfValue SwfValue::String(std::string v) {
    SwfValue out;
    out.type = Type::String;
    out.string = std::move(v);
    return out;
}

SwfValue SwfValue::Object(SwfObjectPtr o) {
    // A null pointer turns into the Null value, so a value made here with type Object does hold an
    // object.
    if (!o) return Null();
    SwfValue out;
    out.type = Type::Object;
    out.object = std::move(o);
    return out;
}

SwfValue SwfValue::Clip(std::string target) {
    SwfValue out;
    out.type = Type::Clip;
    out.string = std::move(target);
    return out;
}

SwfValue SwfValue::Null() {
    SwfValue out;
    out.type = Type::Null;
    return out;
}

SwfValue* SwfScriptObject::Find(const std::string& name) {
    // The pointer leads into the map itself, so a caller can change the property through it, but
    // must not use it after that property is erased.
    auto it = properties.find(name);
    return it == properties.end() ? nullptr : &it->second;
}

SwfObjectPtr NewScriptObject(const std::string& className) {
    auto o = std::make_shared<SwfScriptObject>();
    // Reference counts alone cannot free objects that refer to each other in a ring, so the cycle
    // code has to hear of the object.
    NoteScriptObject(o);
    o->className = className;
    return o;
}

SwfObjectPtr SwfObjectCloner::Clone(const SwfObjectPtr& o) {
    if (!o) return nullptr;
    // The map outlives a single call: values cloned with one cloner that share an object also
    // share its copy. It is keyed by address, so the source objects must stay alive while the
    // cloner is in use.
    auto found = m_done.find(o.get());
    if (found != m_done.end()) return found->second;
    auto copy = std::make_shared<SwfScriptObject>();
    NoteScriptObject(copy);
    // Recorded before any member is followed. An object with a property that refers back to it
    // then finds this copy above instead of recursing without end.
    m_done.emplace(o.get(), copy);
    copy->isArray = o->isArray;
    copy->className = o->className;
    copy->primitive = o->primitive;
    if (o->function) {
        copy->function = std::make_unique<SwfFunction>(*o->function);
        // The copied function still lists the original activations; unless they are swapped for
        // clones, calls in the copy would change variables of the original state.
        for (auto& scope : copy->function->scope) scope = Clone(scope);
    }
    copy->prototype = Clone(o->prototype);
    for (const auto& [name, value] : o->properties) copy->properties[name] = Clone(value);
    return copy;
}

SwfValue SwfObjectCloner::Clone(const SwfValue& v) {
    if (v.type != SwfValue::Type::Object) return v;
    SwfValue out = v;
    out.object = Clone(v.object);
    return out;
}

std::string SwfNumberToString(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    // Also catches negative zero, which the format below would print as "-0".
    if (v == 0) return "0";
    // Whole numbers under 1e15 print all their digits. The rest get 15 significant digits, so 0.1
    // + 0.2 gives "0.3" and 1e15 itself gives "1e+15".
    if (std::fabs(v) < 1e15 && v == std::floor(v)) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", v);
        return buf;
    }
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

double SwfToNumber(const SwfValue& v, int version) {
    switch (v.type) {
        case SwfValue::Type::Undefined:
            return version >= 7 ? NAN : 0;
        case SwfValue::Type::Null:
            return version >= 7 ? 0 : 0;
        case SwfValue::Type::Boolean:
            return v.boolean ? 1 : 0;
        case SwfValue::Type::Number:
            return v.number;
        case SwfValue::Type::String: {
            const std::string& s = v.string;
            std::size_t b = s.find_first_not_of(" \t\r\n");
            // Blank text counts as 0 up to version 4 and as NaN from version 5, the same as text
            // that is no number.
            if (b == std::string::npos) return version >= 5 ? NAN : 0;
            const char* start = s.c_str() + b;
            char* end = nullptr;
            double d;
            if ((start[0] == '0' && (start[1] == 'x' || start[1] == 'X')))
                d = static_cast<double>(std::strtoll(start + 2, &end, 16));
            else
                d = std::strtod(start, &end);
            if (end == start) return version >= 5 ? NAN : 0;
            while (*end == ' ' || *end == '\t' || *end == '\r' || *end == '\n') ++end;
            // Only blanks may follow the number: "12 " gives 12, while "12px" stops at the p and
            // gives NaN, or 0 before version 5.
            if (*end != '\0') return version >= 5 ? NAN : 0;
            return d;
        }
        case SwfValue::Type::Object:
            // A wrapper converts as the value it wraps; other objects, arrays and functions have
            // no number.
            if (v.object && v.object->primitive.type != SwfValue::Type::Undefined)
                return SwfToNumber(v.object->primitive, version);
            return NAN;
        case SwfValue::Type::Clip:
            return NAN;
    }
    return NAN;
}

std::string SwfToString(const SwfValue& v, int version) {
    switch (v.type) {
        case SwfValue::Type::Undefined:
            return version >= 7 ? "undefined" : "";
        case SwfValue::Type::Null:
            return "null";
        case SwfValue::Type::Boolean:
            return v.boolean ? "true" : "false";
        case SwfValue::Type::Number:
            return SwfNumberToString(v.number);
        case SwfValue::Type::String:
            return v.string;
        case SwfValue::Type::Object: {
            if (!v.object) return "null";
            if (v.object->primitive.type != SwfValue::Type::Undefined)
                return SwfToString(v.object->primitive, version);
            if (v.object->isArray) {
                std::string out;
                const SwfValue* len = v.object->Find("length");
                std::size_t n = len ? static_cast<std::size_t>(SwfToNumber(*len, version)) : 0;
                // The length is a script's to set, so output size ends the loop too: after the
                // first, each step adds at least a comma, even where no element exists.
                for (std::size_t i = 0; i < n && out.size() < (1u << 20); ++i) {
                    if (i) out += ',';
                    // A missing element leaves its place empty: length 3 with only 0 and 2 set
                    // gives "a,,c". From version 7 elements convert by version 6 rules, so an
                    // undefined one prints as nothing too.
                    if (const SwfValue* e = v.object->Find(std::to_string(i)))
                        out += SwfToString(*e, version >= 7 ? 6 : version);
                }
                return out;
            }
            if (v.object->function) return "[type Function]";
            return "[object Object]";
        }
        case SwfValue::Type::Clip:
            return v.string;
    }
    return "";
}

bool SwfToBoolean(const SwfValue& v, int version) {
    switch (v.type) {
        case SwfValue::Type::Undefined:
        case SwfValue::Type::Null:
            return false;
        case SwfValue::Type::Boolean:
            return v.boolean;
        case SwfValue::Type::Number:
            return v.number != 0 && !std::isnan(v.number);
        case SwfValue::Type::String:
            if (version >= 7) return !v.string.empty();
            {
                // Before version 7 text is true only if it reads as a non-zero number: "1" is
                // true, but "true" is false.
                double d = SwfToNumber(v, version);
                return d != 0 && !std::isnan(d);
            }
        case SwfValue::Type::Object:
        // Objects are true whatever they wrap, even a Boolean object holding false.
        case SwfValue::Type::Clip:
            return true;
    }
    return false;
}

std::int32_t SwfToInt32(double v) {
    if (!std::isfinite(v)) return 0;
    // The remainder keeps the sign of its input, so negatives are moved up into the unsigned range
    // before the casts. For example, -1 becomes 4294967295 and ends as -1 again, and 4294967297
    // becomes 1.
    double m = std::fmod(std::trunc(v), 4294967296.0);
    if (m < 0) m += 4294967296.0;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(m));
}
