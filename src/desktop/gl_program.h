// Small OpenGL helpers: shader programs with cached uniform locations, and the messages of
// failed compiles.
#pragma once

#include <epoxy/gl.h>

#include <string>
#include <unordered_map>

#include "desktop/gl_math.h"

namespace th::desktop {

class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // Compiles and links; false with the driver's message in error.
    bool build(const char* vertexSource, const char* fragmentSource, std::string* error);
    void use() const { glUseProgram(id_); }
    GLint uniform(const char* name);
    void set(const char* name, float v) { glUniform1f(uniform(name), v); }
    void set(const char* name, int v) { glUniform1i(uniform(name), v); }
    void set(const char* name, Vec3 v) { glUniform3f(uniform(name), v.x, v.y, v.z); }
    void set(const char* name, float x, float y) { glUniform2f(uniform(name), x, y); }
    void set(const char* name, float x, float y, float z, float w) { glUniform4f(uniform(name), x, y, z, w); }
    void set(const char* name, const Mat4& m) { glUniformMatrix4fv(uniform(name), 1, GL_FALSE, m.m); }

private:
    GLuint id_ = 0;
    std::unordered_map<std::string, GLint> locations_;
};

}  // namespace th::desktop
