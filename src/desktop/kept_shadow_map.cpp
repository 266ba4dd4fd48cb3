// The kept and shown shadow depth maps, and the copies between them.
#include "desktop/kept_shadow_map.h"

#include <algorithm>

namespace th::desktop {

// Owns two depth textures of equal size and switches drawing between them. ensure() comes first;
// when it returns true or the still scenery changed, the caller draws into beginKept() and passes
// true to beginMoving(), otherwise false. Each moving caster is then reported to touched(), and
// the next beginMoving() uses that list to restore the shown map. The calls need a current GL
// context and leave a framebuffer bound.
KeptShadowMap::~KeptShadowMap() {
    release(kept_);
    release(shown_);
}

void KeptShadowMap::release(Map& map) {
    if (map.fbo) glDeleteFramebuffers(1, &map.fbo);
    if (map.texture) glDeleteTextures(1, &map.texture);
    // Zeroed names make a second release harmless, which lets make() call it on a map never
    // created.
    map = {};
}

void KeptShadowMap::make(Map& map) {
    release(map);
    glGenTextures(1, &map.texture);
    glBindTexture(GL_TEXTURE_2D, map.texture);
    // Null data only reserves storage; the depths are undefined until a clear or a full copy.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size_, size_, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    // Sampled with the hardware comparison: each read is a filtered 2x2 test.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &map.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, map.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, map.texture, 0);
    // There is no colour attachment, so colour drawing and reading are switched off to keep the
    // framebuffer complete.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
}

bool KeptShadowMap::ensure(int size) {
    if (size_ == size && kept_.fbo) return false;
    size_ = size;
    make(kept_);
    make(shown_);
    // Old boxes refer to textures that no longer exist.
    touched_.clear();
    return true;
}

void KeptShadowMap::beginKept() {
    glBindFramebuffer(GL_FRAMEBUFFER, kept_.fbo);
    glViewport(0, 0, size_, size_);
    // glClear skips depth while depth writes are masked off.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
}

void KeptShadowMap::beginShown() {
    glBindFramebuffer(GL_FRAMEBUFFER, shown_.fbo);
    glViewport(0, 0, size_, size_);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    // The whole map now differs from the kept one and no box records it, so a return to
    // beginMoving() needs a full copy.
    touched_.clear();
}

void KeptShadowMap::copy(const ShadowPlacement::Rect& r) {
    // Same format, size and place: the driver copies the texels as they are.
    glBlitFramebuffer(r.x0, r.y0, r.x1, r.y1, r.x0, r.y0, r.x1, r.y1, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
}

void KeptShadowMap::beginMoving(bool keptRedrawn) {
    // A scissor left on would clip the blits and leave old shadows behind.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, kept_.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shown_.fbo);
    if (keptRedrawn) copy({0, 0, size_, size_});
    else
        for (const ShadowPlacement::Rect& r : touched_) copy(r);
    touched_.clear();
    glBindFramebuffer(GL_FRAMEBUFFER, shown_.fbo);
    glViewport(0, 0, size_, size_);
}

void KeptShadowMap::touched(const ShadowPlacement::Rect& rect) {
    if (rect.empty()) return;
    // Boxes that overlap one already listed join it: one copy each, no texel twice.
    for (ShadowPlacement::Rect& r : touched_)
        if (rect.x0 <= r.x1 && r.x0 <= rect.x1 && rect.y0 <= r.y1 && r.y0 <= rect.y1) {
            // Boxes 0,0,10,10 and 8,4,20,12 merge into 0,0,20,12; the extra corners merely get
            // their kept depths again.
            r = {std::min(r.x0, rect.x0), std::min(r.y0, rect.y0), std::max(r.x1, rect.x1), std::max(r.y1, rect.y1)};
            return;
        }
    touched_.push_back(rect);
}

}  // namespace th::desktop
