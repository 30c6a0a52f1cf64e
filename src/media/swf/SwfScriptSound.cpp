// Scripts' Sound objects. A Sound object speaks for a clip (its target; none: the whole movie):
// it plays sounds exported by linkage name as that clip's, stops them, and sets the volume, pan
// and speaker mix (setTransform) the mixer gives the clip's sounds. Its sounds go to the player
// through the stage's sound events like a frame's; how far one has played comes back through the
// stage. Nothing is ever loaded from outside the movie (loadSound does nothing).

#include <algorithm>
#include <cmath>

#include "media/swf/SwfInterpreter.h"

namespace {

constexpr std::size_t kPruneSoundObjectsAt = 256;  // handles kept before gone objects are dropped
constexpr double kInfoRate = 44100;                // sound info points count samples at this rate

// A Sound object's own state, kept in an object of its own on its prototype chain so that
// enumerating the Sound object shows none of it.
SwfObjectPtr StateOf(const SwfObjectPtr& sound) {
    return sound && sound->prototype && sound->prototype->className == "SoundState"
               ? sound->prototype
               : nullptr;
}

}  // namespace

SwfValue SwfInterpreter::NewSound(const std::vector<SwfValue>& args, const std::string& base) {
    // A target that names no clip (yet) still speaks for that clip alone, never the movie.
    std::string target;
    if (!args.empty() && args[0].type == SwfValue::Type::Clip)
        target = args[0].string;
    else if (!args.empty() && args[0].type == SwfValue::Type::String)
        target = ResolveTarget(args[0].string, base);
    if (target.empty() && !args.empty() && !args[0].IsNullish()) target = Str(args[0]);
    SwfObjectPtr state = NewScriptObject("SoundState");
    state->properties["__target"] = SwfValue::String(target);
    state->properties["__handle"] = SwfValue::Number(m_nextSound++);
    state->properties["__sound"] = SwfValue::Number(0);
    SwfObjectPtr sound = NewScriptObject("Sound");
    sound->prototype = state;
    return SwfValue::Object(sound);
}

SwfValue SwfInterpreter::SoundMethod(const SwfObjectPtr& sound, const std::string& name,
                                     std::vector<SwfValue>& args, bool* found) {
    *found = false;
    SwfObjectPtr state = StateOf(sound);
    if (!state) return {};
    *found = true;
    const std::string target = Str(state->properties["__target"]);
    const auto handle = static_cast<std::uint32_t>(Num(state->properties["__handle"]));
    auto number = [&](std::size_t i, double otherwise) {
        const double v = i < args.size() ? Num(args[i]) : NAN;
        return std::isfinite(v) ? v : otherwise;
    };
    // The DefineSound a linkage name exports; 0 when none.
    auto linked = [&](const SwfValue& v) -> std::uint16_t {
        const SwfMovie& movie = m_stage.Movie();
        auto it = movie.exports.find(Str(v));
        return it != movie.exports.end() && movie.sounds.count(it->second) ? it->second : 0;
    };
    auto& transforms = m_stage.State().soundTransforms;
    auto set = transforms.find(target);
    const SwfSoundTransform transform = set == transforms.end() ? SwfSoundTransform{} : set->second;
    if (name == "attachSound") {
        state->properties["__sound"] = SwfValue::Number(args.empty() ? 0 : linked(args[0]));
    } else if (name == "start") {
        const auto id = static_cast<std::uint16_t>(Num(state->properties["__sound"]));
        if (!id) return {};
        auto info = std::make_shared<SwfSoundInfo>();
        const double offset = std::clamp(number(0, 0) * kInfoRate, 0.0, double(UINT32_MAX));
        info->hasInPoint = offset > 0;
        info->inPoint = static_cast<std::uint32_t>(offset);
        info->loops = static_cast<std::uint16_t>(std::clamp(number(1, 1), 1.0, 65535.0));
        SwfSoundEvent event;
        event.soundId = id;
        event.info = info.get();
        event.ownInfo = std::move(info);
        event.target = target;
        event.script = handle;
        m_stage.QueueSound(event);
        if (m_soundObjects.size() >= kPruneSoundObjectsAt)
            for (auto it = m_soundObjects.begin(); it != m_soundObjects.end();)
                it = it->second.expired() ? m_soundObjects.erase(it) : std::next(it);
        m_soundObjects[handle] = sound;
    } else if (name == "stop") {
        SwfSoundEvent event;
        event.stopAll = true;
        event.target = target;
        if (!args.empty() && !(event.soundId = linked(args[0]))) return {};
        m_stage.QueueSound(event);
    } else if (name == "setVolume") {
        transforms[target].volume = number(0, transform.volume);
    } else if (name == "getVolume") {
        return SwfValue::Number(transform.volume);
    } else if (name == "setPan") {
        transforms[target].SetPan(number(0, transform.Pan()));
    } else if (name == "getPan") {
        return SwfValue::Number(transform.Pan());
    } else if (name == "setTransform") {
        // Shares the object leaves out stay as they were.
        if (args.empty() || args[0].type != SwfValue::Type::Object || !args[0].object) return {};
        SwfSoundTransform& t = transforms[target];
        t = transform;
        for (auto [field, share] :
             {std::pair{"ll", &t.ll}, {"lr", &t.lr}, {"rl", &t.rl}, {"rr", &t.rr}}) {
            SwfValue v = GetMember(args[0], field, target.empty() ? "_level0" : target);
            const double n = v.IsNullish() ? NAN : Num(v);
            if (std::isfinite(n)) *share = n;
        }
    } else if (name == "getTransform") {
        SwfObjectPtr o = NewScriptObject();
        o->properties["ll"] = SwfValue::Number(transform.ll);
        o->properties["lr"] = SwfValue::Number(transform.lr);
        o->properties["rl"] = SwfValue::Number(transform.rl);
        o->properties["rr"] = SwfValue::Number(transform.rr);
        return SwfValue::Object(o);
    } else if (name != "loadSound") {  // nothing comes from outside the movie
        *found = false;
    }
    return {};
}

SwfValue SwfInterpreter::SoundProperty(const SwfObjectPtr& sound, const std::string& name,
                                       bool* found) {
    *found = false;
    SwfObjectPtr state = StateOf(sound);
    if (!state || (name != "position" && name != "duration")) return {};
    *found = true;
    if (name == "position") {
        double seconds = 0;
        const auto handle = static_cast<std::uint32_t>(Num(state->properties["__handle"]));
        if (!m_stage.SoundPosition(handle, seconds)) seconds = 0;
        return SwfValue::Number(std::round(seconds * 1000));
    }
    const auto id = static_cast<std::uint16_t>(Num(state->properties["__sound"]));
    auto it = m_stage.Movie().sounds.find(id);
    if (it == m_stage.Movie().sounds.end() || it->second.coding.rate <= 0) return {};
    return SwfValue::Number(std::round(double(it->second.samples) * 1000 / it->second.coding.rate));
}

void SwfInterpreter::SoundCompleted(std::uint32_t handle) {
    auto it = m_soundObjects.find(handle);
    if (it == m_soundObjects.end()) return;
    SwfObjectPtr sound = it->second.lock();
    if (!sound) {
        m_soundObjects.erase(it);
        return;
    }
    SwfObjectPtr state = StateOf(sound);
    std::string target = state ? Str(state->properties["__target"]) : std::string();
    if (target.empty() || !m_stage.Resolve(target)) target = "_level0";
    SwfValue handler = GetMember(SwfValue::Object(sound), "onSoundComplete", target);
    Call(handler, SwfValue::Object(sound), {}, target);
}
