// The frame's image chain: the scene is drawn at the render height into a floating-point target
// (multisampled when the quality asks), then bloom (bright pass, blurred at half size) is added
// when the camera's effect is on, and the result is tone-mapped into the window-sized frame,
// through an edge-smoothing pass when the quality asks.
#pragma once

#include <epoxy/gl.h>

#include <string>

#include "desktop/gl_program.h"

namespace th::desktop {

class PostProcess {
public:
    PostProcess() = default;
    ~PostProcess();
    PostProcess(const PostProcess&) = delete;
    PostProcess& operator=(const PostProcess&) = delete;

    bool init(std::string* error);
    // The framebuffer to draw the scene into, sized and multisampled as asked. Without a
    // post-process (no bloom) it holds tone-mapped 8-bit colour, which is much cheaper to fill
    // in software; with one, linear colour in half floats.
    GLuint sceneTarget(int width, int height, int msaaSamples, bool postProcess, bool smoothEdges = false);
    // Resolves the scene, adds bloom (when the target was made for it) and writes into output.
    void finish(GLuint output, int outputWidth, int outputHeight);

private:
    struct Target {
        GLuint fbo = 0, texture = 0, depth = 0;
        int width = 0, height = 0;
        GLenum format = 0;
    };
    void makeTarget(Target& target, int width, int height, bool withDepth, GLenum format = GL_RGBA16F);
    void release(Target& target);
    void fullScreen();
    void smoothInto(GLuint source, int width, int height, GLuint output, int outputWidth, int outputHeight);

    GlProgram bright_, blur_, composite_, smooth_;
    GLuint vao_ = 0;
    Target scene_, smoothInput_, half_[2];
    GLuint msaaFbo_ = 0, msaaColor_ = 0, msaaDepth_ = 0;
    int msaaWidth_ = 0, msaaHeight_ = 0, msaaSamples_ = 0;
    GLenum msaaFormat_ = 0;
    bool bloom_ = false;  // the frame's target was made for the bloom chain
    bool smoothEdges_ = false;
};

}  // namespace th::desktop
