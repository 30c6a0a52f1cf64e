// The mouse on the stage: which button is under it (hit areas through every matrix), the
// button state machine (idle, over-up, over-down, out-down) with its condition actions, and
// the clips' mouse events.

#include <cmath>

#include "media/swf/SwfLimits.h"
#include "media/swf/SwfStage.h"

namespace {

const char kRootPath[] = "_level0";

bool Invert(const SwfMatrix& m, SwfMatrix& out) {
    double det = m.xx * m.yy - m.xy * m.yx;
    if (!std::isfinite(det) || std::fabs(det) < 1e-12) return false;
    out.xx = m.yy / det;
    out.xy = -m.xy / det;
    out.yx = -m.yx / det;
    out.yy = m.xx / det;
    out.x0 = -(out.xx * m.x0 + out.xy * m.y0);
    out.y0 = -(out.yx * m.x0 + out.yy * m.y0);
    return true;
}

// Even-odd crossings of a ray going right from (px, py) with one segment.
int Crossings(double x0, double y0, double x1, double y1, double px, double py) {
    if ((y0 > py) == (y1 > py)) return 0;
    double x = x0 + (py - y0) * (x1 - x0) / (y1 - y0);
    return x > px ? 1 : 0;
}

// Inside the shape's fills (even-odd per fill style is close enough for hit areas: they are
// almost always simple outlines). Curves are followed in eight straight pieces.
bool InsideOutline(const SwfShapeOutline& outline, double px, double py) {
    int crossings = 0;
    for (const SwfShapeEdge& e : outline.edges) {
        if (e.fill0 == 0 && e.fill1 == 0) continue;
        if (!e.curved) {
            crossings += Crossings(e.x0, e.y0, e.x1, e.y1, px, py);
            continue;
        }
        double lx = e.x0, ly = e.y0;
        for (int i = 1; i <= 8; ++i) {
            double t = i / 8.0, u = 1 - t;
            double x = u * u * e.x0 + 2 * u * t * e.cx + t * t * e.x1;
            double y = u * u * e.y0 + 2 * u * t * e.cy + t * t * e.y1;
            crossings += Crossings(lx, ly, x, y, px, py);
            lx = x;
            ly = y;
        }
    }
    return crossings % 2 == 1;
}

bool InsideRect(const SwfRect& r, double x, double y) {
    return x >= r.xMin && x <= r.xMax && y >= r.yMin && y <= r.yMax;
}

// A clip answers the mouse as a button does when it has on(press) and the like, or onPress and
// the like among its variables. The clip event and the method each transition stands for:
struct ClipMouseHandler {
    std::uint16_t condition;
    std::uint32_t event;
    const char* method;
};
constexpr ClipMouseHandler kClipMouseHandlers[] = {
    {SwfButtonCondition::IdleToOverUp, SwfClipEvent::RollOver, "onRollOver"},
    {SwfButtonCondition::OverUpToIdle, SwfClipEvent::RollOut, "onRollOut"},
    {SwfButtonCondition::OverUpToOverDown, SwfClipEvent::Press, "onPress"},
    {SwfButtonCondition::OverDownToOverUp, SwfClipEvent::Release, "onRelease"},
    {SwfButtonCondition::OutDownToIdle, SwfClipEvent::ReleaseOutside, "onReleaseOutside"},
    {SwfButtonCondition::OverDownToOutDown, SwfClipEvent::DragOut, "onDragOut"},
    {SwfButtonCondition::OutDownToOverDown, SwfClipEvent::DragOver, "onDragOver"},
};

// A flag scripts set on a button or clip (enabled, useHandCursor): on unless set to false.
bool FlagOn(const SwfDisplayObject& o, const char* name, int version) {
    const SwfValue* v = o.vars ? o.vars->Find(name) : nullptr;
    return !v || SwfToBoolean(*v, version);
}

// The frames a clip acting as a button shows in each state, when its timeline labels them.
const char* StateLabel(std::uint8_t state) {
    return state == SwfButtonRecord::Down   ? "_down"
           : state == SwfButtonRecord::Over ? "_over"
                                            : "_up";
}

bool ActsAsButton(const SwfDisplayObject& clip) {
    std::uint32_t events = 0;
    for (const ClipMouseHandler& h : kClipMouseHandlers) events |= h.event;
    if (clip.clipActions && (clip.clipActions->allEvents & events)) return true;
    if (!clip.vars) return false;
    for (const ClipMouseHandler& h : kClipMouseHandlers)
        if (const SwfValue* v = clip.vars->Find(h.method))
            if (v->type == SwfValue::Type::Object && v->object && v->object->function) return true;
    return false;
}

}  // namespace

