/*
 * Keeps the tree of display objects a movie shows and moves it on tick by tick. A tick advances
 * each playing timeline, applies the frames' place and remove commands to the children, and queues
 * scripts and sounds rather than running them; RunJobs then runs the scripts under a budget, and
 * the owner takes the sounds with TakeSoundEvents. The tree, the tick and the script state sit
 * together in m_state, so one clone of it is a snapshot. Record notes the main frame of each new
 * tick and saves a snapshot now and then, and Seek goes back by restoring one and ticking on from
 * it. Replay relies on everything a tick changes for good being in m_state.
 */
#include "media/swf/SwfStage.h"

#include <algorithm>
#include <string_view>

#include "media/swf/SwfLimits.h"

namespace {

// Bounds both the queue's length and the number of jobs one RunJobs call runs, since a job can
// queue others while it runs.
constexpr std::size_t kMaxJobsPerTick = 100000;
constexpr std::size_t kMaxSnapshots = 256;
// Past this many ticks Record adds nothing more, neither frames nor snapshots, and playing goes on
// without them.
constexpr std::size_t kMaxHistoryTicks = 1u << 22;
constexpr std::uint32_t kMaxSeekTicks = 20000;
constexpr std::size_t kMaxSeekScriptActions = 32 * kSwfScriptBudgetPerTick;
constexpr std::size_t kMaxSoundEvents = 256;  // sound starts kept until the owner takes them
const char kRootPath[] = "_level0";

// Siblings' names mostly differ at their end (instance12, instance13): compared from there, a
// path is found among hundreds of clips without a whole comparison against each. Scripts
// resolve their clip's path on every property they touch.
bool SameNameFromTheEnd(const std::string& name, std::string_view wanted) {
    if (name.size() != wanted.size()) return false;
    for (std::size_t i = wanted.size(); i-- > 0;)
        if (name[i] != wanted[i]) return false;
    return true;
}

// Depth counted from the dots in the path: "_level0" is 0 and "_level0.a.b" is 2. Instance names
// are taken to hold no dot, as Resolve does too.
int Nesting(const std::string& path) {
    return static_cast<int>(std::count(path.begin(), path.end(), '.'));
}

// The place/modify fields of a command, as the timeline sets them on an object.
void SetPlacedFields(SwfDisplayObject& target, const SwfDisplayCommand& c) {
    // Once a script has taken over the object's placing, the timeline no longer moves or tints it;
    // the other fields still follow the timeline.
    if (!target.scripted) {
        if (c.hasMatrix) target.matrix = c.matrix;
        if (c.hasColorTransform) target.colorTransform = c.colorTransform;
    }
    if (c.hasRatio) target.ratio = c.ratio;
    if (c.hasClipDepth) target.clipDepth = c.clipDepth;
    if (c.hasName) target.name = c.name;
    if (c.hasVisible) target.visible = c.visible;
    if (c.hasBlendMode) target.blendMode = c.blendMode;
    if (c.hasFilters) target.filters = c.filters;
    // Can only be switched on here: a command without the flag leaves an earlier one's setting as
    // it was.
    if (c.cacheAsBitmap) target.cacheAsBitmap = true;
    if (c.clipActions) target.clipActions = c.clipActions;
}

// Gives every object below and including `o` its own copy of its variables. The same cloner must
// go through the whole state, because it is what sees all the references to one script object.
void CloneVars(SwfDisplayObject& o, SwfObjectCloner& cloner) {
    if (o.vars) o.vars = cloner.Clone(o.vars);
    for (auto& child : o.children) CloneVars(child, cloner);
}

// What a timeline's commands leave at each depth, without running anything: the list a
// timeline going back rebuilds before it keeps the instances that are still there.
void ApplyPlain(SwfDisplayList& list, const SwfDisplayCommand& c) {
    // Points into the list's own storage, so the difference to list.data() is the index to erase.
    // Any insert or erase makes it stale.
    SwfDisplayObject* existing = FindAtDepth(list, c.depth);
    if (c.kind == SwfDisplayCommand::Kind::Remove) {
        if (existing) list.erase(list.begin() + (existing - list.data()));
        return;
    }
    if (existing && (c.move || !c.hasCharacter)) {
        if (c.hasCharacter && c.characterId != existing->characterId) {
            existing->characterId = c.characterId;
            existing->bornTick = 1;  // marks a replaced instance: not kept
        }
        SetPlacedFields(*existing, c);
    } else if (c.hasCharacter) {
        SwfDisplayObject o;
        o.depth = c.depth;
        o.characterId = c.characterId;
        SetPlacedFields(o, c);
        InsertAtDepth(list, std::move(o));
    }
}

// The path an instance had under `parent`, without naming one that never got a name (such an
// instance ran no handler and cannot have one to run).
std::string PathIn(const std::string& parent, const SwfDisplayObject& object) {
    return object.name.empty() ? std::string() : parent + "." + object.name;
}

}  // namespace

