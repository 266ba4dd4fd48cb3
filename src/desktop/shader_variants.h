// Shader programs built from one source with different #defines, each on first use.
//
// The software rasteriser runs both sides of a branch for every pixel of a block (its control
// flow is masked, not skipped), so a choice that is the same for a whole frame (shadow taps,
// detail layers, tone mapping) is made when the program is compiled instead of by a uniform.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "desktop/gl_program.h"

namespace th::desktop {

class ShaderVariants {
   public:
    // The program of these sources with these #define lines ("#define NAME VALUE\n" each),
    // built the first time it is asked for; null when it does not build (the message is logged
    // once, and the same null comes back after that).
    GlProgram* get(const char* vertex, const char* fragment, const std::string& defines);

   private:
    std::map<std::tuple<const char*, const char*, std::string>, std::unique_ptr<GlProgram>> programs_;
};

}  // namespace th::desktop
