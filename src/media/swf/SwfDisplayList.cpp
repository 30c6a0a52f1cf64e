#include "media/swf/SwfDisplayList.h"

#include <algorithm>

#include "media/swf/SwfLimits.h"

namespace {

SwfDisplayList::iterator FindDepth(SwfDisplayList& list, std::uint16_t depth) {
    return std::lower_bound(list.begin(), list.end(), depth,
                            [](const SwfDisplayObject& o, std::uint16_t d) { return o.depth < d; });
}

}  // namespace

std::size_t CountDisplayObjects(const SwfDisplayList& list) {
    std::size_t n = list.size();
    for (const auto& o : list) n += CountDisplayObjects(o.children);
    return n;
}

void SwfTimelineStepper::Reset(SwfDisplayList& list) {
    list.clear();
    m_objects = 0;
    m_frame = 0;
    ApplyFrame(m_movie.timeline, 0, list, 0);
}

void SwfTimelineStepper::EnterFrame(SwfDisplayList& list, std::uint32_t frame) {
    m_objects = CountDisplayObjects(list);
    m_frame = frame;
    AdvanceSprites(list, 0);
    ApplyFrame(m_movie.timeline, frame, list, 0);
}

void SwfTimelineStepper::ApplyFrame(const SwfTimeline& timeline, std::uint32_t frame,
                                    SwfDisplayList& list, int nesting) {
    if (frame >= timeline.frames.size()) return;
    for (const auto& c : timeline.frames[frame].commands) Apply(c, list, nesting);
}

void SwfTimelineStepper::Release(SwfDisplayObject& object) {
    m_objects -= std::min(m_objects, CountDisplayObjects(object.children));
    object.children.clear();
    object.spriteFrame = 0;
}

void SwfTimelineStepper::Apply(const SwfDisplayCommand& c, SwfDisplayList& list, int nesting) {
    auto it = FindDepth(list, c.depth);
    bool occupied = it != list.end() && it->depth == c.depth;
    if (c.kind == SwfDisplayCommand::Kind::Remove) {
        if (occupied) {
            Release(*it);
            m_objects -= std::min<std::size_t>(m_objects, 1);
            list.erase(it);
        }
        return;
    }
    SwfDisplayObject* target = nullptr;
    bool fresh = false;
    if (occupied && (c.move || !c.hasCharacter)) {
        target = &*it;
        if (c.hasCharacter && c.characterId != target->characterId) {
            Release(*target);
            target->characterId = c.characterId;
            fresh = true;
        }
    } else if (c.hasCharacter) {
        if (occupied) {
            // A plain place onto a taken depth replaces what was there.
            Release(*it);
            *it = SwfDisplayObject{};
        } else {
            if (m_objects >= kSwfMaxDisplayObjects) return;
            ++m_objects;
            it = list.insert(it, SwfDisplayObject{});
        }
        target = &*it;
        target->depth = c.depth;
        target->characterId = c.characterId;
        fresh = true;
    } else {
        return;  // modifying an empty depth
    }
    if (c.hasMatrix) target->matrix = c.matrix;
    if (c.hasColorTransform) target->colorTransform = c.colorTransform;
    if (c.hasRatio) target->ratio = c.ratio;
    if (c.hasClipDepth) target->clipDepth = c.clipDepth;
    if (c.hasName) target->name = c.name;
    if (c.hasVisible) target->visible = c.visible;
    if (fresh) Instantiate(*target, nesting);
}

void SwfTimelineStepper::Instantiate(SwfDisplayObject& object, int nesting) {
    const SwfCharacter* character = m_movie.Find(object.characterId, m_frame);
    const auto* sprite = character ? std::get_if<SwfSprite>(character) : nullptr;
    // A sprite that places itself would nest without end; deep nesting draws nothing.
    if (!sprite || nesting + 1 >= kSwfMaxSpriteNesting) return;
    object.spriteFrame = 0;
    ApplyFrame(sprite->timeline, 0, object.children, nesting + 1);
}

void SwfTimelineStepper::AdvanceSprites(SwfDisplayList& list, int nesting) {
    for (auto& object : list) {
        const SwfCharacter* character = m_movie.Find(object.characterId, m_frame);
        const auto* sprite = character ? std::get_if<SwfSprite>(character) : nullptr;
        if (!sprite || nesting + 1 >= kSwfMaxSpriteNesting) continue;
        const SwfTimeline& timeline = sprite->timeline;
        if (timeline.frameCount <= 1) {
            AdvanceSprites(object.children, nesting + 1);
            continue;
        }
        std::uint32_t next = object.spriteFrame + 1;
        if (next >= timeline.frameCount) {
            Release(object);  // sprites loop: back to a fresh first frame
            next = 0;
        } else {
            AdvanceSprites(object.children, nesting + 1);
        }
        object.spriteFrame = next;
        ApplyFrame(timeline, next, object.children, nesting + 1);
    }
}

void SwfStage::Seek(std::uint32_t frame) {
    if (m_built && frame == m_frame) return;
    if (!m_built || frame < m_frame) {
        auto it = m_snapshots.upper_bound(frame);
        if (it != m_snapshots.begin()) {
            --it;
            m_frame = it->first;
            m_list = it->second;
        } else {
            m_stepper.Reset(m_list);
            m_frame = 0;
        }
        m_built = true;
    }
    while (m_frame < frame) {
        m_stepper.EnterFrame(m_list, ++m_frame);
        if (m_frame % kSnapshotInterval == 0 && m_snapshots.size() < kMaxSnapshots &&
            !m_snapshots.count(m_frame))
            m_snapshots.emplace(m_frame, m_list);
    }
}
