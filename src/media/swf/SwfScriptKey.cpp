// The Key object of scripts: which keys are held, the last key pressed or released, the key
// constants, and listeners whose onKeyDown and onKeyUp the stage runs.

#include <algorithm>
#include <cmath>

#include "media/swf/SwfInterpreter.h"

namespace {

// The order matters: a name's index plus kKeyNatives is its native number, which KeyMethod turns
// back into the name. A name added here needs its own branch there, or it ends up handled as
// removeListener.
const char* const kKeyMethods[] = {"isDown",    "getCode",     "getAscii",
                                   "isToggled", "addListener", "removeListener"};
constexpr std::size_t kKeyMethodCount = sizeof kKeyMethods / sizeof kKeyMethods[0];
constexpr std::size_t kMaxKeyListeners = 256;

// Clips match by their string, anything else by object identity, so two objects with equal
// properties are still different listeners.
bool SameListener(const SwfValue& a, const SwfValue& b) {
    if (a.type != b.type) return false;
    return a.type == SwfValue::Type::Clip ? a.string == b.string : a.object == b.object;
}

}  // namespace

// Built on the first call and kept in m_builtins; `key` is a reference to that slot, so assigning
// it fills the cache.
SwfObjectPtr SwfInterpreter::KeyObject() {
    SwfObjectPtr& key = m_builtins["Key"];
    if (key) return key;
    key = NewScriptObject("Key");
    for (const SwfKeyName& name : kSwfKeyNames)
        key->properties[name.name] = SwfValue::Number(name.code);
    for (std::size_t i = 0; i < kKeyMethodCount; ++i) {
        SwfObjectPtr method = NewScriptObject("Function");
        method->function = std::make_unique<SwfFunction>();
        // isToggled, at index 3, gets kKeyNatives + 3.
        method->function->native = static_cast<std::uint16_t>(kKeyNatives + i);
        key->properties[kKeyMethods[i]] = SwfValue::Object(method);
    }
    return key;
}

SwfValue SwfInterpreter::KeyMethod(std::uint16_t native, std::vector<SwfValue>& args) {
    if (native < kKeyNatives || native >= kKeyNatives + kKeyMethodCount) return {};
    const std::string method = kKeyMethods[native - kKeyNatives];
    SwfStageState& state = m_stage.State();
    const SwfValue arg = args.empty() ? SwfValue{} : args[0];
    if (method == "isDown") {
        const double code = Num(arg);
        // Written as a negation so that NaN fails too. The range keeps the cast below defined:
        // 65.9 becomes 65, while 0.5 and 256 answer false.
        if (!(code >= 1 && code < 256)) return SwfValue::Boolean(false);
        const auto held = static_cast<std::uint8_t>(code);
        m_stage.NoteKeyAsked(held);
        return SwfValue::Boolean(state.heldKeys.test(held));
    }
    if (method == "getCode") return SwfValue::Number(state.lastKey);
    if (method == "getAscii") return SwfValue::Number(state.lastAscii);
    if (method == "isToggled") return SwfValue::Boolean(false);
    // Everything from here on needs a listener; an Object value with a null pointer doesn't count
    // as one.
    const bool listener =
        arg.type == SwfValue::Type::Clip || (arg.type == SwfValue::Type::Object && arg.object);
    if (!listener) return SwfValue::Boolean(false);
    auto& listeners = state.keyListeners;
    auto it = std::find_if(listeners.begin(), listeners.end(),
                           [&](const SwfValue& l) { return SameListener(l, arg); });
    if (method == "addListener") {
        // Adding a listener twice keeps one entry and still answers true, so removeListener has
        // only one to erase.
        if (it == listeners.end() && listeners.size() < kMaxKeyListeners) listeners.push_back(arg);
        return SwfValue::Boolean(true);
    }
    // removeListener
    if (it == listeners.end()) return SwfValue::Boolean(false);
    listeners.erase(it);
    return SwfValue::Boolean(true);
}