// The member-wise copy still refers to the source's script objects; replacing variables, globals
// and key listeners with clones is what keeps a script run on one state from changing the other.
SwfStageState SwfStageState::Clone() const {
    SwfStageState copy = *this;
    SwfObjectCloner cloner;
    CloneVars(copy.root, cloner);
    if (copy.globals) copy.globals = cloner.Clone(copy.globals);
    for (SwfValue& listener : copy.keyListeners) listener = cloner.Clone(listener);
    return copy;
}

SwfStage::SwfStage(const SwfMovie& movie) : m_movie(movie) {}

SwfStage::~SwfStage() = default;

// Builds tick 0 from nothing. The main timeline's scripts are queued before its frame is applied,
// so they come ahead of those queued by the clips the frame places. The first snapshot is saved
// after the jobs ran: it is the base every later seek can fall back on.
void SwfStage::Reset() {
    m_state = SwfStageState{};
    m_objects = 0;
    m_jobs.clear();
    m_soundEvents.clear();
    m_budget = kSwfScriptBudgetPerTick;
    m_builds = kSwfMaxClipBuildsPerTick;
    m_built = true;
    QueueFrameScripts(kRootPath, m_movie.timeline, 0);
    ApplyFrame(m_state.root, kRootPath, m_movie.timeline, 0);
    RunJobs();
    m_historyBase = 0;
    m_historyFrames.assign(1, Frame());
    m_snapshots.clear();
    m_snapshotObjects = 0;
    m_snapshotInterval = 32;
    SaveSnapshot();
}

void SwfStage::Tick() {
    if (!m_built) Reset();
    // Between ticks no script runs: a safe point to free the cycles scripts and seeks dropped.
    if (ScriptCollectionDue()) CollectScriptCycles();
    // Counted up before anything is placed, so what this tick places carries the new number in
    // bornTick and Advance can tell it from older children.
    ++m_state.tick;
    m_budget = kSwfScriptBudgetPerTick;
    m_builds = kSwfMaxClipBuildsPerTick;
    // Counted afresh because restoring a snapshot swaps the tree without touching m_objects.
    m_objects = CountDisplayObjects(m_state.root.children);
    Advance(m_state.root, kRootPath, 0);
    if (m_movie.hasScripts) {
        // Clip events come before the frame scripts the timelines queued. The aside is a
        // member so that a tick allocates no queue of its own (replays for a seek run many).
        m_frameJobs.swap(m_jobs);
        // After the swap m_jobs is empty, as m_frameJobs was cleared at the end of its last use.
        // The enter-frame jobs go in first and the set-aside ones are appended in their old order.
        QueueEnterFrame(m_state.root, kRootPath, 0);
        for (auto& job : m_frameJobs) m_jobs.push_back(std::move(job));
        m_frameJobs.clear();
    }
    RunJobs();
    Record();
}

// Moves a clip one frame on and then its children, parents first. A stopped clip, or one with a
// single frame, stays where it is, but its children are still advanced.
void SwfStage::Advance(SwfDisplayObject& clip, const std::string& path, int nesting) {
    const SwfTimeline* timeline = TimelineOf(clip);
    if (timeline && clip.playing && timeline->frameCount > 1) {
        // Frames count from 0: with frameCount 3, a clip on frame 2 gets next = 3, which is past
        // the end, so it wraps to 0, or stops if it is the main timeline and looping is off.
        std::uint32_t next = clip.spriteFrame + 1;
        if (next < timeline->frameCount) {
            clip.spriteFrame = next;
            QueueFrameScripts(path, *timeline, next);
            ApplyFrame(clip, path, *timeline, next);
        } else if (IsRoot(clip) && !m_loop) {
            clip.playing = false;  // the main timeline ends on its last frame
        } else {
            QueueFrameScripts(path, *timeline, 0);
            Rewind(clip, path, *timeline, 0);
        }
    }
    if (nesting + 1 >= kSwfMaxSpriteNesting) return;
    // The loop's references stay valid because advancing a child changes only the child's own
    // list, and scripts, which could change this one, wait in the queue.
    for (auto& child : clip.children) {
        // Placed in this tick: it shows its first frame first. Shapes have nothing to advance.
        if (child.bornTick == m_state.tick) continue;
        if (child.children.empty() && !TimelineOf(child)) continue;
        Advance(child, ChildPath(path, child), nesting + 1);
    }
}

