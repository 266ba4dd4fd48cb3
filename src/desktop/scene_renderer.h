// Draws the loaded scene from its objects each frame: the active camera's view, the sky dome
// with the sun and clouds, every MeshRenderer on an active object (the ground with its detail
// texture, the water with its moving surface), the sun's soft shadow map fitted to the view,
// local lights (lamps, headlights), fog and the far distance. Reads engine components only.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "desktop/gl_math.h"
#include "desktop/gl_program.h"
#include "desktop/kept_shadow_map.h"
#include "desktop/mesh_library.h"
#include "desktop/particle_system.h"
#include "desktop/render_settings.h"
#include "desktop/shader_variants.h"
#include "desktop/shadow_casters.h"
#include "desktop/shadow_reach.h"
#include "engine/widgets.h"

namespace th {
class Runtime;
}

namespace th::desktop {

struct Frustum;

// What the frame's camera asks of the post-process.
struct ViewEffects {
    bool bloom = false;
};

class SceneRenderer {
public:
    SceneRenderer() = default;
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    bool init(std::string* error);
    // What the camera that will draw this frame asks of the post-process.
    static ViewEffects effectsOf(Runtime& runtime);
    // Draws into target, whose size is width x height; toneMapped when it goes to the screen
    // without a post-process (else the colours stay linear for it).
    void draw(Runtime& runtime, const RenderSettings& settings, GLuint target, int width, int height, bool toneMapped);
    int lastDrawCount() const { return drawCount_; }
    // How many frames drew the kept shadow map again (its scenery), since the start.
    int keptShadowRedraws() const { return keptShadowRedraws_; }

private:
    enum class Surface : std::uint8_t { Solid, Ground, Water };
    struct Item {
        const GpuMesh* mesh;
        Mat4 model;
        Color color;
        float emission;
        bool castsShadow;
        bool transparent;
        Surface surface;
        Vec3 min, max;  // world bounds (a ground grid's chunks are culled one by one instead)
        const void* source;  // the renderer it comes from, the same from frame to frame
        bool scenery;        // a prop of the level's scenery
    };
    struct LocalLight {
        Vec3 position, direction, color;
        float range, cosHalfCone;  // cosHalfCone -2: all round
        float distance;            // from the camera, to keep the nearest
    };
    // Draws the selected items, one instanced call per run of the same mesh; a ground grid
    // only in the chunks that overlap the view (all of them without one). Given a box `within`,
    // only the items that overlap it, and of a ground grid only its cells under the box.
    void drawRuns(const std::function<bool(const Item&)>& select, const Frustum* frustum, const WorldBox* within = nullptr);
    void collect(Runtime& runtime, Vec3 cameraPosition, float propDistance);
    // The sun's depth into the shown shadow map: the kept part drawn again only when it is out
    // of date (the placement moved, a caster in it moved or went, one came to rest). Without
    // the scenery's shadows only the rest is drawn.
    void shadowPass(bool placementMoved, bool sceneryShadows);
    // Whether an item is drawn into the shadow map.
    static bool castsShadowOf(const Item& item, bool sceneryShadows) {
        return item.castsShadow && !item.transparent && (sceneryShadows || !item.scenery);
    }
    // Where only some casters' shadows can fall: what receives them (the ground, the solids the
    // casters stand on) shaded again with the shadow map inside those rectangles.
    void reshadeShadowReceivers(const std::vector<ShadowReach>& reaches, const std::string& shadowedLit, const Frustum& frustum,
                                const std::function<void(GlProgram&)>& setLit);
    void makeSkyDome();
    // The level's one ground grid among the items, if there is exactly one.
    const Item* onlyGround() const;
    // The water's sheet cut to what the ground does not surely hide (see the definition).
    void cutWaterToShores();
    // How far up the screen (-1 bottom .. 1 top) the ground surely hides the sky in every row.
    float groundCoverTop(Vec3 eye, Vec3 forward, Vec3 up, float fovY, float aspect, float farDistance) const;

    MeshLibrary meshes_;
    GlProgram depth_;
    ShaderVariants variants_;  // lit meshes, the ground, water and sky, by this frame's options
    GLuint skyVao_ = 0, skyVbo_ = 0, skyIbo_ = 0;
    GLsizei skyIndexCount_ = 0;
    GLuint sunVao_ = 0, sunVbo_ = 0;  // the sun's disc, a quad
    GLuint detailTexture_ = 0;  // ground detail, water ripples, clouds
    GLuint cloudSampler_ = 0;
    ParticleSystem particles_;
    SprayGround sprayGround_;   // the ground and water of the last frame, for the particles
    ShadowPlacement shadowPlacement_;
    ShadowCasterTracker shadowCasters_;
    KeptShadowMap keptShadow_;
    int shadowSize_ = 0;
    int keptShadowRedraws_ = 0;
    std::vector<char> shadowKept_;  // per item of the frame: the kept shadow map holds it
    std::vector<Item> items_;
    std::vector<LocalLight> lights_;
    int drawCount_ = 0;
    Vec3 eye_;  // the camera, for the ground's detail levels
    struct Instance {
        float model[16];
        float color[4];
        float emission;
    };
    std::vector<Instance> instances_;
    GLuint instanceVbo_ = 0;
    std::vector<GLsizei> counts_;
    std::vector<const void*> offsets_;
    std::vector<std::pair<float, const GroundChunk*>> visibleChunks_;  // distance, chunk
};

}  // namespace th::desktop
