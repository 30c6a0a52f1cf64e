#pragma once
// The running movie: the main timeline and every placed clip, moved on by ticks at the movie's
// frame rate. A tick advances every playing timeline by one frame (the main timeline first,
// then each clip inside its parent; clips loop by themselves), applies the frames' place and
// remove commands, then runs the clip events and frame scripts that became due. The whole state
// is one value (SwfStageState), so it can be saved and restored.
//
// Going to a main-timeline frame gives the picture playing to it gives: the stage keeps the
// history of the main frame per tick since its last start or interaction, with full-state
// snapshots along it (bounded in number and objects), and replays ticks from the nearest one.
// A frame playing never reaches (the movie stops before it) is reached by a timeline jump.
// Nothing here reads a clock: whoever owns the stage decides when a tick happens (the player's
// wall clock today, a sound clock later). GUI thread only.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "media/swf/SwfDisplayList.h"
#include "media/swf/SwfKeys.h"
#include "media/swf/SwfMovie.h"
#include "media/swf/SwfScriptCycles.h"

struct SwfStageState {
    SwfDisplayObject root;  // the main timeline: its frame, playing flag, variables and list
    std::uint64_t tick = 0;
    std::uint64_t random = 0x9E3779B97F4A7C15ull;  // script random generator state
    SwfObjectPtr globals;                          // _global; null until a script uses it
    std::vector<std::uint16_t> initActionsRun;     // sprite ids, sorted
    std::uint32_t nextInstance = 1;                // for "instanceN" names
    std::uint8_t quality = 2;                      // 0 low, 1 medium, 2 high
    // Mouse in stage twips and the button under it, as a target path ("" none).
    double mouseX = 0, mouseY = 0;
    bool mouseDown = false;
    std::string hotButton;
    std::string pressedButton;  // the button the mouse went down on, while it is down
    // Volume and pan scripts' Sound objects set, by target path ("": the whole movie).
    std::map<std::string, SwfSoundTransform> soundTransforms;
    // Keys: the last one pressed or released (Key.getCode, Key.getAscii), those held down
    // (Key.isDown) and the objects and clips Key.addListener added, in order.
    std::int32_t lastKey = 0;
    std::int32_t lastAscii = 0;
    SwfKeySet heldKeys;
    std::vector<SwfValue> keyListeners;

    SwfStageState Clone() const;
};

// Script work that a tick or an event made due.
struct SwfScriptJob {
    std::string target;  // path of the clip the code runs in
    SwfActionCode code;  // the actions; null: call `method` on the clip
    std::string method;  // a handler function stored on the clip ("onEnterFrame", ...)
    // The clip has just gone (its unload handler): the code runs with its path all the same.
    bool gone = false;
    std::uint32_t sound = 0;  // non-zero: the Sound object whose sound completed (onSoundComplete)
    // Not undefined: call `method` on this object or clip instead (a Key listener).
    SwfValue object = {};
};

// A sound a frame, a button or a script started or stopped. `info` points into the movie or
// at `ownInfo`.
struct SwfSoundEvent {
    std::uint16_t soundId = 0;
    const SwfSoundInfo* info = nullptr;
    // Stops instead: the sounds started for `target` ("": any) of soundId (0: every one). The
    // StopSounds action stops every event sound.
    bool stopAll = false;
    std::string target;                           // the clip that started it, whose volume applies
    std::uint32_t script = 0;                     // the scripts' Sound object that started it, or 0
    std::shared_ptr<const SwfSoundInfo> ownInfo;  // a script's start (offset, loops)
};

// Runs the scripts; implemented by SwfInterpreter. `budget` counts actions left for this tick
// and is shared by every job of the tick.
class SwfScriptRunner {
  public:
    virtual ~SwfScriptRunner() = default;
    virtual void Run(const SwfScriptJob& job, std::size_t& budget) = 0;
    // The text a field bound to `variable` shows, read as a script in the clip `target` reads
    // it. A variable that does not exist yet takes `initial`, the field's own text, as a field
    // placed on the stage creates its variable.
    virtual std::string BoundText(const std::string& target, const std::string& variable,
                                  const std::string& initial) = 0;
};

class SwfStage {
  public:
    explicit SwfStage(const SwfMovie& movie);
    ~SwfStage();

    // With loop the main timeline goes back to frame 0 after its last frame; without it stops
    // there. Default: no loop.
    void SetLoop(bool loop) { m_loop = loop; }
    void SetScriptRunner(SwfScriptRunner* runner) { m_runner = runner; }

