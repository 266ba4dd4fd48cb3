// Emitting, moving and drawing the scene's particles.
#include "desktop/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/game_clock.h"
#include "engine/runtime.h"

namespace th::desktop {
namespace {

constexpr std::size_t kMaxParticles = 700;  // a dust cloud's overdraw is paid per pixel

// A particle's colour is the same over its quad: lit and tone-mapped per vertex, so a pixel
// (and dust overlaps itself many times) only fades it towards the edge.
constexpr const char* kVertex = R"(#version 330 core
layout(location = 0) in vec4 iPositionSize;
layout(location = 1) in vec4 iColor;
uniform mat4 uViewProjection;
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec3 uLight;
uniform int uToneMap;
out vec2 vCorner;
out vec4 vColor;
void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1)) * 2.0 - 1.0;
    vCorner = corner;
    vec3 color = iColor.rgb * uLight;
    if (uToneMap == 1) color = vec3(1.0) - exp(-color * 1.6);
    vColor = vec4(color, iColor.a);
    vec3 world = iPositionSize.xyz + (uRight * corner.x + uUp * corner.y) * (iPositionSize.w * 0.5);
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// The fade is 1 at the centre and reaches 0 at distance 1, so the square quad shows as a soft
// disc. Halfway out it is 0.75; in the corners the negative value is clamped to 0.
constexpr const char* kFragment = R"(#version 330 core
in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
void main() {
    float fade = max(1.0 - dot(vCorner, vCorner), 0.0);
    fragColor = vec4(vColor.rgb, vColor.a * fade);
}
)";

// The default height lies so far down that the near-ground test in update() fails wherever there
// is no ground.
struct GroundPoint {
    float height = -1e9f;
    std::uint8_t surface = HeightfieldData::Grass;
};

// Samples the height bilinearly, with the grid centred on ground.origin. With 5 samples 2 apart,
// half is 4, so a point 1 past the origin in x has fx = 2.5: cell 2, halfway across. A missing
// field or a point outside it returns the default.
GroundPoint groundAt(const SprayGround& ground, float x, float z) {
    GroundPoint g;
    const HeightfieldData* h = ground.field.get();
    if (!h || h->samples < 2) return g;
    const int n = h->samples;
    const float half = 0.5f * float(n - 1) * h->spacing;
    const float fx = (x - ground.origin.x + half) / h->spacing, fz = (z - ground.origin.z + half) / h->spacing;
    if (fx < 0 || fz < 0 || fx > float(n - 1) || fz > float(n - 1)) return g;
    // Capped at n - 2 so that a point exactly on the far edge uses the last cell with a fraction
    // of 1, instead of reading past the row.
    const int i = std::min(int(fx), n - 2), j = std::min(int(fz), n - 2);
    const float tx = fx - float(i), tz = fz - float(j);
    auto at = [&](int a, int b) { return h->heights[std::size_t(b) * std::size_t(n) + std::size_t(a)]; };
    const float top = at(i, j) + (at(i + 1, j) - at(i, j)) * tx;
    const float bottom = at(i, j + 1) + (at(i + 1, j + 1) - at(i, j + 1)) * tx;
    g.height = top + (bottom - top) * tz + ground.origin.y;
    // Surface kinds cannot be blended, so the nearest sample decides. Without a surface list the
    // ground counts as grass.
    if (!h->surfaces.empty())
        g.surface = h->surfaces[std::size_t(std::lround(fz)) * std::size_t(n) + std::size_t(std::lround(fx))];
    return g;
}

}  // namespace

ParticleSystem::~ParticleSystem() {
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
}

bool ParticleSystem::init(std::string* error) {
    // A failed build returns before any GL object is created.
    if (!program_.build(kVertex, kFragment, error)) return false;
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    for (GLuint a = 0; a < 2; ++a) {
        glEnableVertexAttribArray(a);
        // Each particle is eight floats: position and size, then colour at byte 16. The call
        // captures the bound buffer, so vbo_ must be bound first. draw() has to fill the floats in
        // this order.
        glVertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), reinterpret_cast<const void*>(std::uintptr_t(a * 4 * sizeof(float))));
        // Advances once per particle rather than per vertex; the vertex shader derives the quad's
        // corners from gl_VertexID.
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    return true;
}

