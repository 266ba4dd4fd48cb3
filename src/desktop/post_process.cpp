// Scene targets (8-bit, half-float, multisampled), the bloom chain and the tone-mapping composite.
#include "desktop/post_process.h"

#include <algorithm>

namespace th::desktop {
namespace {

// Provides the framebuffer a scene is drawn into and turns the result into the output picture.
// sceneTarget comes first each frame: it sizes the targets and stores the bloom, smoothing and
// sample choices that finish then follows. finish resolves multisampling and, with bloom on,
// extracts the bright parts, blurs them at half size and adds them back while tone-mapping; with
// bloom off it smooths or copies the 8-bit scene. Every shader pass shares one vertex shader and
// one full-screen triangle, and targets are kept between frames until their size or format
// changes.
constexpr const char* kFullScreenVertex = R"(#version 330 core
out vec2 vUv;
void main() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Colours below luminance 0.6 add nothing to the bloom and those above 1.2 pass whole; at 0.9,
// midway, half gets through. Values above 1 can reach this shader because the bloom chain draws
// the scene in half floats.
constexpr const char* kBrightFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uScene;
out vec4 fragColor;
void main() {
    vec3 c = texture(uScene, vUv).rgb;
    float luminance = dot(c, vec3(0.2126, 0.7152, 0.0722));
    fragColor = vec4(c * smoothstep(0.6, 1.2, luminance), 1.0);
}
)";

// One axis of a separable blur, chosen by uStep: two passes of nine reads do the work of 81. The
// weights, with the outer four counted on both sides, add up to 0.999, so blurring hardly changes
// the overall brightness.
constexpr const char* kBlurFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uImage;
uniform vec2 uStep;
out vec4 fragColor;
void main() {
    const float w[5] = float[](0.227, 0.194, 0.122, 0.054, 0.016);
    vec3 c = texture(uImage, vUv).rgb * w[0];
    for (int i = 1; i < 5; ++i) {
        c += texture(uImage, vUv + uStep * float(i)).rgb * w[i];
        c += texture(uImage, vUv - uStep * float(i)).rgb * w[i];
    }
    fragColor = vec4(c, 1.0);
}
)";

// The curve squeezes any brightness into 0 to 1, channel by channel: 0 stays 0, 1 becomes about
// 0.80, and larger values approach 1 without a hard cut.
constexpr const char* kCompositeFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uScene;
uniform sampler2D uBloom;
uniform float uBloomStrength;
out vec4 fragColor;
void main() {
    vec3 c = texture(uScene, vUv).rgb + texture(uBloom, vUv).rgb * uBloomStrength;
    fragColor = vec4(vec3(1.0) - exp(-c * 1.6), 1.0);
}
)";

// Edge smoothing on the finished 8-bit picture (the usual luminance-edge filter): where the
// four diagonal neighbours differ enough, the mean of two samples along the edge replaces the
// pixel. The software rasteriser runs every branch for every pixel, and a filtered read at a
// coordinate worked out in the shader costs it about four times an unfiltered one; the two
// samples lie within a texel of the pixel, so they are blended here from its 3x3 neighbourhood,
// read unfiltered, with the same weights a filtered read gives.
constexpr const char* kSmoothFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uImage;
uniform vec2 uTexel;
out vec4 fragColor;
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
// A filtered read's weight for a texel this far from the sample point, along one axis.
float tent(float x) { return max(1.0 - abs(x), 0.0); }
void main() {
    ivec2 last = textureSize(uImage, 0) - 1;
    ivec2 p = clamp(ivec2(vUv / uTexel), ivec2(0), last);
    vec3 c[9];  // the neighbourhood, row by row from (-1, -1)
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) c[j * 3 + i] = texelFetch(uImage, clamp(p + ivec2(i - 1, j - 1), ivec2(0), last), 0).rgb;
    vec3 m = c[4];
    float nw = luma(c[0]), ne = luma(c[2]), sw = luma(c[6]), se = luma(c[8]);
    float lm = luma(m);
    float lo = min(lm, min(min(nw, ne), min(sw, se)));
    float hi = max(lm, max(max(nw, ne), max(sw, se)));
    vec2 dir = vec2(-((nw + ne) - (sw + se)), (nw + sw) - (ne + se));
    float reduce = max((nw + ne + sw + se) * 0.03125, 1.0 / 128.0);
    // The two samples' offsets from the texel's centre, in texels (at most one each way).
    vec2 d = clamp(dir / (min(abs(dir.x), abs(dir.y)) + reduce), -6.0, 6.0) * 0.1667;
    vec2 f = vUv / uTexel - vec2(p) - 0.5;  // 0 when the picture is not scaled
    vec2 q0 = clamp(f - d, -1.0, 1.0), q1 = clamp(f + d, -1.0, 1.0);
    vec3 a = vec3(0.0);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            vec2 t = vec2(float(i - 1), float(j - 1));
            a += c[j * 3 + i] * (tent(t.x - q0.x) * tent(t.y - q0.y) + tent(t.x - q1.x) * tent(t.y - q1.y));
        }
    fragColor = vec4(hi - lo < max(0.04, hi * 0.15) ? m : a * 0.5, 1.0);
}
)";

}  // namespace

