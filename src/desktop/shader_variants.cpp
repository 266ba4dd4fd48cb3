// Shader programs by source and #defines, built on first use.
#include "desktop/shader_variants.h"

#include "engine/log.h"

namespace th::desktop {

// Finds a program by its key or compiles it, and stores the result, null included, so a variant
// that fails is not compiled again on every call.
GlProgram* ShaderVariants::get(const char* vertex, const char* fragment, const std::string& defines) {
    // The sources are compared by address, not by text.
    auto key = std::make_tuple(vertex, fragment, defines);
    if (auto it = programs_.find(key); it != programs_.end()) return it->second.get();
    auto program = std::make_unique<GlProgram>();
    // GLSL wants #version first, so the defines follow it.
    const std::string header = "#version 330 core\n" + defines;
    std::string error;
    if (!program->build((header + vertex).c_str(), (header + fragment).c_str(), &error)) {
        Log::error("renderer: a shader does not build: " + error);
        program.reset();
    }
    return programs_.emplace(std::move(key), std::move(program)).first->second.get();
}

}  // namespace th::desktop
