#pragma once
// The display list: placed characters by depth, each sprite instance with its own list and
// frame. A pure function of the movie and the main frame number, so it can be rebuilt or
// copied as a snapshot. GUI thread only.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "media/swf/SwfMovie.h"

struct SwfDisplayObject {
    std::uint16_t depth = 0;
    std::uint16_t characterId = 0;
    SwfMatrix matrix;
    SwfColorTransform colorTransform;
    std::uint16_t ratio = 0;
    std::uint16_t clipDepth = 0;  // > 0: masks the objects above it up to this depth
    bool visible = true;
    std::string name;
    std::uint32_t spriteFrame = 0;
    std::vector<SwfDisplayObject> children;  // sprite instances only; sorted by depth
};

using SwfDisplayList = std::vector<SwfDisplayObject>;  // sorted by depth

// Moves a display list from one frame to the next by the timeline's commands.
class SwfTimelineStepper {
  public:
    explicit SwfTimelineStepper(const SwfMovie& movie) : m_movie(movie) {}

    // The list as frame 0 of the main timeline shows it.
    void Reset(SwfDisplayList& list);
    // From frame `frame` - 1 to `frame`: sprites already on the list advance (looping), then the
    // main timeline's commands for `frame` apply. Frames past the last ShowFrame change nothing.
    void EnterFrame(SwfDisplayList& list, std::uint32_t frame);

  private:
    void ApplyFrame(const SwfTimeline& timeline, std::uint32_t frame, SwfDisplayList& list,
                    int nesting);
    void Apply(const SwfDisplayCommand& c, SwfDisplayList& list, int nesting);
    void AdvanceSprites(SwfDisplayList& list, int nesting);
    void Instantiate(SwfDisplayObject& object, int nesting);
    void Release(SwfDisplayObject& object);

    const SwfMovie& m_movie;
    std::uint32_t m_frame = 0;  // main-timeline frame being entered
    std::size_t m_objects = 0;  // live objects on all lists, against kSwfMaxDisplayObjects
};

// Keeps the display list at a chosen main-timeline frame; going back restarts from the nearest
// earlier snapshot instead of from frame 0, never from the file.
class SwfStage {
  public:
    explicit SwfStage(const SwfMovie& movie) : m_movie(movie), m_stepper(movie) {}

    void Seek(std::uint32_t frame);
    const SwfDisplayList& List() const { return m_list; }
    std::uint32_t Frame() const { return m_frame; }
    bool IsBuilt() const { return m_built; }

  private:
    static constexpr std::uint32_t kSnapshotInterval = 32;
    static constexpr std::size_t kMaxSnapshots = 512;

    const SwfMovie& m_movie;
    SwfTimelineStepper m_stepper;
    SwfDisplayList m_list;
    std::uint32_t m_frame = 0;
    bool m_built = false;
    std::map<std::uint32_t, SwfDisplayList> m_snapshots;
};

// Counts objects on the list and every nested sprite list.
std::size_t CountDisplayObjects(const SwfDisplayList& list);
