// Short-lived sprites drawn from the scene's GroundSpray and ParticleBurst components: dust
// behind wheels on bare ground, splashes in water, sparks at a pick-up. The particles are the
// renderer's own state, moved on the scene's scaled time (they stop while the game is paused);
// nothing is written back to the scene.
#pragma once

#include <epoxy/gl.h>

#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "desktop/gl_math.h"
#include "desktop/gl_program.h"
#include "engine/render.h"

namespace th {
class Runtime;
}

namespace th::desktop {

// The ground and water the sprays look at, from the scene's meshes.
struct SprayGround {
    std::shared_ptr<const HeightfieldData> field;  // null: no ground (nothing but water sprays)
    Vec3 origin;                                   // the grid's centre in the world
    bool hasWater = false;
    float waterLevel = 0;
};

class ParticleSystem {
public:
    ParticleSystem() = default;
    ~ParticleSystem();
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    bool init(std::string* error);
    // Moves the particles on by the scene time since the last call, then emits from the sprays
    // and bursts on active objects.
    void update(Runtime& runtime, const SprayGround& ground);
    // Camera-facing soft discs, lit by `light`, blended over the frame (depth tested, not written).
    void draw(const Mat4& viewProjection, Vec3 cameraRight, Vec3 cameraUp, Vec3 light, bool toneMapped);
    std::size_t count() const { return particles_.size(); }

private:
    struct Particle {
        Vec3 position, velocity;
        float age, life, size, growth, gravity;
        Color color;
    };
    struct Spray {
        Vec3 last;
        float carry = 0;  // fractions of a particle owed from earlier frames
        bool seen = false;
    };
    void emit(Vec3 at, Vec3 velocity, float jitter, float life, float size, float growth, float gravity, Color color);

    GlProgram program_;
    GLuint vao_ = 0, vbo_ = 0;
    std::vector<Particle> particles_;
    std::unordered_map<const Component*, Spray> sprays_;
    struct Seen {
        int bursts;  // the count at the last update
        bool seen;
    };
    std::unordered_map<const ParticleBurst*, Seen> bursts_;
    std::minstd_rand random_{20231};  // its own, so the game's random draws stay as they are
    double lastSeconds_ = -1;
    std::vector<float> instances_;
};

}  // namespace th::desktop