    // The state after frame 0 has run (tick 0), with a fresh history.
    void Reset();
    // One tick forward.
    void Tick();
    // Main-timeline frame `frame` as playing to it shows it (see above). Builds the stage first
    // when needed.
    void Seek(std::uint32_t frame);

    bool IsBuilt() const { return m_built; }
    const SwfDisplayList& List() const { return m_state.root.children; }
    const SwfDisplayObject& Root() const { return m_state.root; }
    std::uint32_t Frame() const { return m_state.root.spriteFrame; }  // main timeline, 0-based
    bool MainPlaying() const { return m_state.root.playing; }
    std::uint64_t Ticks() const { return m_state.tick; }
    const SwfMovie& Movie() const { return m_movie; }

    // What an interaction (a click, a timeline jump from outside) calls after changing the
    // state: the history restarts here, since replaying the old one would miss the change.
    void Rebase();

    // --- for the scripts ---
    SwfStageState& State() { return m_state; }
    // "_level0", "_level0.a.b": the clip at that absolute path, or null.
    SwfDisplayObject* Resolve(const std::string& path);
    // The timeline of a clip: the movie's for the root, the sprite's for a sprite, else null.
    const SwfTimeline* TimelineOf(const SwfDisplayObject& clip) const;
    bool IsRoot(const SwfDisplayObject& clip) const { return &clip == &m_state.root; }
    // Moves a clip's timeline to `frame` (clamped) the way a script's goto does; the target
    // frame's scripts are queued. `path` is the clip's path.
    void GotoFrame(SwfDisplayObject& clip, const std::string& path, std::uint32_t frame, bool play);
    // Places a character into a clip's list at `depth` as a script does; null when refused.
    SwfDisplayObject* PlaceByScript(SwfDisplayObject& parent, const std::string& parentPath,
                                    std::uint16_t characterId, std::int32_t depth,
                                    const std::string& name);
    void RemoveAt(SwfDisplayObject& parent, const std::string& parentPath, std::int32_t depth);
    void Queue(SwfScriptJob job);
    // Runs queued jobs within the tick's remaining budget.
    void RunJobs();

    // --- mouse, in stage twips (SwfStageMouse.cpp) ---
    // Each returns true when the picture or the state may have changed.
    bool MouseMove(double x, double y);
    bool MouseDown(double x, double y);
    bool MouseUp(double x, double y);
    // The mouse has left the picture: the button under it rolls out (a held one goes out-down).
    bool MouseLeave();
    // --- keys (SwfStageKeys.cpp) ---
    // A key goes down, or again while held (the keyboard repeats it): it is held from now on,
    // and the key conditions that name it, the clips' keyDown events and the Key listeners'
    // onKeyDown run. True when a script ran or the held keys changed.
    bool KeyDown(const SwfKey& key);
    // A held key goes up: the clips' keyUp events and the listeners' onKeyUp run. A key that is
    // not held changes nothing: false.
    bool KeyUp(const SwfKey& key);
    // Every held key goes up as KeyUp lets it (the window lost the keyboard, the movie stopped
    // or went to a frame), so none stays down. True when one was held.
    bool ReleaseKeys();
    // The movie takes this key before the player: a key condition names it, its scripts name its
    // Key constant (Key.LEFT) together with the Key object, or a script asked Key.isDown for it.
    bool UsesKey(const SwfKey& key) const;
    // A script asked Key.isDown(code).
    void NoteKeyAsked(std::uint8_t code) { m_keysAsked.set(code); }

    // --- sound ---
    // The sounds started and stopped since the last call, in order (bounded). The owner plays
    // them, or drops them when they came from replaying ticks for a seek.
    std::vector<SwfSoundEvent> TakeSoundEvents();
    void StopAllSounds();
    void QueueSound(const SwfSoundEvent& event);
    // Where scripts learn how far a Sound object's sound has played (seconds; false: it does
    // not play). Set by the owner of the sound output.
    void SetSoundPositions(std::function<bool(std::uint32_t script, double& seconds)> positions) {
        m_soundPositions = std::move(positions);
    }
    bool SoundPosition(std::uint32_t script, double& seconds) const {
        return m_soundPositions && m_soundPositions(script, seconds);
    }
    // A Sound object's sound played to its end: its onSoundComplete runs now.
    void SoundCompleted(std::uint32_t script);