void SwfStage::ApplyFrame(SwfDisplayObject& clip, const std::string& path,
                          const SwfTimeline& timeline, std::uint32_t frame) {
    // frameCount can be larger than the number of frames held, so a clip can stand on a frame that
    // has no commands; such a frame leaves the display as it was.
    if (frame >= timeline.frames.size()) return;
    for (const auto& c : timeline.frames[frame].commands) Apply(clip, path, c);
    QueueFrameSounds(path, timeline, frame);
}

void SwfStage::QueueFrameSounds(const std::string& path, const SwfTimeline& timeline,
                                std::uint32_t frame) {
    if (frame >= timeline.frames.size()) return;
    for (const SwfSoundStart& start : timeline.frames[frame].sounds) {
        SwfSoundEvent event;
        event.soundId = start.soundId;
        // Points into the movie's frame data rather than copying it, so an event must not be used
        // after the movie is gone.
        event.info = &start.info;
        event.target = path;
        QueueSound(event);
    }
}

void SwfStage::QueueSound(const SwfSoundEvent& event) {
    // Nobody took them (a tool running ticks): the oldest are of no use any more.
    if (m_soundEvents.size() >= kMaxSoundEvents) m_soundEvents.erase(m_soundEvents.begin());
    m_soundEvents.push_back(event);
}

std::vector<SwfSoundEvent> SwfStage::TakeSoundEvents() {
    std::vector<SwfSoundEvent> events;
    events.swap(m_soundEvents);
    return events;
}

// Goes through the same queue as the starts, so its place among them is kept: starts queued before
// it come out before it.
void SwfStage::StopAllSounds() {
    SwfSoundEvent event;
    event.stopAll = true;
    QueueSound(event);
}

// The job carries no code and no method name, only the number of the sound in `sound`, and runs
// against the root.
void SwfStage::SoundCompleted(std::uint32_t script) {
    SwfScriptJob job{kRootPath, nullptr, {}};
    job.sound = script;
    Queue(std::move(job));
    FinishEvent();
}

// Carries out one timeline command: remove, change what is at the depth, swap its character, or
// place a new object. Only a new or swapped character is instantiated; a mere change leaves the
// object's children and playing position alone.
void SwfStage::Apply(SwfDisplayObject& clip, const std::string& path, const SwfDisplayCommand& c) {
    SwfDisplayList& list = clip.children;
    SwfDisplayObject* existing = FindAtDepth(list, c.depth);
    if (c.kind == SwfDisplayCommand::Kind::Remove) {
        if (existing) {
            Release(*existing, PathIn(path, *existing));
            // Release takes only the children off the count, so the object itself is taken off
            // here. The minimum keeps the unsigned count from wrapping below zero.
            m_objects -= std::min<std::size_t>(m_objects, 1);
            list.erase(list.begin() + (existing - list.data()));
        }
        return;
    }
    SwfDisplayObject* target = nullptr;
    bool fresh = false;
    if (existing && (c.move || !c.hasCharacter)) {
        target = existing;
        if (c.hasCharacter && c.characterId != target->characterId) {
            // Must come before SetPlacedFields: it clears the old clip actions and the scripted
            // mark, so the command's own actions and matrix then take hold. Fields the command
            // does not mention carry over from the old character.
            Release(*target, PathIn(path, *target));
            target->characterId = c.characterId;
            fresh = true;
        }
    } else if (c.hasCharacter) {
        if (existing) {
            // A plain place onto a taken depth replaces what was there.
            Release(*existing, PathIn(path, *existing));
            *existing = SwfDisplayObject{};
            target = existing;
        } else {
            // With the stage full the command is dropped; replacing at a taken depth, above, still
            // works as it adds no object.
            if (m_objects >= kSwfMaxDisplayObjects) return;
            ++m_objects;
            SwfDisplayObject o;
            o.depth = c.depth;
            target = &InsertAtDepth(list, std::move(o));
        }
        target->depth = c.depth;
        target->characterId = c.characterId;
        fresh = true;
    } else {
        return;  // modifying an empty depth
    }
    // Has to precede Instantiate, which needs the name for the path and the clip actions for the
    // load event.
    SetPlacedFields(*target, c);
    if (fresh) {
        target->bornTick = m_state.tick;
        Instantiate(*target, ChildPath(path, *target));
    }
}