void ParticleSystem::emit(Vec3 at, Vec3 velocity, float jitter, float life, float size, float growth, float gravity, Color color) {
    // When the pool is full the new particle is dropped and the older ones live on.
    if (particles_.size() >= kMaxParticles) return;
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    const Vec3 v = velocity + Vec3{unit(random_), unit(random_) * 0.5f, unit(random_)} * jitter;
    // Spreads the life over 0.75 to 1.25 times the given value, so particles emitted together do
    // not all vanish at once.
    const float l = life * (0.75f + 0.25f * (unit(random_) + 1.0f));
    particles_.push_back({at, v, 0.0f, l, size, growth, gravity, color});
}

// Moves and expires the existing particles before emitting, so new ones are first drawn at age 0.
// Sprays and bursts are then tracked by component address in two maps, each cleared of entries not
// seen in this pass.
void ParticleSystem::update(Runtime& runtime, const SprayGround& ground) {
    const double now = nanosToSeconds(runtime.clock().scaledNow());
    // The first update takes no time step, and later ones are capped at 0.1 s so that a long stall
    // does not fling particles away.
    const float dt = lastSeconds_ < 0 ? 0.0f : std::clamp(float(now - lastSeconds_), 0.0f, 0.1f);
    lastSeconds_ = now;
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity.y += p.gravity * dt;
        p.velocity = p.velocity * (1.0f - std::min(1.0f, 1.5f * dt));  // air drag
        p.position = p.position + p.velocity * dt;
        p.size += p.growth * dt;
    }
    // Removing these here keeps age below life for draw(), whose fade-out would otherwise go
    // negative.
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(), [](const Particle& p) { return p.age >= p.life; }),
                     particles_.end());

    for (auto& [key, spray] : sprays_) spray.seen = false;
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (GroundSpray* source : runtime.findObjectsOfType<GroundSpray>()) {
        const Vec3 p = source->object().transform().position();
        auto [entry, fresh] = sprays_.try_emplace(source);
        Spray& spray = entry->second;
        const Vec3 moved = fresh || dt <= 0 ? Vec3{} : p - spray.last;
        // Stored before the speed check can skip the rest, so after a teleport the next frame
        // measures from the new place.
        spray.last = p;
        spray.seen = true;
        const float speed = dt > 0 ? std::sqrt(moved.x * moved.x + moved.z * moved.z) / dt : 0.0f;
        if (speed < 1.5f || speed > 60.0f) continue;  // standing, or moved by a teleport
        // Horizontally this is 0.3 long whatever the speed, and the velocities below scale it up.
        // At speed 10, dust drifts back at 0.3 * 10 * 0.25 = 0.75.
        const Vec3 back = moved * (-0.3f / std::max(dt, 1e-3f) / std::max(speed, 1e-3f));  // against the travel
        const float bottom = p.y - source->radius;
        const GroundPoint g = groundAt(ground, p.x, p.z);
        float rate = 0;  // particles a second
        Color color;
        Vec3 velocity;
        float jitter = 0.7f, life = 1.6f, size = 0.6f, growth = 1.5f, gravity = 0.25f;
        // Water is tested before ground, so wading through shallows splashes instead of raising
        // dust. A source whose centre is 1.5 or more below the surface makes no splash.
        if (ground.hasWater && bottom < ground.waterLevel + 0.05f && p.y > ground.waterLevel - 1.5f) {
            rate = std::min(90.0f, speed * 8.0f);
            color = {0.85f, 0.92f, 1.0f, 0.7f};
            velocity = Vec3{0, 2.2f + speed * 0.12f, 0} + back * speed * 0.2f;
            jitter = 1.6f, life = 0.8f, size = 0.22f, growth = 0.5f, gravity = -9.8f;
        } else if (bottom < g.height + 0.25f) {
            switch (g.surface) {
                case HeightfieldData::Dirt:
                case HeightfieldData::Road: rate = speed * 2.5f, color = {0.72f, 0.62f, 0.48f, 0.45f}; break;
                case HeightfieldData::Sand: rate = speed * 2.5f, color = {0.85f, 0.78f, 0.6f, 0.4f}; break;
                case HeightfieldData::Grass: rate = speed * 0.3f, color = {0.55f, 0.5f, 0.38f, 0.25f}; break;
                default: break;  // bare rock throws up nothing
            }
            // Road at speed 10 gives 25 a second; the cap is reached at speed 18.
            rate = std::min(rate, 45.0f);
            velocity = Vec3{0, 0.6f, 0} + back * speed * 0.25f;
        }
        // Carries fractions between frames, so the rate does not depend on the frame rate. At 25 a
        // second and 60 frames, carry grows by about 0.42 a frame: the third frame emits one
        // particle and keeps 0.25.
        spray.carry += rate * source->amount * dt;
        for (; spray.carry >= 1.0f; spray.carry -= 1.0f) {
            // Starts just above the water when the source's bottom is below it.
            const Vec3 at{p.x + unit(random_) * 0.2f, std::max(bottom, ground.hasWater ? ground.waterLevel : bottom) + 0.1f,
                          p.z + unit(random_) * 0.2f};
            emit(at, velocity, jitter, life, size, growth, gravity, color);
        }
    }
    for (auto it = sprays_.begin(); it != sprays_.end();) it = it->second.seen ? std::next(it) : sprays_.erase(it);

    // Keyed by address: entries of bursts no longer in the scene go, so a new one at a reused
    // address starts afresh instead of bursting at once.
    for (auto& [key, seen] : bursts_) seen.seen = false;
    for (ParticleBurst* burst : runtime.findObjectsOfType<ParticleBurst>()) {
        // A burst component seen for the first time only has its counter recorded, so bursts
        // counted before then are not replayed.
        auto [it, added] = bursts_.try_emplace(burst, Seen{burst->bursts, true});
        it->second.seen = true;
        // Any change of the counter fires one burst, however far it moved since the last update.
        if (added || it->second.bursts == burst->bursts) continue;
        it->second.bursts = burst->bursts;
        const Vec3 p = burst->object().transform().position();
        for (int i = 0; i < std::clamp(burst->count, 0, 100); ++i)
            emit(p, {0, burst->speed * 0.5f, 0}, burst->speed, 0.6f, 0.25f, -0.2f, -6.0f, burst->color);
    }
    for (auto it = bursts_.begin(); it != bursts_.end();) it = it->second.seen ? std::next(it) : bursts_.erase(it);
}

