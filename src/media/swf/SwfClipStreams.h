#pragma once
// Stream sounds inside movie clips (SoundStreamHead and SoundStreamBlock in a DefineSprite) kept
// with their clips. After each tick the player hands the stage here; every clip instance whose
// sprite has a stream sound has it playing while its timeline plays: started at the block of the
// frame it plays (when it starts playing on a frame with a block), started again at the new
// frame's block when its timeline jumps or loops, stopped when it stops or the clip goes. Clips
// are told apart by their target path. These sounds never pace the ticks. GUI thread only.

#include <cstdint>
#include <map>
#include <string>

class SwfSoundOutput;
class SwfStage;
struct SwfDisplayObject;
struct SwfStreamSound;

class SwfClipStreams {
  public:
    // Brings the clips' stream voices in line with the stage after a tick.
    void Follow(const SwfStage& stage, SwfSoundOutput& sound);
    // The voices were all dropped (stop, seek): clips start again on their next block.
    void Forget() { m_clips.clear(); }

  private:
    struct Clip {
        const SwfStreamSound* sound = nullptr;
        std::uint32_t frame = 0;
        bool playing = false;
        std::uint32_t stream = 0;  // the mixer's voice number; 0: silent
        bool seen = false;         // still on the stage in this pass
    };
    void Visit(const SwfStage& stage, SwfSoundOutput& sound, const SwfDisplayObject& clip,
               const std::string& path, int nesting);

    std::map<std::string, Clip> m_clips;
    std::uint32_t m_nextStream = 2;  // above kSwfMainStream
};