// Names an unnamed child for good, so call it only when the path is needed. The counter is part of
// m_state: replaying from a snapshot gives the same instances the same names, and stored paths
// still fit.
std::string SwfStage::ChildPath(const std::string& parent, SwfDisplayObject& child) {
    if (child.name.empty()) child.name = "instance" + std::to_string(m_state.nextInstance++);
    return parent + "." + child.name;
}

void SwfStage::Instantiate(SwfDisplayObject& object, const std::string& path) {
    const SwfCharacter* character = m_movie.Find(object.characterId, Frame());
    if (!character) return;
    // A sprite that places itself would nest without end; deep nesting draws nothing.
    if (Nesting(path) >= kSwfMaxSpriteNesting) return;
    const bool builds = std::holds_alternative<SwfSprite>(*character) ||
                        std::holds_alternative<SwfButton>(*character);
    if (builds) {
        // One that places itself more than once, or replaces itself at a depth, makes a tree
        // that multiplies with each level: a few KB could keep a tick busy for minutes. Past the
        // budget, what is placed stays empty.
        if (m_builds == 0) return;
        --m_builds;
    }
    if (const auto* sprite = std::get_if<SwfSprite>(character)) {
        object.spriteFrame = 0;
        object.playing = true;
        // The clip's load handlers are queued first, then its first frame's scripts, then whatever
        // the children placed by that frame queue, so a parent's jobs stand before its children's.
        QueueClipEvent(object, path, SwfClipEvent::Load);
        QueueFrameScripts(path, sprite->timeline, 0);
        ApplyFrame(object, path, sprite->timeline, 0);
    } else if (std::holds_alternative<SwfButton>(*character)) {
        BuildButtonState(object, path);
    }
}

// Throws away all the button's children and builds those of its present state, so nothing inside
// survives a change of state.
void SwfStage::BuildButtonState(SwfDisplayObject& button, const std::string& path) {
    const SwfCharacter* character = m_movie.Find(button.characterId, Frame());
    const auto* def = character ? std::get_if<SwfButton>(character) : nullptr;
    m_objects -= std::min(m_objects, CountDisplayObjects(button.children));
    button.children.clear();
    if (!def || Nesting(path) >= kSwfMaxSpriteNesting) return;
    for (const SwfButtonRecord& rec : def->records) {
        // A record is shown when its mask shares a bit with the button's current state, so one
        // record can serve several states.
        if (!(rec.states & button.buttonState) || m_objects >= kSwfMaxDisplayObjects) continue;
        SwfDisplayObject o;
        o.depth = rec.depth;
        o.characterId = rec.characterId;
        o.matrix = rec.matrix;
        o.colorTransform = rec.colorTransform;
        o.blendMode = rec.blendMode;
        o.bornTick = m_state.tick;
        ++m_objects;
        InsertAtDepth(button.children, std::move(o));
    }
    // Done once the list is complete, so unnamed children are numbered in the list's order rather
    // than the records'.
    for (auto& child : button.children) Instantiate(child, ChildPath(path, child));
}

// Queues the unload handlers of an object and then of what is below it. An empty path means it
// never got a name, and the walk ends there for the whole branch.
void SwfStage::QueueUnload(SwfDisplayObject& object, const std::string& path, int nesting) {
    if (path.empty()) return;
    if (object.clipActions && (object.clipActions->allEvents & SwfClipEvent::Unload))
        for (const auto& handler : object.clipActions->handlers)
            if (handler.events & SwfClipEvent::Unload) {
                SwfScriptJob job{path, handler.code, {}};
                // The job runs only after the caller has removed or reused the object, so the path
                // may by then lead nowhere or to its successor.
                job.gone = true;
                Queue(std::move(job));
            }
    if (nesting + 1 >= kSwfMaxSpriteNesting) return;
    for (auto& child : object.children)
        if (child.clipActions || !child.children.empty())
            QueueUnload(child, PathIn(path, child), nesting + 1);
}