// These calls need the GL context to be current still, so the object has to go before the context
// does.
PostProcess::~PostProcess() {
    release(scene_);
    release(smoothInput_);
    release(half_[0]);
    release(half_[1]);
    if (msaaFbo_) glDeleteFramebuffers(1, &msaaFbo_);
    if (msaaColor_) glDeleteRenderbuffers(1, &msaaColor_);
    if (msaaDepth_) glDeleteRenderbuffers(1, &msaaDepth_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

bool PostProcess::init(std::string* error) {
    if (!bright_.build(kFullScreenVertex, kBrightFragment, error)) return false;
    if (!blur_.build(kFullScreenVertex, kBlurFragment, error)) return false;
    if (!composite_.build(kFullScreenVertex, kCompositeFragment, error)) return false;
    if (!smooth_.build(kFullScreenVertex, kSmoothFragment, error)) return false;
    // The VAO holds no attributes, but a core profile does not draw without one bound.
    glGenVertexArrays(1, &vao_);
    return true;
}

void PostProcess::release(Target& t) {
    if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
    if (t.texture) glDeleteTextures(1, &t.texture);
    if (t.depth) glDeleteRenderbuffers(1, &t.depth);
    // Zeroed names and sizes make a second release do nothing and make makeTarget build the target
    // afresh.
    t = {};
}

// Does nothing when size and format already match, so it is cheap to call each frame. withDepth is
// not part of that test: a given target must be asked for with the same value every time. A
// rebuild leaves the new framebuffer bound and a reuse does not, so callers bind what they need
// afterwards.
void PostProcess::makeTarget(Target& t, int width, int height, bool withDepth, GLenum format) {
    if (t.fbo && t.width == width && t.height == height && t.format == format) return;
    release(t);
    t.width = width;
    t.height = height;
    t.format = format;
    glGenTextures(1, &t.texture);
    glBindTexture(GL_TEXTURE_2D, t.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), width, height, 0, GL_RGBA, format == GL_RGBA8 ? GL_UNSIGNED_BYTE : GL_HALF_FLOAT,
                 nullptr);
    // There are no mipmaps, and the default minifying filter would need them for the texture to be
    // complete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The blur reads past the border; clamping repeats the edge pixel there instead of bringing in
    // light from the opposite side.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
    if (withDepth) {
        glGenRenderbuffers(1, &t.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    }
}

GLuint PostProcess::sceneTarget(int width, int height, int msaaSamples, bool postProcess, bool smoothEdges) {
    bloom_ = postProcess;
    smoothEdges_ = smoothEdges;
    const GLenum format = postProcess ? GL_RGBA16F : GL_RGBA8;
    // Made even when multisampling is on, as finish resolves the samples into it. It is the only
    // target with depth, since the later passes draw flat pictures.
    makeTarget(scene_, width, height, true, format);
    if (msaaSamples <= 0) {
        // Zero tells finish to skip the resolve. The multisampled buffers stay allocated, and
        // asking for samples again gives them new storage because the count differs.
        msaaSamples_ = 0;
        return scene_.fbo;
    }
    // The format is compared too, so that switching bloom on or off keeps the multisampled colour
    // in the same format as scene_, into which it is resolved.
    if (!msaaFbo_ || msaaWidth_ != width || msaaHeight_ != height || msaaSamples_ != msaaSamples || msaaFormat_ != format) {
        // The names are created once; a later change of size, samples or format only replaces the
        // storage behind them.
        if (!msaaFbo_) glGenFramebuffers(1, &msaaFbo_);
        if (!msaaColor_) glGenRenderbuffers(1, &msaaColor_);
        if (!msaaDepth_) glGenRenderbuffers(1, &msaaDepth_);
        glBindRenderbuffer(GL_RENDERBUFFER, msaaColor_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, msaaSamples, format, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, msaaSamples, GL_DEPTH_COMPONENT24, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaaDepth_);
        msaaWidth_ = width;
        msaaHeight_ = height;
        msaaSamples_ = msaaSamples;
        msaaFormat_ = format;
    }
    return msaaFbo_;
}

void PostProcess::fullScreen() {
    glBindVertexArray(vao_);
    // Vertices 0, 1 and 2 land at (-1,-1), (3,-1) and (-1,3) in clip space. That one triangle
    // covers the whole screen, with vUv running from 0 to 1 over the visible part.
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

void PostProcess::smoothInto(GLuint source, int width, int height, GLuint output, int outputWidth, int outputHeight) {
    glBindFramebuffer(GL_FRAMEBUFFER, output);
    glViewport(0, 0, outputWidth, outputHeight);
    smooth_.use();
    smooth_.set("uImage", 0);
    // The texel size is the source's while the viewport is the output's, so this pass also does
    // the scaling when the two differ.
    smooth_.set("uTexel", 1.0f / float(width), 1.0f / float(height));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, source);
    fullScreen();
    glBindVertexArray(0);
}

void PostProcess::finish(GLuint output, int outputWidth, int outputHeight) {
    const bool bloom = bloom_;
    // Left on by the scene pass, either state could reject or mix the full-screen passes. Neither
    // is restored here, so the next scene pass has to set its own.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    if (msaaSamples_ > 0) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, scene_.fbo);
        // Source and destination rectangles are equal, as a multisample resolve requires. Only
        // colour is copied, because nothing below reads depth.
        glBlitFramebuffer(0, 0, scene_.width, scene_.height, 0, 0, scene_.width, scene_.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    if (!bloom && smoothEdges_) {
        smoothInto(scene_.texture, scene_.width, scene_.height, output, outputWidth, outputHeight);
        return;
    }
    if (!bloom) {
        // Already tone-mapped: scaled onto the output as it is.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, scene_.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, output);
        // At equal sizes a nearest copy keeps each pixel exactly; otherwise linear filtering
        // softens the scaling.
        const bool same = scene_.width == outputWidth && scene_.height == outputHeight;
        glBlitFramebuffer(0, 0, scene_.width, scene_.height, 0, 0, outputWidth, outputHeight, GL_COLOR_BUFFER_BIT,
                          same ? GL_NEAREST : GL_LINEAR);
        // The blit bound different framebuffers for reading and drawing; this puts both on the
        // output, as the other paths end.
        glBindFramebuffer(GL_FRAMEBUFFER, output);
        return;
    }
    glActiveTexture(GL_TEXTURE0);
    {
        // A scene of 1280 by 720 gets a 640 by 360 bloom picture. The lower bound matters for a
        // scene one pixel wide or high, where halving gives 0.
        const int w = std::max(1, scene_.width / 2), h = std::max(1, scene_.height / 2);
        makeTarget(half_[0], w, h, false);
        makeTarget(half_[1], w, h, false);
        glViewport(0, 0, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, half_[0].fbo);
        bright_.use();
        bright_.set("uScene", 0);
        glBindTexture(GL_TEXTURE_2D, scene_.texture);
        fullScreen();
        blur_.use();
        blur_.set("uImage", 0);
        // Each round blurs across into half_[1] and then down into half_[0], since a texture must
        // not be read while it is drawn into. The result is therefore back in half_[0], where the
        // composite picks it up.
        for (int pass = 0; pass < 2; ++pass) {
            glBindFramebuffer(GL_FRAMEBUFFER, half_[1].fbo);
            // Samples lie 1.5 texels apart, so the fourth reaches 6 half-size texels, about 12
            // scene pixels, to each side.
            blur_.set("uStep", 1.5f / float(w), 0.0f);
            glBindTexture(GL_TEXTURE_2D, half_[0].texture);
            fullScreen();
            glBindFramebuffer(GL_FRAMEBUFFER, half_[0].fbo);
            blur_.set("uStep", 0.0f, 1.5f / float(h));
            glBindTexture(GL_TEXTURE_2D, half_[1].texture);
            fullScreen();
        }
    }
    // With edge smoothing the composite goes through an 8-bit picture of the scene's size first.
    if (smoothEdges_) makeTarget(smoothInput_, scene_.width, scene_.height, false, GL_RGBA8);
    // Smoothing compares luminance with thresholds meant for finished colours, so it has to come
    // after tone-mapping; without it the composite writes and scales straight to the output.
    glBindFramebuffer(GL_FRAMEBUFFER, smoothEdges_ ? smoothInput_.fbo : output);
    if (smoothEdges_) glViewport(0, 0, scene_.width, scene_.height);
    else glViewport(0, 0, outputWidth, outputHeight);
    composite_.use();
    composite_.set("uScene", 0);
    composite_.set("uBloom", 1);
    composite_.set("uBloomStrength", 1.0f);
    // Unit 1 is bound first so that unit 0 is the active one again afterwards. The half-size bloom
    // is stretched to full size by the texture's linear filter.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, half_[0].texture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, scene_.texture);
    fullScreen();
    glBindVertexArray(0);
    if (smoothEdges_) smoothInto(smoothInput_.texture, scene_.width, scene_.height, output, outputWidth, outputHeight);
}

}  // namespace th::desktop
