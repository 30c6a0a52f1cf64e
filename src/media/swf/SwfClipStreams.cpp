/*
 * Walks the clips below the root, matches each one that has a stream sound to an entry of m_clips
 * by its dotted path, and compares the frame and playing state stored last time with those found
 * now to start, restart or stop its voice. Follow clears the seen marks, Visit sets them again,
 * and entries left unmarked lose their voice and are erased.
 */
#include "media/swf/SwfClipStreams.h"

#include "media/swf/SwfLimits.h"
#include "media/swf/SwfSoundOutput.h"
#include "media/swf/SwfStage.h"

void SwfClipStreams::Follow(const SwfStage& stage, SwfSoundOutput& sound) {
    for (auto& [path, clip] : m_clips) clip.seen = false;
    for (const SwfDisplayObject& child : stage.Root().children)
        Visit(stage, sound, child, "_level0." + child.name, 1);
    for (auto it = m_clips.begin(); it != m_clips.end();) {
        if (it->second.seen) {
            ++it;
            continue;
        }
        // The clip has gone (or was replaced by something else at its path).
        if (it->second.stream) sound.StopClipStream(it->second.stream);
        it = m_clips.erase(it);
    }
}

void SwfClipStreams::Visit(const SwfStage& stage, SwfSoundOutput& sound,
                           const SwfDisplayObject& object, const std::string& path, int nesting) {
    if (nesting >= kSwfMaxSpriteNesting) return;
    const SwfCharacter* character = stage.Movie().Find(object.characterId, stage.Frame());
    const auto* sprite = character ? std::get_if<SwfSprite>(character) : nullptr;
    if (sprite && sprite->streamSound.present && !object.name.empty()) {
        auto [at, fresh] = m_clips.try_emplace(path);
        Clip& clip = at->second;
        // The path now belongs to a clip with another sound, so the old voice ends and the entry
        // starts over as new.
        if (!fresh && clip.sound != &sprite->streamSound) {
            if (clip.stream) sound.StopClipStream(clip.stream);
            clip = Clip{};
            fresh = true;
        }
        clip.seen = true;
        clip.sound = &sprite->streamSound;
        const std::uint32_t frame = object.spriteFrame;
        if (!object.playing) {
            if (clip.stream) sound.StopClipStream(clip.stream);
            clip.stream = 0;
        } else {
            // From frame 5, frames 5 and 6 count as in step; 9, or a loop back to 0, is a jump.
            const bool jumped =
                !fresh && clip.playing && frame != clip.frame + 1 && frame != clip.frame;
            // Playing on in step: the voice goes on (or stays silent until a jump or a restart).
            const bool startsHere = fresh || !clip.playing || jumped || !clip.stream;
            // A clip without a voice tries again on each tick until its frame has a block; a
            // jumping clip restarts under the number it already holds.
            if (startsHere && sprite->streamSound.blocks.count(frame)) {
                if (!clip.stream) clip.stream = m_nextStream++;
                if (!sound.StartClipStream(clip.stream, sprite->streamSound, frame, path))
                    clip.stream = 0;
            } else if (jumped && clip.stream) {
                sound.StopClipStream(clip.stream);
                clip.stream = 0;
            }
        }
        clip.frame = frame;
        clip.playing = object.playing;
    }
    // Unnamed children are passed over with everything below them, as they have no path of their
    // own.
    for (const SwfDisplayObject& child : object.children)
        if (!child.name.empty()) Visit(stage, sound, child, path + "." + child.name, nesting + 1);
}