    // The mouse is over a button (or clip with button handlers) that reacts to it and shows
    // the hand (a script may set its useHandCursor to false).
    bool OverActiveButton() const;

  private:
    struct Snapshot {
        SwfStageState state;
        std::size_t objects = 0;
    };

    void ApplyFrame(SwfDisplayObject& clip, const std::string& path, const SwfTimeline& timeline,
                    std::uint32_t frame);
    void Apply(SwfDisplayObject& clip, const std::string& path, const SwfDisplayCommand& c);
    void Instantiate(SwfDisplayObject& object, const std::string& path);
    void QueueFrameScripts(const std::string& path, const SwfTimeline& timeline,
                           std::uint32_t frame);
    void Advance(SwfDisplayObject& clip, const std::string& path, int nesting);
    void QueueEnterFrame(SwfDisplayObject& clip, const std::string& path, int nesting);
    void QueueClipEvent(const SwfDisplayObject& clip, const std::string& path, std::uint32_t event);
    void Rewind(SwfDisplayObject& clip, const std::string& path, const SwfTimeline& timeline,
                std::uint32_t frame);
    void BuildButtonState(SwfDisplayObject& button, const std::string& path);
    std::string ChildPath(const std::string& parent, SwfDisplayObject& child);
    // Drops what an instance holds; `path` is its own path, for its unload handlers (and its
    // clips' ones), which run once it is gone.
    void Release(SwfDisplayObject& object, const std::string& path);
    void QueueUnload(SwfDisplayObject& object, const std::string& path, int nesting);
    // Text fields bound to variables take the variables' current values.
    void UpdateBoundText(SwfDisplayObject& clip, const std::string& path, int nesting);

    void Record();
    void SaveSnapshot();
    void RestoreBefore(std::uint64_t tick);

    // Mouse helpers (SwfStageMouse.cpp).
    std::string ButtonAt(double x, double y);
    std::string ButtonIn(SwfDisplayObject& parent, const std::string& path,
                         const SwfMatrix& toStage, double x, double y, int nesting);
    bool HitsCharacter(std::uint16_t id, const SwfMatrix& toStage, double x, double y,
                       int nesting) const;
    // Whether what a placed clip shows now lies under (x, y).
    bool HitsInstance(const SwfDisplayObject& clip, const SwfMatrix& toStage, double x, double y,
                      int nesting) const;
    // Makes `hot` ("" none) the button under the mouse, with the roll-out and roll-over
    // transitions that takes; true when it changed.
    bool SetHotButton(const std::string& hot);
    // Moves a button to `state` and queues its actions for `conditions`.
    void ButtonTransition(const std::string& path, std::uint8_t state, std::uint16_t conditions);
    void QueueMouseEvents(SwfDisplayObject& clip, const std::string& path, std::uint32_t event,
                          int nesting);
    bool FinishEvent();
    // Key conditions naming buttonKey (none for 0) and the clips' `event` (KeyDown, KeyUp).
    void QueueKeyHandlers(SwfDisplayObject& clip, const std::string& path, std::uint8_t buttonKey,
                          std::uint32_t event, int nesting);
    void QueueKeyListeners(const char* method);

    void QueueFrameSounds(const std::string& path, const SwfTimeline& timeline,
                          std::uint32_t frame);

    SwfScriptCycleSweep m_sweep;  // first: frees the cycles the members below leave
    const SwfMovie& m_movie;
    SwfScriptRunner* m_runner = nullptr;
    std::vector<SwfSoundEvent> m_soundEvents;
    std::function<bool(std::uint32_t, double&)> m_soundPositions;
    SwfKeySet m_keysAsked;  // codes scripts gave Key.isDown, whatever state they ran in
    SwfStageState m_state;
    bool m_built = false;
    bool m_loop = false;
    std::size_t m_objects = 0;  // live objects, against kSwfMaxDisplayObjects
    std::size_t m_budget = 0;   // script actions left in this tick
    std::size_t m_builds = 0;   // sprites and buttons that may still be built in this tick
    std::deque<SwfScriptJob> m_jobs;
    std::deque<SwfScriptJob> m_frameJobs;  // frame scripts set aside in Tick, empty otherwise

    // History since the last Reset or Rebase.
    std::uint64_t m_historyBase = 0;
    std::vector<std::uint32_t> m_historyFrames;  // main frame after tick m_historyBase + i
    std::map<std::uint64_t, Snapshot> m_snapshots;
    std::uint64_t m_snapshotInterval = 32;
    std::size_t m_snapshotObjects = 0;
};
