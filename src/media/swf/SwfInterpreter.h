#pragma once
// The movie's scripts (the action bytecode of SWF 4 to 8): a stack machine with the format's
// values, constant pool, registers, jumps, variables with target paths ("/clip:var",
// "_root.clip.var", "_parent", "this"), functions (DefineFunction 1/2) with closures, objects and
// arrays, `with`, the movie-clip methods and properties, and a small library (Math, String and
// Array methods, parseInt/parseFloat, getTimer from the movie's clock, a seeded random).
//
// Nothing reaches outside the movie: getURL, loadMovie, loadVariables, FSCommand, XML, LoadVars,
// sockets and shared objects do nothing. trace() writes to stderr only when TELVO_SWF_TRACE is
// set (or to the sink a test installs). Every action costs one unit of the tick's budget and
// calls nest at most kSwfMaxCallDepth deep, so a runaway script ends and the movie goes on.
// GUI thread only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "media/swf/SwfScriptValue.h"
#include "media/swf/SwfStage.h"

class SwfInterpreter final : public SwfScriptRunner {
  public:
    explicit SwfInterpreter(SwfStage& stage);

    void Run(const SwfScriptJob& job, std::size_t& budget) override;
    std::string BoundText(const std::string& target, const std::string& variable,
                          const std::string& initial) override;

    // Where trace() output goes instead of stderr (tests).
    void SetTraceSink(std::function<void(const std::string&)> sink) { m_traceSink = sink; }

    // Reads a variable as a script in `target` would ("_level0.a:b" style paths work too).
    SwfValue GetVariable(const std::string& target, const std::string& name);

    struct Context;  // one running piece of code (SwfInterpreter.cpp)

  private:
    struct Abort {};  // budget spent or call depth exceeded: the tick's scripts end

    SwfValue Execute(const SwfActionCode& code, std::size_t begin, std::size_t end, Context& ctx);
    SwfValue Call(const SwfValue& function, const SwfValue& self, std::vector<SwfValue> args,
                  const std::string& target);
    SwfValue CallNative(std::uint16_t id, const SwfValue& self, std::vector<SwfValue>& args,
                        const std::string& target);
    void Step();  // charges one action to the budget

    // Variables and members.
    SwfValue LookUp(Context& ctx, const std::string& name);
    void Assign(Context& ctx, const std::string& name, const SwfValue& value);
    bool SplitPath(const std::string& name, std::string& target, std::string& var) const;
    SwfValue GetMember(const SwfValue& object, const std::string& name, const std::string& target);
    void SetMember(const SwfValue& object, const std::string& name, const SwfValue& value);
    SwfObjectPtr ClipVars(SwfDisplayObject& clip);

    // Targets: absolute clip paths from whatever a script wrote, relative to `base`.
    std::string ResolveTarget(const std::string& text, const std::string& base);
    std::string ParentOf(const std::string& path) const;
    std::string SlashPath(const std::string& path) const;

    // Clip properties (SwfScriptLibrary.cpp).
    SwfValue GetClipProperty(const std::string& path, const std::string& name, bool* found);
    bool SetClipProperty(const std::string& path, const std::string& name, const SwfValue& v);
    SwfValue ClipMethod(const std::string& path, const std::string& name,
                        std::vector<SwfValue>& args, bool* found);
    void GotoFrameValue(const std::string& path, const SwfValue& frame, bool play);
    SwfValue StringMethod(const std::string& s, const std::string& name,
                          std::vector<SwfValue>& args, bool* found);
    SwfValue ArrayMethod(const SwfObjectPtr& array, const std::string& name,
                         std::vector<SwfValue>& args, bool* found);
    SwfValue GlobalObject(const std::string& name, bool* found);
    // Sound objects (SwfScriptSound.cpp): `new Sound(target)`, their methods and the
    // position and duration properties; a completed sound's onSoundComplete.
    SwfValue NewSound(const std::vector<SwfValue>& args, const std::string& base);
    SwfValue SoundMethod(const SwfObjectPtr& sound, const std::string& name,
                         std::vector<SwfValue>& args, bool* found);
    SwfValue SoundProperty(const SwfObjectPtr& sound, const std::string& name, bool* found);
    void SoundCompleted(std::uint32_t handle);
    // The Key object (SwfScriptKey.cpp); its methods are natives from kKeyNatives on.
    static constexpr std::uint16_t kKeyNatives = 0x100;
    SwfObjectPtr KeyObject();
    SwfValue KeyMethod(std::uint16_t native, std::vector<SwfValue>& args);
    double Random();
    SwfValue NativeFunction(const std::string& name);
    SwfRect ObjectBounds(const SwfDisplayObject& object, const SwfMatrix& toParent, int nesting);
    SwfMatrix ToStage(const std::string& path);
    void Trace(const std::string& text);

    // Helpers for values.
    SwfValue NewArray(std::vector<SwfValue> items);
    std::size_t ArrayLength(const SwfObjectPtr& array);
    int Version() const { return m_stage.Movie().version; }
    std::string Str(const SwfValue& v) const { return SwfToString(v, Version()); }
    double Num(const SwfValue& v) const { return SwfToNumber(v, Version()); }

    SwfStage& m_stage;
    std::size_t* m_budget = nullptr;
    int m_depth = 0;
    std::function<void(const std::string&)> m_traceSink;
    bool m_traceToStderr = false;
    std::map<std::string, SwfObjectPtr> m_builtins;  // Math, String, Key, ...: never change
    // Sound objects by handle, for their onSoundComplete; the last one each handle started.
    std::map<std::uint32_t, std::weak_ptr<SwfScriptObject>> m_soundObjects;
    std::uint32_t m_nextSound = 1;
};