// Empties an object for removal or for another character, but leaves it in its list: the caller
// erases or refills it, and takes the object itself off m_objects when it goes. The unload jobs
// are queued first because they read the actions and children cleared below.
void SwfStage::Release(SwfDisplayObject& object, const std::string& path) {
    if (m_movie.hasScripts) QueueUnload(object, path, 0);
    m_objects -= std::min(m_objects, CountDisplayObjects(object.children));
    object.children.clear();
    object.spriteFrame = 0;
    object.playing = true;
    object.scripted = false;
    object.vars.reset();
    object.clipActions.reset();
    object.hasBoundText = false;
}

// Goes back by working out, from frame 0 on, what the timeline would show at `frame`, then
// matching the present children to that list by depth. Matches keep their variables and playing
// position; the others are released, and what is left of the list is placed new.
void SwfStage::Rewind(SwfDisplayObject& clip, const std::string& path, const SwfTimeline& timeline,
                      std::uint32_t frame) {
    SwfDisplayList rebuilt;
    std::uint32_t last = std::min<std::uint32_t>(frame, timeline.frames.size());
    for (std::uint32_t f = 0; f <= last && f < timeline.frames.size(); ++f)
        for (const auto& c : timeline.frames[f].commands) ApplyPlain(rebuilt, c);
    clip.spriteFrame = frame;
    SwfDisplayList old = std::move(clip.children);
    clip.children.clear();
    // Instances still there keep their state; the rest go, except clips a script made.
    for (auto& o : old) {
        SwfDisplayObject* again = FindAtDepth(rebuilt, o.depth);
        // A match needs the same character and no swap on the way there. A timeline name must also
        // agree: an object the timeline calls "door" is kept only if it is still "door", while one
        // without a timeline name may carry a generated name such as "instance7".
        bool keep =
            o.dynamic || (again && again->characterId == o.characterId && again->bornTick == 0 &&
                          (again->name.empty() || again->name == o.name));
        if (!keep) {
            Release(o, PathIn(path, o));
            m_objects -= std::min<std::size_t>(m_objects, 1);
            continue;
        }
        if (again && !o.dynamic) {
            if (!o.scripted) {
                o.matrix = again->matrix;
                o.colorTransform = again->colorTransform;
            }
            o.ratio = again->ratio;
            o.clipDepth = again->clipDepth;
            o.visible = again->visible;
            // Zero marks the entry as used, so the loop below does not place it a second time.
            again->characterId = 0;  // taken
        }
        InsertAtDepth(clip.children, std::move(o));
    }
    for (auto& n : rebuilt) {
        // A script-made clip that stayed at this depth wins over the timeline's object.
        if (n.characterId == 0 || FindAtDepth(clip.children, n.depth)) continue;
        if (m_objects >= kSwfMaxDisplayObjects) break;
        ++m_objects;
        n.bornTick = m_state.tick;
        SwfDisplayObject& placed = InsertAtDepth(clip.children, std::move(n));
        Instantiate(placed, ChildPath(path, placed));
    }
    // Sounds of the target frame alone are queued; the frames replayed to build the list stay
    // silent.
    QueueFrameSounds(path, timeline, frame);
}

void SwfStage::QueueFrameScripts(const std::string& path, const SwfTimeline& timeline,
                                 std::uint32_t frame) {
    if (!m_movie.hasScripts || frame >= timeline.frames.size()) return;
    const SwfFrame& f = timeline.frames[frame];
    for (const auto& [spriteId, code] : f.initActions) {
        auto& done = m_state.initActionsRun;
        // The list of ids is kept sorted for the binary search: with {3, 9} and id 5 the search
        // lands on 9, and inserting there gives {3, 5, 9}. It lives in m_state, so going back to a
        // snapshot also restores which init actions have run.
        auto at = std::lower_bound(done.begin(), done.end(), spriteId);
        if (at != done.end() && *at == spriteId) continue;
        done.insert(at, spriteId);
        Queue({kRootPath, code, {}});
    }
    for (const auto& code : f.actions) Queue({path, code, {}});
}

