#pragma once
// Values of the movie's scripts: undefined, null, boolean, number, string, object (plain, array
// or function) and movie clip reference. A clip reference is the clip's target path, resolved
// when used, so values never point into the display list and a removed clip just stops resolving.
// Objects are shared between values; a state copy clones them (CloneObjects) so snapshots stay
// independent. Cycles among objects are freed by SwfScriptCycles. GUI thread only.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "media/swf/SwfActions.h"

struct SwfScriptObject;
using SwfObjectPtr = std::shared_ptr<SwfScriptObject>;

struct SwfValue {
    enum class Type : std::uint8_t { Undefined, Null, Boolean, Number, String, Object, Clip };
    Type type = Type::Undefined;
    bool boolean = false;
    double number = 0;
    std::string string;  // String: the text; Clip: the target path ("_level0.a.b")
    SwfObjectPtr object;

    static SwfValue Number(double v);
    static SwfValue Boolean(bool v);
    static SwfValue String(std::string v);
    static SwfValue Object(SwfObjectPtr o);
    static SwfValue Clip(std::string target);
    static SwfValue Null();

    bool IsUndefined() const { return type == Type::Undefined; }
    bool IsNullish() const { return type == Type::Undefined || type == Type::Null; }
};

// A script function: a slice of action bytes with its parameters, or a native one.
struct SwfFunction {
    SwfActionCode code;
    std::size_t begin = 0, end = 0;
    std::vector<std::string> params;
    std::vector<std::uint8_t> paramRegisters;  // DefineFunction2: register per parameter, 0 none
    std::uint8_t registerCount = 0;            // DefineFunction2; 0: DefineFunction
    std::uint16_t flags = 0;                   // DefineFunction2 preload/suppress flags
    std::string scopeTarget;                   // clip the function was defined in
    std::vector<SwfObjectPtr> scope;           // enclosing activations, innermost last
    std::shared_ptr<const std::vector<std::string>> pool;  // constant pool where defined
    std::uint16_t native = 0;                              // non-zero: a built-in, `code` unused
};

struct SwfScriptObject {
    // Properties in insertion order; lookups are linear in small maps, hashed through the index.
    std::map<std::string, SwfValue> properties;
    SwfObjectPtr prototype;
    std::unique_ptr<SwfFunction> function;
    bool isArray = false;
    std::string className;                  // "Object", "Array", "Function", "String", ...
    SwfValue primitive;                     // wrapped value of String/Number/Boolean objects
    std::size_t collectionSlot = SIZE_MAX;  // where the last cycle collection listed it

    SwfValue* Find(const std::string& name);
};

SwfObjectPtr NewScriptObject(const std::string& className = "Object");

// Deep copy of every object reachable from the values given to Clone, keeping shared references
// shared and cycles intact.
class SwfObjectCloner {
  public:
    SwfObjectPtr Clone(const SwfObjectPtr& o);
    SwfValue Clone(const SwfValue& v);

  private:
    std::map<const SwfScriptObject*, SwfObjectPtr> m_done;
};

// Conversions as SWF 5+ scripts see them; `version` is the movie's SWF version (strings from
// version 7 on are compared case-sensitively and undefined becomes "undefined" as a string).
double SwfToNumber(const SwfValue& v, int version);
std::string SwfToString(const SwfValue& v, int version);
bool SwfToBoolean(const SwfValue& v, int version);
std::string SwfNumberToString(double v);
// Integer conversion used by bit operations: ToNumber then modulo 2^32.
std::int32_t SwfToInt32(double v);
