// Keys on the stage: which keys are held, the key conditions of buttons and clips, the clips'
// keyDown and keyUp events and the Key object's listeners.

#include "media/swf/SwfLimits.h"
#include "media/swf/SwfStage.h"

namespace {

// Turns key presses and releases into script jobs and keeps the set of held keys. KeyDown and
// KeyUp first update the key state, then queue handlers found by walking the placed clips, then
// the listeners, and only then let FinishEvent run them, so scripts already see the new state. The
// history restarts whenever a job ran or the held keys changed.
const char kRootPath[] = "_level0";

}  // namespace

void SwfStage::QueueKeyHandlers(SwfDisplayObject& clip, const std::string& path,
                                std::uint8_t buttonKey, std::uint32_t event, int nesting) {
    for (auto& child : clip.children) {
        const SwfCharacter* character = m_movie.Find(child.characterId, Frame());
        if (!character) continue;
        if (const auto* button = std::get_if<SwfButton>(character)) {
            // Button actions run in the timeline that holds the button.
            if (buttonKey)
                for (const SwfButtonAction& action : button->actions)
                    if (SwfButtonCondition::KeyCode(action.conditions) == buttonKey)
                        Queue({path, action.code, {}});
            continue;
        }
        if (!std::holds_alternative<SwfSprite>(*character)) continue;
        const std::string childPath = ChildPath(path, child);
        // One handler is queued once even if both its key and its event match.
        if (child.clipActions)
            for (const auto& handler : child.clipActions->handlers)
                if ((buttonKey && (handler.events & SwfClipEvent::KeyPress) &&
                     handler.keyCode == buttonKey) ||
                    (handler.events & event))
                    Queue({childPath, handler.code, {}});
        if (nesting + 1 < kSwfMaxSpriteNesting)
            QueueKeyHandlers(child, childPath, buttonKey, event, nesting + 1);
    }
}

void SwfStage::QueueKeyListeners(const char* method) {
    for (const SwfValue& listener : m_state.keyListeners) {
        // A listener that is not a clip has no path of its own, so its method runs with the main
        // timeline as target.
        const std::string target =
            listener.type == SwfValue::Type::Clip ? listener.string : kRootPath;
        SwfScriptJob job;
        job.target = target;
        job.method = method;
        job.object = listener;
        Queue(std::move(job));
    }
}

bool SwfStage::KeyDown(const SwfKey& key) {
    if (!m_built) Reset();
    m_state.lastKey = key.code;
    m_state.lastAscii = key.ascii;
    // False for a keyboard repeat, and for code 0, which runs handlers but is never held.
    const bool newlyHeld = key.code && !m_state.heldKeys.test(key.code);
    if (key.code) m_state.heldKeys.set(key.code);
    if (m_movie.hasScripts) {
        QueueKeyHandlers(m_state.root, kRootPath, key.buttonKey, SwfClipEvent::KeyDown, 0);
        QueueKeyListeners("onKeyDown");
    }
    const bool ran = FinishEvent();
    // Ticks replayed from before the press would run as if the key were still up.
    if (newlyHeld && !ran) Rebase();
    return ran || newlyHeld;
}

bool SwfStage::KeyUp(const SwfKey& key) {
    if (!key.code || !m_state.heldKeys.test(key.code)) return false;
    m_state.heldKeys.reset(key.code);
    m_state.lastKey = key.code;
    m_state.lastAscii = key.ascii;
    if (m_movie.hasScripts) {
        // Passing 0 as the button key leaves out the key conditions, which react to presses only.
        QueueKeyHandlers(m_state.root, kRootPath, 0, SwfClipEvent::KeyUp, 0);
        QueueKeyListeners("onKeyUp");
    }
    // FinishEvent restarts the history itself when a job ran; otherwise the changed held keys
    // still require it.
    if (!FinishEvent()) Rebase();
    return true;
}

bool SwfStage::ReleaseKeys() {
    bool any = false;
    for (std::size_t code = 1; code < m_state.heldKeys.size(); ++code)
        if (m_state.heldKeys.test(code)) {
            SwfKey key;
            key.code = static_cast<std::uint8_t>(code);
            // KeyUp stands first so that || cannot skip it once any is true. Each call runs its
            // scripts before the next key goes up: with 37 and 39 held, the handlers for 37 still
            // find 39 down.
            any = KeyUp(key) || any;
        }
    return any;
}

bool SwfStage::UsesKey(const SwfKey& key) const {
    // The range test comes first because it guards the index.
    if (key.buttonKey > 0 && key.buttonKey < 128 && m_movie.wantedKeys[key.buttonKey]) return true;
    if (!key.code) return false;
    if (m_keysAsked.test(key.code)) return true;
    return m_movie.keyNaming.namesKeyObject && m_movie.keyNaming.constants.test(key.code);
}