void SwfStage::QueueClipEvent(const SwfDisplayObject& clip, const std::string& path,
                              std::uint32_t event) {
    if (!clip.clipActions || !(clip.clipActions->allEvents & event) || path.empty()) return;
    for (const auto& handler : clip.clipActions->handlers)
        if (handler.events & event) Queue({path, handler.code, {}});
}

// Queues, parents first, the handlers given when the clip was placed and then the onEnterFrame a
// script set on it; a clip with both gets both. Children with no actions, variables or children of
// their own are passed over.
void SwfStage::QueueEnterFrame(SwfDisplayObject& clip, const std::string& path, int nesting) {
    QueueClipEvent(clip, path, SwfClipEvent::EnterFrame);
    if (clip.vars && clip.vars->Find("onEnterFrame")) Queue({path, nullptr, "onEnterFrame"});
    if (nesting + 1 >= kSwfMaxSpriteNesting) return;
    for (auto& child : clip.children)
        if (child.clipActions || child.vars || !child.children.empty())
            QueueEnterFrame(child, ChildPath(path, child), nesting + 1);
}

void SwfStage::Queue(SwfScriptJob job) {
    if (m_jobs.size() < kMaxJobsPerTick) m_jobs.push_back(std::move(job));
}

void SwfStage::RunJobs() {
    std::size_t ran = 0;
    while (m_runner && !m_jobs.empty() && m_budget > 0 && ran++ < kMaxJobsPerTick) {
        // Taken off the queue before it runs, since the script may add jobs to m_jobs while it
        // does. Those run in this same loop, after the ones already waiting.
        SwfScriptJob job = std::move(m_jobs.front());
        m_jobs.pop_front();
        m_runner->Run(job, m_budget);
    }
    // Also empties the queue when there is no runner, so jobs never carry over into the next tick.
    m_jobs.clear();  // what the budget cut off stays undone
    // Every change a script makes ends here, so the fields follow their variables.
    if (m_runner && m_movie.hasBoundText && m_movie.hasScripts)
        UpdateBoundText(m_state.root, kRootPath, 0);
}

// Refreshes the text fields tied to a variable. The variable is looked up from the clip that holds
// the field, so `path` is the parent's and not the field's own.
void SwfStage::UpdateBoundText(SwfDisplayObject& clip, const std::string& path, int nesting) {
    for (auto& child : clip.children) {
        if (!child.children.empty()) {
            if (nesting + 1 < kSwfMaxSpriteNesting)
                UpdateBoundText(child, ChildPath(path, child), nesting + 1);
            continue;
        }
        const SwfCharacter* character = m_movie.Find(child.characterId, Frame());
        const auto* field = character ? std::get_if<SwfEditText>(character) : nullptr;
        if (!field || field->variable.empty()) continue;
        // The raw text comes back, so html and password fields show it as their own text does.
        child.boundText =
            SwfEditTextShown(*field, m_runner->BoundText(path, field->variable, field->rawText));
        child.hasBoundText = true;
    }
}

// Follows a path from the root, one name at a time: in "_level0.menu.ok" pos starts at 7, takes
// "menu", moves to 12 and takes "ok". "_level01" fails because a dot must follow the root's name.
// The pointer points into a child list, so it lasts only until such a list changes.
SwfDisplayObject* SwfStage::Resolve(const std::string& path) {
    if (path.compare(0, sizeof kRootPath - 1, kRootPath) != 0) return nullptr;
    SwfDisplayObject* at = &m_state.root;
    std::size_t pos = sizeof kRootPath - 1;
    while (pos < path.size()) {
        if (path[pos] != '.') return nullptr;
        std::size_t next = path.find('.', pos + 1);
        if (next == std::string::npos) next = path.size();
        const std::string_view name(path.data() + pos + 1, next - pos - 1);
        SwfDisplayObject* found = nullptr;
        for (auto& child : at->children)
            if (SameNameFromTheEnd(child.name, name)) {
                found = &child;
                break;
            }
        if (!found) return nullptr;
        at = found;
        pos = next;
    }
    return at;
}

const SwfTimeline* SwfStage::TimelineOf(const SwfDisplayObject& clip) const {
    // The root is known by its address, as its timeline belongs to the movie and not to a
    // character; a copy of the root would not be recognised.
    if (&clip == &m_state.root) return &m_movie.timeline;
    const SwfCharacter* character = m_movie.Find(clip.characterId, Frame());
    const auto* sprite = character ? std::get_if<SwfSprite>(character) : nullptr;
    return sprite ? &sprite->timeline : nullptr;
}