void ParticleSystem::draw(const Mat4& viewProjection, Vec3 cameraRight, Vec3 cameraUp, Vec3 light, bool toneMapped) {
    if (particles_.empty()) return;
    instances_.clear();
    for (const Particle& p : particles_) {
        // Fades in over the first 0.125 s to hide the pop, then linearly out to the end of its
        // life.
        const float fadeIn = std::min(1.0f, p.age * 8.0f), fadeOut = 1.0f - p.age / p.life;
        instances_.insert(instances_.end(), {p.position.x, p.position.y, p.position.z, std::max(p.size, 0.02f), p.color.r, p.color.g,
                                             p.color.b, p.color.a * fadeIn * fadeOut});
    }
    program_.use();
    program_.set("uViewProjection", viewProjection);
    program_.set("uRight", cameraRight);
    program_.set("uUp", cameraUp);
    program_.set("uLight", light);
    program_.set("uToneMap", toneMapped ? 1 : 0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Replaces the whole buffer each draw. The vertex array refers to vbo_ by name, so the
    // attributes need no new setup.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instances_.size() * sizeof(float)), instances_.data(), GL_STREAM_DRAW);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Particles do not write depth, so overlapping ones blend instead of cutting each other out.
    // The mask must be turned back on afterwards, as it also blocks depth clears.
    glDepthMask(GL_FALSE);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, GLsizei(particles_.size()));
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

}  // namespace th::desktop