bool SwfStage::HitsCharacter(std::uint16_t id, const SwfMatrix& toStage, double x, double y,
                             int nesting) const {
    const SwfCharacter* character = m_movie.Find(id, Frame());
    SwfMatrix inverse;
    if (!character || nesting >= kSwfMaxSpriteNesting || !Invert(toStage, inverse)) return false;
    double lx = inverse.xx * x + inverse.xy * y + inverse.x0;
    double ly = inverse.yx * x + inverse.yy * y + inverse.y0;
    if (const auto* shape = std::get_if<SwfShape>(character))
        return InsideRect(shape->bounds, lx, ly) && InsideOutline(shape->outline, lx, ly);
    if (const auto* morph = std::get_if<SwfMorphShape>(character))
        return InsideRect(morph->startBounds, lx, ly);
    if (const auto* text = std::get_if<SwfText>(character)) return InsideRect(text->bounds, lx, ly);
    if (const auto* edit = std::get_if<SwfEditText>(character))
        return InsideRect(edit->bounds, lx, ly);
    if (const auto* sprite = std::get_if<SwfSprite>(character)) {
        // A clip as a hit area: what its first frame places.
        if (sprite->timeline.frames.empty()) return false;
        for (const auto& c : sprite->timeline.frames[0].commands)
            if (c.kind == SwfDisplayCommand::Kind::Place && c.hasCharacter &&
                HitsCharacter(c.characterId, Concat(toStage, c.matrix), x, y, nesting + 1))
                return true;
    }
    return false;
}

bool SwfStage::HitsInstance(const SwfDisplayObject& clip, const SwfMatrix& toStage, double x,
                            double y, int nesting) const {
    if (nesting >= kSwfMaxSpriteNesting) return false;
    // What the clip shows now, not its first frame.
    for (const SwfDisplayObject& o : clip.children) {
        if (!o.visible || o.clipDepth) continue;
        const SwfMatrix m = Concat(toStage, o.matrix);
        if (o.children.empty() ? HitsCharacter(o.characterId, m, x, y, nesting + 1)
                               : HitsInstance(o, m, x, y, nesting + 1))
            return true;
    }
    return false;
}

std::string SwfStage::ButtonIn(SwfDisplayObject& parent, const std::string& path,
                               const SwfMatrix& toStage, double x, double y, int nesting) {
    if (nesting >= kSwfMaxSpriteNesting) return {};
    // Topmost first.
    for (auto it = parent.children.rbegin(); it != parent.children.rend(); ++it) {
        SwfDisplayObject& o = *it;
        if (!o.visible || o.clipDepth) continue;
        const SwfMatrix m = Concat(toStage, o.matrix);
        const SwfCharacter* character = m_movie.Find(o.characterId, Frame());
        if (!character) continue;
        // A disabled button lets the mouse through to what lies under it.
        const bool enabled = FlagOn(o, "enabled", m_movie.version);
        if (const auto* button = std::get_if<SwfButton>(character)) {
            if (!enabled) continue;
            for (const SwfButtonRecord& rec : button->records)
                if ((rec.states & SwfButtonRecord::HitTest) &&
                    HitsCharacter(rec.characterId, Concat(m, rec.matrix), x, y, nesting + 1))
                    return ChildPath(path, o);
        } else if (std::holds_alternative<SwfSprite>(*character)) {
            // A clip acting as a button takes the mouse for everything inside it.
            if (enabled && ActsAsButton(o)) {
                if (HitsInstance(o, m, x, y, nesting + 1)) return ChildPath(path, o);
                continue;
            }
            std::string inner = ButtonIn(o, ChildPath(path, o), m, x, y, nesting + 1);
            if (!inner.empty()) return inner;
        }
    }
    return {};
}

std::string SwfStage::ButtonAt(double x, double y) {
    return ButtonIn(m_state.root, kRootPath, SwfMatrix{}, x, y, 0);
}

void SwfStage::ButtonTransition(const std::string& path, std::uint8_t state,
                                std::uint16_t conditions) {
    SwfDisplayObject* button = Resolve(path);
    if (!button) return;
    const SwfCharacter* character = m_movie.Find(button->characterId, Frame());
    if (character && std::holds_alternative<SwfSprite>(*character)) {
        // A clip as a button: its on() handlers and methods run in the clip itself, and it
        // shows its _up, _over and _down frames when it has them.
        if (button->buttonState != state) {
            button->buttonState = state;
            std::uint32_t frame = 0;
            const SwfTimeline* timeline = TimelineOf(*button);
            if (timeline && SwfMovie::FindLabel(*timeline, StateLabel(state), frame))
                GotoFrame(*button, path, frame, false);
        }
        for (const ClipMouseHandler& h : kClipMouseHandlers) {
            if (!(conditions & h.condition)) continue;
            QueueClipEvent(*button, path, h.event);
            if (button->vars && button->vars->Find(h.method)) Queue({path, nullptr, h.method});
        }
        return;
    }
    const auto* def = character ? std::get_if<SwfButton>(character) : nullptr;
    if (!def) return;
    if (button->buttonState != state) {
        button->buttonState = state;
        BuildButtonState(*button, path);
    }
    // The sounds of DefineButtonSound, by the transition that starts them.
    static const std::uint16_t kSoundTransitions[4] = {
        SwfButtonCondition::OverUpToIdle, SwfButtonCondition::IdleToOverUp,
        SwfButtonCondition::OverUpToOverDown, SwfButtonCondition::OverDownToOverUp};
    // Button actions run in, and its sounds belong to, the timeline that holds the button.
    const std::string parent = path.substr(0, path.rfind('.'));
    for (int i = 0; i < 4; ++i)
        if ((conditions & kSoundTransitions[i]) && def->sounds[i]) {
            SwfSoundEvent event;
            event.soundId = def->sounds[i];
            event.info = &def->soundInfo[i];
            event.target = parent;
            QueueSound(event);
        }
    for (const SwfButtonAction& action : def->actions)
        if (action.conditions & conditions) Queue({parent, action.code, {}});
}