// Moves a clip to a frame, clamped to the last one: 50 in a clip of 10 frames becomes 9. Going to
// the frame it is already on changes only whether it plays, and queues no scripts.
void SwfStage::GotoFrame(SwfDisplayObject& clip, const std::string& path, std::uint32_t frame,
                         bool play) {
    const SwfTimeline* timeline = TimelineOf(clip);
    if (!timeline) return;
    frame = std::min(frame, timeline->frameCount ? timeline->frameCount - 1 : 0);
    clip.playing = play;
    if (frame == clip.spriteFrame) return;
    if (frame > clip.spriteFrame) {
        // Forward, each frame passed is applied in turn, since each holds only changes to the one
        // before. From 2 to 5 the commands of 3, 4 and 5 run, but only the scripts of 5 are
        // queued.
        for (std::uint32_t f = clip.spriteFrame + 1; f <= frame; ++f) {
            clip.spriteFrame = f;
            ApplyFrame(clip, path, *timeline, f);
        }
    } else {
        Rewind(clip, path, *timeline, frame);
    }
    clip.spriteFrame = frame;
    QueueFrameScripts(path, *timeline, frame);
}

// Places a clip for a script, replacing what is at the depth; null when it is refused. Character 0
// is let through without a lookup, for a clip with no character behind it. The pointer returned is
// good until the parent's list changes.
SwfDisplayObject* SwfStage::PlaceByScript(SwfDisplayObject& parent, const std::string& parentPath,
                                          std::uint16_t characterId, std::int32_t depth,
                                          const std::string& name) {
    if ((characterId && !m_movie.Find(characterId, Frame())) || name.empty()) return nullptr;
    if (Nesting(parentPath) + 1 >= kSwfMaxSpriteNesting) return nullptr;
    // Removed before the limit is checked, so a full stage can still replace one object with
    // another.
    if (SwfDisplayObject* taken = FindAtDepth(parent.children, depth)) {
        Release(*taken, PathIn(parentPath, *taken));
        m_objects -= std::min<std::size_t>(m_objects, 1);
        parent.children.erase(parent.children.begin() + (taken - parent.children.data()));
    }
    if (m_objects >= kSwfMaxDisplayObjects) return nullptr;
    ++m_objects;
    SwfDisplayObject o;
    o.depth = depth;
    o.characterId = characterId;
    o.name = name;
    // Makes Rewind keep the clip, which no timeline command would bring back.
    o.dynamic = true;
    o.bornTick = m_state.tick;
    SwfDisplayObject& placed = InsertAtDepth(parent.children, std::move(o));
    Instantiate(placed, parentPath + "." + name);
    return &placed;
}

void SwfStage::RemoveAt(SwfDisplayObject& parent, const std::string& parentPath,
                        std::int32_t depth) {
    SwfDisplayObject* o = FindAtDepth(parent.children, depth);
    if (!o) return;
    Release(*o, PathIn(parentPath, *o));
    m_objects -= std::min<std::size_t>(m_objects, 1);
    parent.children.erase(parent.children.begin() + (o - parent.children.data()));
}

void SwfStage::Record() {
    // Entry i of the history is tick m_historyBase + i, so only the tick right after the last
    // entry is new. With base 0 and 10 entries tick 10 is added, while a replayed tick 7 is not.
    if (m_state.tick != m_historyBase + m_historyFrames.size()) return;  // a replay
    if (m_historyFrames.size() >= kMaxHistoryTicks) return;
    m_historyFrames.push_back(Frame());
    if ((m_state.tick - m_historyBase) % m_snapshotInterval == 0) SaveSnapshot();
}

