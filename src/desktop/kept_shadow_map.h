// Two depth maps of the sun's view: the kept one holds what stands still and is drawn only when
// it is out of date; the shown one, which the scene samples, is a copy of it with the moving
// casters drawn over. Before they are drawn again each frame, the texels they covered the frame
// before are copied back from the kept map: a few small copies instead of the whole scenery.
#pragma once

#include <epoxy/gl.h>

#include <vector>

#include "desktop/shadow_casters.h"

namespace th::desktop {

class KeptShadowMap {
public:
    KeptShadowMap() = default;
    ~KeptShadowMap();
    KeptShadowMap(const KeptShadowMap&) = delete;
    KeptShadowMap& operator=(const KeptShadowMap&) = delete;

    // Both maps at this size; true when they were (re)made, and the kept map is then empty.
    bool ensure(int size);
    // Binds the kept map, cleared, to draw what stands still into.
    void beginKept();
    // Binds the shown map for the moving casters: a whole copy of the kept map after it was
    // drawn again, else only the texels the moving casters covered last frame copied back.
    void beginMoving(bool keptRedrawn);
    // Binds the shown map, cleared, to draw every caster into (the kept map is then not used).
    void beginShown();
    // A moving caster drawn into the shown map this frame covers these texels.
    void touched(const ShadowPlacement::Rect& rect);
    GLuint shownTexture() const { return shown_.texture; }

private:
    struct Map {
        GLuint fbo = 0, texture = 0;
    };
    void make(Map& map);
    void release(Map& map);
    void copy(const ShadowPlacement::Rect& rect);

    Map kept_, shown_;
    int size_ = 0;
    std::vector<ShadowPlacement::Rect> touched_;
};

}  // namespace th::desktop