void SwfStage::QueueMouseEvents(SwfDisplayObject& clip, const std::string& path,
                                std::uint32_t event, int nesting) {
    QueueClipEvent(clip, path, event);
    if (nesting + 1 >= kSwfMaxSpriteNesting) return;
    for (auto& child : clip.children)
        if (child.clipActions || !child.children.empty())
            QueueMouseEvents(child, ChildPath(path, child), event, nesting + 1);
}

bool SwfStage::FinishEvent() {
    m_budget = kSwfScriptBudgetPerTick;
    m_builds = kSwfMaxClipBuildsPerTick;
    bool ran = !m_jobs.empty();
    RunJobs();
    if (ran) Rebase();  // the history from here on follows this event
    return ran;
}

bool SwfStage::SetHotButton(const std::string& hot) {
    if (hot == m_state.hotButton) return false;
    const std::string& pressed = m_state.pressedButton;
    if (!m_state.hotButton.empty()) {
        if (m_state.hotButton == pressed)
            ButtonTransition(m_state.hotButton, SwfButtonRecord::Over,
                             SwfButtonCondition::OverDownToOutDown);
        else if (pressed.empty())
            ButtonTransition(m_state.hotButton, SwfButtonRecord::Up,
                             SwfButtonCondition::OverUpToIdle);
    }
    if (!hot.empty()) {
        if (hot == pressed)
            ButtonTransition(hot, SwfButtonRecord::Down, SwfButtonCondition::OutDownToOverDown);
        else if (pressed.empty())
            ButtonTransition(hot, SwfButtonRecord::Over, SwfButtonCondition::IdleToOverUp);
    }
    m_state.hotButton = hot;
    return true;
}

bool SwfStage::MouseMove(double x, double y) {
    if (!m_built) Reset();
    m_state.mouseX = x;
    m_state.mouseY = y;
    bool changed = SetHotButton(ButtonAt(x, y));
    if (m_movie.hasScripts) QueueMouseEvents(m_state.root, kRootPath, SwfClipEvent::MouseMove, 0);
    bool ran = FinishEvent();
    if (changed && !ran) Rebase();
    return changed || ran;
}

bool SwfStage::MouseDown(double x, double y) {
    MouseMove(x, y);
    m_state.mouseDown = true;
    bool changed = false;
    if (!m_state.hotButton.empty()) {
        m_state.pressedButton = m_state.hotButton;
        ButtonTransition(m_state.hotButton, SwfButtonRecord::Down,
                         SwfButtonCondition::OverUpToOverDown);
        changed = true;
    }
    if (m_movie.hasScripts) QueueMouseEvents(m_state.root, kRootPath, SwfClipEvent::MouseDown, 0);
    bool ran = FinishEvent();
    if (changed && !ran) Rebase();
    return changed || ran;
}

bool SwfStage::MouseUp(double x, double y) {
    MouseMove(x, y);
    m_state.mouseDown = false;
    bool changed = false;
    const std::string pressed = m_state.pressedButton;
    m_state.pressedButton.clear();
    if (!pressed.empty()) {
        if (pressed == m_state.hotButton)
            ButtonTransition(pressed, SwfButtonRecord::Over, SwfButtonCondition::OverDownToOverUp);
        else
            ButtonTransition(pressed, SwfButtonRecord::Up, SwfButtonCondition::OutDownToIdle);
        changed = true;
    }
    if (m_movie.hasScripts) QueueMouseEvents(m_state.root, kRootPath, SwfClipEvent::MouseUp, 0);
    bool ran = FinishEvent();
    if (changed && !ran) Rebase();
    return changed || ran;
}

bool SwfStage::MouseLeave() {
    if (!m_built) Reset();
    // The mouse keeps its last place for scripts; only the button under it rolls out.
    bool changed = SetHotButton({});
    bool ran = FinishEvent();
    if (changed && !ran) Rebase();
    return changed || ran;
}

bool SwfStage::OverActiveButton() const {
    if (m_state.hotButton.empty()) return false;
    // Resolving does not change the stage; it only walks the lists.
    const SwfDisplayObject* hot = const_cast<SwfStage*>(this)->Resolve(m_state.hotButton);
    return hot && FlagOn(*hot, "useHandCursor", m_movie.version);
}