// Saves the present state within two limits, the number of snapshots and the objects they hold
// together. The root counts as one more object.
void SwfStage::SaveSnapshot() {
    std::size_t objects = CountDisplayObjects(m_state.root.children) + 1;
    while (m_snapshots.size() > 1 && (m_snapshots.size() >= kMaxSnapshots ||
                                      m_snapshotObjects + objects > kSwfSnapshotObjectBudget)) {
        // Thin out: keep every other snapshot, and save half as often from now on.
        m_snapshotInterval *= 2;
        // With snapshots at 0, 32, 64 and 96 and the interval now 64, those at 0 and 64 stay. The
        // base is kept whatever the interval, and the outer loop thins again if the new one still
        // does not fit.
        for (auto it = m_snapshots.begin(); it != m_snapshots.end();) {
            if (it->first != m_historyBase &&
                (it->first - m_historyBase) % m_snapshotInterval != 0) {
                m_snapshotObjects -= it->second.objects;
                it = m_snapshots.erase(it);
            } else {
                ++it;
            }
        }
        // The present tick is not on the wider grid, so it needs no snapshot any more.
        if ((m_state.tick - m_historyBase) % m_snapshotInterval != 0) return;
    }
    // Thinning stops at one snapshot, so a large tree may still not fit; seeks then replay from
    // further back.
    if (m_snapshotObjects + objects > kSwfSnapshotObjectBudget && !m_snapshots.empty()) return;
    m_snapshotObjects += objects;
    m_snapshots[m_state.tick] = Snapshot{m_state.Clone(), objects};
}

void SwfStage::RestoreBefore(std::uint64_t tick) {
    // Finds the first snapshot after `tick`; the one before it is the newest that is not too late.
    auto it = m_snapshots.upper_bound(tick);
    if (it == m_snapshots.begin()) return;  // cannot happen: the base is always kept
    --it;
    // Playing on from where the stage is beats restoring when it is on the way.
    if (m_state.tick <= tick && m_state.tick >= it->first) return;
    // Cloned again, because playing on changes the state and the snapshot must serve later seeks.
    m_state = it->second.state.Clone();
    m_jobs.clear();
}

// Starts the history anew at the present state. Needed after a jump, as ticking on from an older
// snapshot would not lead here.
void SwfStage::Rebase() {
    m_historyBase = m_state.tick;
    m_historyFrames.assign(1, Frame());
    m_snapshots.clear();
    m_snapshotObjects = 0;
    m_snapshotInterval = 32;
    SaveSnapshot();
}

void SwfStage::Seek(std::uint32_t frame) {
    // Frame 0 is reached by building again, unless the stage already stands at its untouched
    // start.
    if (!m_built || (frame == 0 && !(m_state.tick == 0 && m_historyBase == 0))) {
        Reset();
        if (frame == 0) return;
    }
    if (frame == 0) return;
    // The earliest tick that showed the frame is taken, so a looping movie goes back to its first
    // time round.
    for (std::size_t i = 0; i < m_historyFrames.size(); ++i) {
        if (m_historyFrames[i] != frame) continue;
        const std::uint64_t target = m_historyBase + i;
        RestoreBefore(target);
        while (m_state.tick < target) Tick();
        return;
    }
    // Not seen yet: play on from the end of the history until the frame comes.
    const std::uint64_t end = m_historyBase + m_historyFrames.size() - 1;
    RestoreBefore(end);
    while (m_state.tick < end) Tick();
    // Two rounds of the main timeline, but at least 64 ticks and at most 20000: 10 frames give 64,
    // 500 give 1000, and 15000 give 20000.
    const std::uint32_t limit = std::min<std::uint32_t>(
        kMaxSeekTicks, std::max<std::uint32_t>(64, 2 * m_movie.timeline.frameCount));
    // Scripts that use up every tick's budget (a header can declare thousands of frames the file
    // does not have, with a runaway onEnterFrame) would make the look-ahead run for minutes:
    // past a few ticks' worth of actions the seek jumps instead.
    std::size_t actions = 0;
    for (std::uint32_t n = 0; n < limit && actions < kMaxSeekScriptActions; ++n) {
        Tick();
        if (Frame() == frame) return;
        // Tick refills the budget at its start, so what is missing from it now is what that tick's
        // scripts used.
        actions += kSwfScriptBudgetPerTick - m_budget;
    }
    // Playing never gets there (the movie stops first): jump the main timeline.
    m_budget = kSwfScriptBudgetPerTick;
    // The last Tick may have used up both budgets, and without a refill the jump could neither
    // build clips nor run scripts.
    m_builds = kSwfMaxClipBuildsPerTick;
    GotoFrame(m_state.root, kRootPath, frame, false);
    RunJobs();
    // Comes after RunJobs so that the new base snapshot holds what the target frame's scripts did.
    Rebase();
}
