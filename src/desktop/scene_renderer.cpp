// The scene pass: what to draw from the objects, the shadow map, instanced meshes, the sky.
#include "desktop/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "desktop/detail_texture.h"
#include "desktop/scene_shaders.h"
#include "engine/media.h"
#include "engine/render.h"
#include "engine/runtime.h"

namespace th::desktop {
namespace {

// Ground within this distance (metres, to the chunk's nearest edge) is drawn at full detail.
constexpr float kFullDetail = 60.0f;
// How far (in the shadow map's depth, of a map fitted to the view with no margin) a surface
// must lie behind the nearest caster to be in its shadow.
constexpr float kShadowBias = 0.0012f;
// Shadow maps at least this large keep their scenery's depth from frame to frame; a smaller one
// costs less to draw again than its bookkeeping and copies do.
constexpr int kKeptShadowMinSize = 1024;

Vec3 rgb(const Color& c) { return {c.r, c.g, c.b}; }
Vec3 mix(Vec3 a, Vec3 b, float t) { return a * (1 - t) + b * t; }

// The camera that renders: the active one tagged MainCamera, else the first active one.
Camera* viewingCamera(Runtime& runtime) {
    Camera* first = nullptr;
    for (Camera* camera : runtime.findObjectsOfType<Camera>()) {
        if (camera->object().compareTag("MainCamera")) return camera;
        if (!first) first = camera;
    }
    return first;
}

// The view's rotation and projection, with no translation: the sky is infinitely far.
Mat4 withoutTranslation(Mat4 view) {
    view.at(0, 3) = view.at(1, 3) = view.at(2, 3) = 0;
    return view;
}

std::string withHeader(const char* source) { return std::string("#version 330 core\n") + source; }

// The #defines of the lit programs for a frame (see scene_shaders.h).
std::string toneDefine(bool toneMapped) { return toneMapped ? "#define TONE_MAP 1\n" : "#define TONE_MAP 0\n"; }
// The sky's programs share their uniforms and helpers, which come after the #defines.
std::string skyDefines(bool toneMapped) { return toneDefine(toneMapped) + shaders::kSkyCommon; }
std::string litDefines(bool toneMapped, int shadowTaps, bool wideShadowEdge, int detailLayers, bool localLights) {
    return toneDefine(toneMapped) + "#define SHADOW_TAPS " + std::to_string(shadowTaps) + "\n#define SHADOW_WIDE " +
           (wideShadowEdge ? "1" : "0") + "\n#define DETAIL_LAYERS " +
           std::to_string(detailLayers) + "\n#define LOCAL_LIGHTS " + (localLights ? "1" : "0") + "\n";
}

}  // namespace

// The six planes of a view volume (inside: a.x*x + a.y*y + a.z*z + d >= 0).
struct Frustum {
    float planes[6][4];
    explicit Frustum(const Mat4& m) {
        for (int i = 0; i < 3; ++i)
            for (int sign : {-1, 1}) {
                float* p = planes[i * 2 + (sign > 0 ? 1 : 0)];
                for (int c = 0; c < 4; ++c) p[c] = m.at(3, c) + float(sign) * m.at(i, c);
            }
    }
    bool overlaps(Vec3 min, Vec3 max) const {
        for (const auto& p : planes) {
            const Vec3 far{p[0] >= 0 ? max.x : min.x, p[1] >= 0 ? max.y : min.y, p[2] >= 0 ? max.z : min.z};
            if (p[0] * far.x + p[1] * far.y + p[2] * far.z + p[3] < 0) return false;
        }
        return true;
    }
};

SceneRenderer::~SceneRenderer() {
    if (skyVao_) glDeleteVertexArrays(1, &skyVao_);
    if (skyVbo_) glDeleteBuffers(1, &skyVbo_);
    if (skyIbo_) glDeleteBuffers(1, &skyIbo_);
    if (sunVao_) glDeleteVertexArrays(1, &sunVao_);
    if (sunVbo_) glDeleteBuffers(1, &sunVbo_);
    if (detailTexture_) glDeleteTextures(1, &detailTexture_);
    if (cloudSampler_) glDeleteSamplers(1, &cloudSampler_);
    if (instanceVbo_) glDeleteBuffers(1, &instanceVbo_);
}

bool SceneRenderer::init(std::string* error) {
    if (!depth_.build(withHeader(shaders::kDepthVertex).c_str(), withHeader(shaders::kDepthFragment).c_str(), error))
        return false;
    // The other programs are built per variant as frames ask for them; one full set here, so
    // that a source that does not build fails at start.
    const std::string lit = litDefines(true, 1, false, 1, true);
    if (!variants_.get(shaders::kMeshVertex, shaders::kMeshFragment, lit) ||
        !variants_.get(shaders::kMeshVertex, shaders::kMeshFragment, lit + "#define GROUND\n") ||
        !variants_.get(shaders::kWaterVertex, shaders::kWaterFragment, toneDefine(true) + "#define FOG 1\n") ||
        !variants_.get(shaders::kSkyVertex, shaders::kSkyFragment, skyDefines(true)) ||
        !variants_.get(shaders::kSunVertex, shaders::kSunFragment, skyDefines(true))) {
        *error = "a scene shader does not build (see the log)";
        return false;
    }
    if (!particles_.init(error)) return false;
    meshes_.init();
    makeSkyDome();
    detailTexture_ = makeDetailTexture(256);
    // The clouds read the same texture with no mipmaps: their cover changes over several
    // texels, so it does not shimmer when minified, and a pixel skips choosing a level.
    glGenSamplers(1, &cloudSampler_);
    glSamplerParameteri(cloudSampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(cloudSampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(cloudSampler_, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glSamplerParameteri(cloudSampler_, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return true;
}

void SceneRenderer::makeSkyDome() {
    // Rings from below the horizon (seen past the cliffs) to the zenith, close together near
    // the horizon where the colour changes fastest; fine enough that the clouds' place on
    // their layer, worked out per vertex, follows the layer's curve.
    constexpr int kSlices = 64;
    const float elevations[] = {-kPi / 2, -0.5f, -0.12f, -0.03f, 0.0f,  0.03f, 0.06f, 0.1f,  0.15f, 0.21f, 0.28f, 0.36f,
                                0.45f, 0.56f,  0.7f,   0.85f, 1.0f,  1.15f, 1.3f,  1.45f, kPi / 2};
    constexpr int kRings = int(sizeof(elevations) / sizeof(elevations[0]));
    std::vector<float> directions;
    for (int r = 0; r < kRings; ++r)
        for (int i = 0; i <= kSlices; ++i) {
            const float azimuth = 2 * kPi * float(i) / float(kSlices);
            const float c = std::cos(elevations[r]);
            directions.insert(directions.end(), {c * std::cos(azimuth), std::sin(elevations[r]), c * std::sin(azimuth)});
        }
    std::vector<unsigned> indices;
    for (int r = 0; r + 1 < kRings; ++r)
        for (int i = 0; i < kSlices; ++i) {
            const unsigned a = unsigned(r * (kSlices + 1) + i), b = a + unsigned(kSlices + 1);
            indices.insert(indices.end(), {a, a + 1, b + 1, a, b + 1, b});
        }
    glGenVertexArrays(1, &skyVao_);
    glBindVertexArray(skyVao_);
    glGenBuffers(1, &skyVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, skyVbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(directions.size() * sizeof(float)), directions.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &skyIbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, skyIbo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(unsigned)), indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
    skyIndexCount_ = GLsizei(indices.size());
    // The sun's quad: two triangles as a strip.
    const float corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glGenVertexArrays(1, &sunVao_);
    glBindVertexArray(sunVao_);
    glGenBuffers(1, &sunVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, sunVbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindVertexArray(0);
}

void SceneRenderer::collect(Runtime& runtime, Vec3 cameraPosition, float propDistance) {
    items_.clear();
    lights_.clear();
    sprayGround_ = {};
    const float seconds = float(nanosToSeconds(runtime.clock().scaledNow()));
    const float prop2 = propDistance * propDistance;
    runtime.forEachObject([&](SceneObject& object) {
        if (!object.activeInHierarchy()) return;
        const MaterialColor* paint = nullptr;
        const Light* ownLight = nullptr;
        bool hasMesh = false;
        for (const auto& c : object.components()) {
            if (auto* p = dynamic_cast<const MaterialColor*>(c.get())) paint = p;
            else if (auto* l = dynamic_cast<const Light*>(c.get())) ownLight = l;
            else if (dynamic_cast<const MeshRenderer*>(c.get())) hasMesh = true;
        }
        const Transform& t = object.transform();
        if (ownLight && ownLight->enabled && ownLight->kind != Light::Kind::Directional) {
            const Vec3 p = t.position();
            const float half = ownLight->spotAngle * 0.5f * kPi / 180.0f;
            lights_.push_back({p, t.forward(), rgb(ownLight->color) * ownLight->intensity, ownLight->range,
                               ownLight->kind == Light::Kind::Spot ? std::cos(half) : -2.0f, (p - cameraPosition).length()});
        }
        if (!hasMesh) return;
        const Vec3 position = t.position();
        const Mat4 world = trs(position, t.rotation(), {1, 1, 1});
        for (const auto& c : object.components()) {
            auto* r = dynamic_cast<const MeshRenderer*>(c.get());
            if (!r) continue;
            if (r->detail) {
                const Vec3 d = position - cameraPosition;
                if (d.x * d.x + d.z * d.z > prop2) continue;
            }
            const GpuMesh* gpu = nullptr;
            Mat4 model = world;
            if (r->shape == MeshShape::Heightfield) {
                const auto& field = r->heightfield ? r->heightfield->data() : nullptr;
                if (!field || field->samples < 2) continue;
                gpu = &meshes_.ground(field);
                model = trs(position + r->offset, {}, {1, 1, 1});
                sprayGround_.field = field;
                sprayGround_.origin = position + r->offset;
            } else {
                if (r->shape == MeshShape::Parts && !r->parts) continue;
                gpu = r->shape == MeshShape::Parts ? &meshes_.parts(r->parts) : &meshes_.shape(r->shape);
                Quat rotation = r->rotation;
                if (r->spinDegreesPerSecond != 0)
                    rotation = Quat::euler(0, std::fmod(seconds * r->spinDegreesPerSecond, 360.0f), 0) * rotation;
                model = world * trs(r->offset, rotation, r->size);
            }
            Color color = paint && r->shape != MeshShape::Heightfield && r->color == Color{} ? paint->color : r->color;
            // A see-through mesh (the ghost) joins the blended pass after the water.
            color.a *= std::clamp(r->opacity, 0.0f, 1.0f);
            // A glowing part on an object with a light glows only while the light is on.
            const float emission = ownLight && !ownLight->enabled ? 0.0f : r->emission;
            if (r->shape == MeshShape::Water) {
                sprayGround_.hasWater = true;
                sprayGround_.waterLevel = position.y + r->offset.y;
            }
            const Surface surface = r->shape == MeshShape::Heightfield ? Surface::Ground
                                    : r->shape == MeshShape::Water     ? Surface::Water
                                                                       : Surface::Solid;
            // The mesh's box carried into the world: centre moved, half extents through |rotation * scale|.
            const Vec3 middle = (gpu->boundsMin + gpu->boundsMax) * 0.5f, h = (gpu->boundsMax - gpu->boundsMin) * 0.5f;
            const Vec3 centre = model.transformPoint(middle);
            Vec3 reach;
            for (int row = 0; row < 3; ++row) {
                const float e = std::fabs(model.at(row, 0)) * h.x + std::fabs(model.at(row, 1)) * h.y + std::fabs(model.at(row, 2)) * h.z;
                (row == 0 ? reach.x : row == 1 ? reach.y : reach.z) = e;
            }
            items_.push_back({gpu, model, color, emission, r->castsShadow, color.a < 0.999f || surface == Surface::Water, surface,
                              centre - reach, centre + reach, r, r->detail});
        }
    });
    // Opaque first, the ground after what stands on it (what is hidden behind the truck and the
    // props is then not shaded); one run per mesh, drawn as one instanced call.
    std::stable_sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        if (a.transparent != b.transparent) return a.transparent < b.transparent;
        const bool groundA = !a.mesh->chunks.empty(), groundB = !b.mesh->chunks.empty();
        return groundA != groundB ? groundB : a.mesh < b.mesh;
    });
    cutWaterToShores();
    if (lights_.size() > std::size_t(shaders::kMaxLocalLights)) {
        std::partial_sort(lights_.begin(), lights_.begin() + shaders::kMaxLocalLights, lights_.end(),
                          [](const LocalLight& a, const LocalLight& b) { return a.distance < b.distance; });
        lights_.resize(std::size_t(shaders::kMaxLocalLights));
    }
}

void SceneRenderer::shadowPass(bool placementMoved, bool sceneryShadows) {
    const Mat4& lightViewProjection = shadowPlacement_.lightViewProjection();
    const Frustum lightVolume(lightViewProjection);
    const auto isCaster = [sceneryShadows](const Item& item) { return castsShadowOf(item, sceneryShadows); };
    // A ground grid is culled chunk by chunk when drawn: as a whole it always takes part.
    const auto inVolume = [&](const Item& item) { return !item.mesh->chunks.empty() || lightVolume.overlaps(item.min, item.max); };
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Pushed back by its slope so what casts a shadow does not shade itself in stripes.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    depth_.use();
    depth_.set("uLightViewProjection", lightViewProjection);
    const bool recreated = keptShadow_.ensure(shadowSize_);
    if (shadowSize_ < kKeptShadowMinSize) {
        // A small map is drawn whole each frame: cheaper than keeping track of it.
        keptShadow_.beginShown();
        drawRuns(isCaster, &lightVolume);
        glDisable(GL_POLYGON_OFFSET_FILL);
        return;
    }
    bool redraw = recreated || placementMoved;
    shadowCasters_.beginFrame();
    shadowKept_.assign(items_.size(), 0);
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (isCaster(items_[i])) shadowKept_[i] = shadowCasters_.isKept(items_[i].source, items_[i].mesh, items_[i].model);
    redraw = shadowCasters_.endFrame() || redraw;
    // A caster in view that has come to rest joins the kept map.
    for (std::size_t i = 0; i < items_.size() && !redraw; ++i)
        redraw = isCaster(items_[i]) && !shadowKept_[i] && shadowCasters_.isStill(items_[i].source) && inVolume(items_[i]);

    const auto kept = [this](const Item& item) { return shadowKept_[std::size_t(&item - items_.data())] != 0; };
    if (redraw) {
        ++keptShadowRedraws_;
        shadowCasters_.clearKept();
        for (std::size_t i = 0; i < items_.size(); ++i) {
            const Item& item = items_[i];
            shadowKept_[i] = isCaster(item) && shadowCasters_.isStill(item.source) && inVolume(item);
            if (shadowKept_[i]) shadowCasters_.markKept(item.source);
        }
        keptShadow_.beginKept();
        drawRuns(kept, &lightVolume);
    }
    keptShadow_.beginMoving(redraw);
    for (const Item& item : items_)
        if (isCaster(item) && !kept(item) && inVolume(item)) keptShadow_.touched(shadowPlacement_.texelsOf(item.min, item.max));
    drawRuns([&](const Item& item) { return isCaster(item) && !kept(item); }, &lightVolume);
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void SceneRenderer::drawRuns(const std::function<bool(const Item&)>& select, const Frustum* frustum, const WorldBox* within) {
    struct Run {
        const GpuMesh* mesh;
        std::size_t first, count;
        bool transparent;
    };
    std::vector<Run> runs;
    instances_.clear();
    for (const Item& item : items_) {
        if (!select(item)) continue;
        if (item.mesh->chunks.empty() &&
            ((frustum && !frustum->overlaps(item.min, item.max)) || (within && !within->overlaps(item.min, item.max))))
            continue;
        if (runs.empty() || runs.back().mesh != item.mesh || runs.back().transparent != item.transparent)
            runs.push_back({item.mesh, instances_.size(), 0, item.transparent});
        Instance instance;
        std::copy(item.model.m, item.model.m + 16, instance.model);
        instance.color[0] = item.color.r;
        instance.color[1] = item.color.g;
        instance.color[2] = item.color.b;
        instance.color[3] = item.color.a;
        instance.emission = item.emission;
        instances_.push_back(instance);
        ++runs.back().count;
    }
    if (instances_.empty()) return;
    if (!instanceVbo_) glGenBuffers(1, &instanceVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instances_.size() * sizeof(Instance)), instances_.data(), GL_STREAM_DRAW);
    bool blending = false;
    for (const Run& run : runs) {
        if (run.transparent && !blending) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            blending = true;
        }
        glBindVertexArray(run.mesh->vao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        const std::uintptr_t base = run.first * sizeof(Instance);
        for (GLuint column = 0; column < 4; ++column) {
            glEnableVertexAttribArray(3 + column);
            glVertexAttribPointer(3 + column, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  reinterpret_cast<const void*>(base + column * 4 * sizeof(float)));
            glVertexAttribDivisor(3 + column, 1);
        }
        glEnableVertexAttribArray(7);
        glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<const void*>(base + offsetof(Instance, color)));
        glVertexAttribDivisor(7, 1);
        glEnableVertexAttribArray(8);
        glVertexAttribPointer(8, 1, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<const void*>(base + offsetof(Instance, emission)));
        glVertexAttribDivisor(8, 1);
        if (run.mesh->chunks.empty()) {
            glDrawElementsInstanced(GL_TRIANGLES, run.mesh->indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(run.count));
            ++drawCount_;
            continue;
        }
        // A ground grid: the chunks in view, nearest first (the depth test then skips shading
        // what nearer hills hide), in one call.
        visibleChunks_.clear();
        for (const GroundChunk& chunk : run.mesh->chunks) {
            if (frustum && !frustum->overlaps(chunk.min, chunk.max)) continue;
            if (within && !within->overlaps(chunk.min, chunk.max)) continue;
            const float dx = std::max({chunk.min.x - eye_.x, eye_.x - chunk.max.x, 0.0f});
            const float dz = std::max({chunk.min.z - eye_.z, eye_.z - chunk.max.z, 0.0f});
            visibleChunks_.push_back({std::sqrt(dx * dx + dz * dz), &chunk});
        }
        std::sort(visibleChunks_.begin(), visibleChunks_.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        counts_.clear();
        offsets_.clear();
        const auto addRun = [this](int first, int count) {
            counts_.push_back(count);
            offsets_.push_back(reinterpret_cast<const void*>(std::uintptr_t(first) * sizeof(unsigned)));
        };
        for (const auto& [distance, chunk] : visibleChunks_) {
            // Coarser with distance; the seams between levels are far away and in the haze.
            const int level = distance < kFullDetail ? 0 : distance < kFullDetail * 2.5f ? 1 : 2;
            if (within) forEachCellRow(*chunk, level, within->min.x, within->min.z, within->max.x, within->max.z, addRun);
            else addRun(chunk->firstIndex[level], chunk->indexCount[level]);
        }
        if (counts_.empty()) continue;
        glMultiDrawElements(GL_TRIANGLES, counts_.data(), GL_UNSIGNED_INT, offsets_.data(), GLsizei(counts_.size()));
        ++drawCount_;
    }
    if (blending) {
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    glBindVertexArray(0);
}

namespace {

// Where a ground grid's model puts its origin (the grid is only moved, never turned).
Vec3 placeOf(const Mat4& model) { return {model.at(0, 3), model.at(1, 3), model.at(2, 3)}; }

// The box of a ground grid's chunks, where its model places them.
std::pair<Vec3, Vec3> worldBox(const Mat4& model, const std::vector<GroundChunk>& chunks) {
    const Vec3 offset = placeOf(model);
    Vec3 low{1e30f, 1e30f, 1e30f}, high{-1e30f, -1e30f, -1e30f};
    for (const GroundChunk& chunk : chunks) {
        const Vec3 a = chunk.min + offset, b = chunk.max + offset;
        low = {std::min(low.x, a.x), std::min(low.y, a.y), std::min(low.z, a.z)};
        high = {std::max(high.x, b.x), std::max(high.y, b.y), std::max(high.z, b.z)};
    }
    return {low, high};
}

}  // namespace

const SceneRenderer::Item* SceneRenderer::onlyGround() const {
    const Item* ground = nullptr;
    for (const Item& item : items_)
        if (item.surface == Surface::Ground && !item.mesh->chunks.empty()) {
            if (ground) return nullptr;  // more than one: nothing is assumed
            ground = &item;
        }
    return ground;
}

void SceneRenderer::cutWaterToShores() {
    // The sea's sheet reaches far past the ground's square, and inside the square the ground
    // hides it wherever the ground stays above the water line; a hidden pixel still costs the
    // software rasteriser its depth test. So inside the square only the chunks that reach below
    // the water line get their piece of the sheet; around the square the sheet stays whole.
    const Item* ground = onlyGround();
    if (!ground) return;
    const Vec3 offset = placeOf(ground->model);
    const auto [low, high] = worldBox(ground->model, ground->mesh->chunks);
    std::vector<Item> pieces;
    for (auto it = items_.begin(); it != items_.end();) {
        const Item& sheet = *it;
        const Mat4& m = sheet.model;
        // Only a level sheet (not turned) around the whole square is cut.
        const bool level = std::fabs(m.at(0, 1)) + std::fabs(m.at(0, 2)) + std::fabs(m.at(1, 0)) + std::fabs(m.at(1, 2)) +
                               std::fabs(m.at(2, 0)) + std::fabs(m.at(2, 1)) < 1e-5f;
        if (sheet.surface != Surface::Water || !level || sheet.min.x > low.x || sheet.min.z > low.z || sheet.max.x < high.x ||
            sheet.max.z < high.z) {
            ++it;
            continue;
        }
        const float y = m.at(1, 3);
        const auto piece = [&](float x0, float z0, float x1, float z1) {
            if (x1 <= x0 || z1 <= z0) return;
            Item p = sheet;
            p.model = trs({(x0 + x1) * 0.5f, y, (z0 + z1) * 0.5f}, {}, {x1 - x0, 1, z1 - z0});
            p.min = {x0, y, z0};
            p.max = {x1, y, z1};
            pieces.push_back(p);
        };
        piece(sheet.min.x, sheet.min.z, sheet.max.x, low.z);   // the sea on each side of the square
        piece(sheet.min.x, high.z, sheet.max.x, sheet.max.z);
        piece(sheet.min.x, low.z, low.x, high.z);
        piece(high.x, low.z, sheet.max.x, high.z);
        for (const GroundChunk& chunk : ground->mesh->chunks)
            if (chunk.min.y + offset.y < y)
                piece(chunk.min.x + offset.x, chunk.min.z + offset.z, chunk.max.x + offset.x, chunk.max.z + offset.z);
        it = items_.erase(it);
    }
    // See-through, like the sheet: after everything solid, as the sort left it.
    items_.insert(items_.end(), pieces.begin(), pieces.end());
}

float SceneRenderer::groundCoverTop(Vec3 eye, Vec3 forward, Vec3 up, float fovY, float aspect, float farDistance) const {
    // A row is hidden when the rays through its two ends meet the ground's lowest level inside
    // the ground's square, nearer than the far distance: a heightfield has no overhangs and the
    // eye is above it, so each ray meets the ground first. The rows between the two ends are
    // hidden too, since what a square on a plane covers of the screen is convex.
    const Item* ground = onlyGround();
    if (!ground) return -1;
    const Vec3 offset = placeOf(ground->model);
    const auto [low, high] = worldBox(ground->model, ground->mesh->chunks);
    float aboveEye = -1e30f;  // the highest ground of the chunk the eye is over
    for (const GroundChunk& chunk : ground->mesh->chunks) {
        const Vec3 a = chunk.min + offset, b = chunk.max + offset;
        if (eye.x >= a.x && eye.x <= b.x && eye.z >= a.z && eye.z <= b.z) aboveEye = std::max(aboveEye, b.y);
    }
    if (aboveEye < -1e29f || eye.y <= aboveEye) return -1;
    const Vec3 f = normalized(forward), r = normalized(up.cross(f)), u = f.cross(r);
    const float tanY = std::tan(fovY * kPi / 360.0f), tanX = tanY * aspect;
    constexpr float kMargin = 1.0f;  // metres inside the square's edge
    const auto hidden = [&](float nx, float ny) {
        const Vec3 d = f + r * (nx * tanX) + u * (ny * tanY);  // one unit of view depth per unit of t
        if (d.y >= -1e-4f) return false;
        const float t = (low.y - eye.y) / d.y;
        const Vec3 p = eye + d * t;
        return t < farDistance * 0.98f && p.x > low.x + kMargin && p.x < high.x - kMargin && p.z > low.z + kMargin &&
               p.z < high.z - kMargin;
    };
    constexpr int kSteps = 256;
    float top = -1;
    for (int i = 0; i <= kSteps; ++i) {
        const float ny = -1 + 2 * float(i) / float(kSteps);
        if (!hidden(-1, ny) || !hidden(1, ny)) break;
        top = ny;
    }
    return top;
}

ViewEffects SceneRenderer::effectsOf(Runtime& runtime) {
    ViewEffects effects;
    if (Camera* camera = viewingCamera(runtime))
        for (const auto& c : camera->object().components())
            if (auto* effect = dynamic_cast<const ImageEffect*>(c.get()); effect && effect->effect == "Bloom")
                effects.bloom = effect->enabled;
    return effects;
}

void SceneRenderer::reshadeShadowReceivers(const std::vector<ShadowReach>& reaches, const std::string& shadowedLit,
                                           const Frustum& frustum, const std::function<void(GlProgram&)>& setLit) {
    if (reaches.empty()) return;
    GlProgram* const ground = variants_.get(shaders::kMeshVertex, shaders::kMeshFragment, shadowedLit + "#define GROUND\n");
    GlProgram* const solid = variants_.get(shaders::kMeshVertex, shaders::kMeshFragment, shadowedLit);
    if (!ground || !solid) return;
    setLit(*solid);
    setLit(*ground);
    // Over what is already drawn: pulled a little towards the eye so a surface wins against its
    // own depth, and writing none.
    glDepthMask(GL_FALSE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -2.0f);
    glEnable(GL_SCISSOR_TEST);
    for (const ShadowReach& reach : reaches) {
        // Besides the ground, what the casters stand on or above (a pad, the garage's
        // turntable), not the casters themselves: a truck's shadow on itself is not worth
        // shading its pixels twice.
        constexpr float kStandingClearance = 0.3f;
        const auto receives = [&reach](const Item& item) {
            return !item.transparent && item.surface == Surface::Solid && item.max.y <= reach.highestBottom + kStandingClearance;
        };
        glScissor(reach.x0, reach.y0, reach.x1 - reach.x0, reach.y1 - reach.y0);
        solid->use();
        drawRuns(receives, &frustum, &reach.world);
        ground->use();
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CW);
        drawRuns([](const Item& item) { return !item.transparent && item.surface == Surface::Ground; }, &frustum, &reach.world);
        glFrontFace(GL_CCW);
        glDisable(GL_CULL_FACE);
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
}

void SceneRenderer::draw(Runtime& runtime, const RenderSettings& settings, GLuint target, int width, int height,
                         bool toneMapped) {
    drawCount_ = 0;
    Vec3 eye{0, 10, -20}, forward{0, 0, 1}, up{0, 1, 0};
    float farDistance = 1000, fov = 60;
    if (Camera* camera = viewingCamera(runtime)) {
        const Transform& t = camera->object().transform();
        eye = t.position();
        forward = t.forward();
        up = t.up();
        farDistance = std::max(camera->farClipPlane, 10.0f);
        fov = std::clamp(camera->fieldOfView, 10.0f, 150.0f);
    }
    const float aspect = float(width) / float(std::max(height, 1));
    const Mat4 view = viewFrom(eye, forward, up);
    const Mat4 projection = perspective(fov, aspect, 0.1f, farDistance);
    const Mat4 viewProjection = projection * view;

    // The sun: the first enabled directional light; its intensity sets day or night.
    Vec3 toSun = normalized({0.4f, 0.8f, 0.3f}), sunColor{0, 0, 0};
    float daylight = 0.05f;
    for (Light* light : runtime.findObjectsOfType<Light>()) {
        if (!light->enabled || light->kind != Light::Kind::Directional) continue;
        toSun = -light->object().transform().forward();
        sunColor = rgb(light->color) * light->intensity;
        daylight = std::clamp(light->intensity, 0.0f, 1.0f);
        break;
    }
    const Vec3 skyTop = mix({0.008f, 0.012f, 0.035f}, {0.2f, 0.42f, 0.82f}, daylight);
    const Vec3 horizon = mix({0.025f, 0.035f, 0.07f}, {0.66f, 0.76f, 0.88f}, daylight);
    const float seconds = float(nanosToSeconds(runtime.clock().scaledNow()));

    eye_ = eye;
    collect(runtime, eye, settings.quality.propDistance);

    const QualityPreset& quality = settings.quality;
    const bool placementMoved = shadowPlacement_.update(
        {eye, forward, fov, aspect, std::min(quality.shadowDistance, farDistance), toSun, quality.shadowMapSize});
    const Mat4& lightViewProjection = shadowPlacement_.lightViewProjection();
    const bool shadows = daylight > 0.2f;
    shadowSize_ = quality.shadowMapSize;
    if (shadows) shadowPass(placementMoved, quality.sceneryShadows);

    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, width, height);
    // No colour clear: the sky is a whole sphere and fills whatever nothing else covers.
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);

    const float fogDensity = settings.fog ? 1.6f / farDistance : 0.0f;
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, detailTexture_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, shadows ? keptShadow_.shownTexture() : 0);
    // Without the scenery's shadows only the rest casts one (see QualityPreset): everything is
    // drawn without reading the shadow map, then what receives those shadows is shaded again
    // with it, only where they can fall.
    const bool reshade = shadows && !quality.sceneryShadows;
    const std::string lit = litDefines(toneMapped, shadows && !reshade ? quality.shadowTaps : 0, quality.wideShadowEdge,
                                       quality.groundDetail, !lights_.empty());
    const std::string shadowedLit =
        reshade ? litDefines(toneMapped, quality.shadowTaps, quality.wideShadowEdge, quality.groundDetail, !lights_.empty()) : "";
    GlProgram* const meshProgram = variants_.get(shaders::kMeshVertex, shaders::kMeshFragment, lit);
    GlProgram* const groundProgram = variants_.get(shaders::kMeshVertex, shaders::kMeshFragment, lit + "#define GROUND\n");
    GlProgram* const skyProgram = variants_.get(shaders::kSkyVertex, shaders::kSkyFragment, skyDefines(toneMapped));
    GlProgram* const sunProgram = variants_.get(shaders::kSunVertex, shaders::kSunFragment, skyDefines(toneMapped));
    GlProgram* const waterProgram = variants_.get(shaders::kWaterVertex, shaders::kWaterFragment,
                                                  toneDefine(toneMapped) + (settings.fog ? "#define FOG 1\n" : "#define FOG 0\n"));
    const auto setLit = [&](GlProgram& program) {
        program.use();
        program.set("uViewProjection", viewProjection);
        program.set("uLightViewProjection", lightViewProjection);
        program.set("uSunDirection", toSun);
        program.set("uSunColor", sunColor);
        program.set("uSkyAmbient", skyTop * 0.6f + horizon * 0.15f + Vec3{0.02f, 0.02f, 0.03f});
        program.set("uGroundAmbient", horizon * 0.22f + Vec3{0.01f, 0.01f, 0.01f});
        program.set("uCameraPosition", eye);
        program.set("uFogColor", horizon);
        program.set("uFogDensity", fogDensity);
        program.set("uFarDistance", farDistance);
        program.set("uShadowTexel", 1.0f / float(quality.shadowMapSize));
        program.set("uShadowBias", shadowPlacement_.depthBias(kShadowBias));
        program.set("uShadowMap", 0);
        program.set("uDetail", 1);
        program.set("uLightCount", int(lights_.size()));
        for (std::size_t i = 0; i < lights_.size(); ++i) {
            const LocalLight& l = lights_[i];
            const std::string index = "[" + std::to_string(i) + "]";
            glUniform4f(program.uniform(("uLightPosition" + index).c_str()), l.position.x, l.position.y, l.position.z, l.range);
            glUniform4f(program.uniform(("uLightColor" + index).c_str()), l.color.x, l.color.y, l.color.z, l.cosHalfCone);
            glUniform3f(program.uniform(("uLightDirection" + index).c_str()), l.direction.x, l.direction.y, l.direction.z);
        }
    };
    const Frustum frustum(viewProjection);  // ground chunks sit at their world place
    // What stands on the ground first, then the ground (what the props hide is not shaded).
    if (meshProgram) {
        setLit(*meshProgram);
        drawRuns([](const Item& item) { return !item.transparent && item.surface != Surface::Ground; }, &frustum);
    }
    // A software driver works out a frame's triangles on this thread and shades them on its own
    // threads only once they are flushed: flushed pass by pass, the props are shaded while the
    // ground's triangles are set up, the ground while the sky's and the rest are.
    glFlush();
    if (groundProgram) {
        setLit(*groundProgram);
        // The far sides of hills are hidden by their near sides: not rasterised at all. The
        // ground's triangles turn counter-clockwise by the world's axes, which are left-handed
        // (x right, y up, z forward), so the view shows their front sides clockwise.
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CW);
        drawRuns([](const Item& item) { return !item.transparent && item.surface == Surface::Ground; }, &frustum);
        glFrontFace(GL_CCW);
        glDisable(GL_CULL_FACE);
    }
    if (reshade) {
        std::vector<WorldBox> casters;
        const Frustum lightVolume(lightViewProjection);
        for (const Item& item : items_)
            if (castsShadowOf(item, false) && item.mesh->chunks.empty() && lightVolume.overlaps(item.min, item.max))
                casters.push_back({item.min, item.max});
        const ShadowFloor floor{sprayGround_.field.get(), sprayGround_.origin};
        reshadeShadowReceivers(shadowReaches(casters, toSun, floor, viewProjection, width, height), shadowedLit, frustum, setLit);
    }

    // The sky after what is solid, only where nothing was drawn (it sits at the far plane),
    // and before what is see-through (water), which does not write depth.
    glFlush();
    const Mat4 skyViewProjection = projection * withoutTranslation(view);
    if (GlProgram* sky = skyProgram) {
        // Not even rasterised where the ground surely covers it: a hidden pixel still costs a
        // software rasteriser its depth test.
        const float covered = groundCoverTop(eye, forward, up, fov, aspect, farDistance);
        const int hiddenRows = std::clamp(int(std::floor((covered + 1) * 0.5f * float(height))) - 2, 0, height);
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, hiddenRows, width, height - hiddenRows);
        sky->use();
        sky->set("uViewRotationProjection", skyViewProjection);
        sky->set("uSkyTop", skyTop);
        sky->set("uSkyHorizon", horizon);
        sky->set("uGroundColor", horizon * 0.85f);
        sky->set("uSunDirection", toSun);
        sky->set("uSunColor", sunColor);
        sky->set("uCloudLit", mix({0.05f, 0.055f, 0.08f}, {1.05f, 1.02f, 0.98f}, daylight));
        sky->set("uCloudShade", mix({0.02f, 0.025f, 0.04f}, {0.55f, 0.6f, 0.68f}, daylight));
        sky->set("uClouds", 1);
        sky->set("uTime", seconds);
        glDepthMask(GL_FALSE);
        glBindSampler(1, cloudSampler_);
        glBindVertexArray(skyVao_);
        glDrawElements(GL_TRIANGLES, skyIndexCount_, GL_UNSIGNED_INT, nullptr);
        ++drawCount_;
        // The sun's disc over it, where nothing solid stands in front.
        if (GlProgram* sun = sunProgram; sun && sunColor.length() > 0) {
            sun->use();
            sun->set("uViewRotationProjection", skyViewProjection);
            sun->set("uSunDirection", toSun);
            sun->set("uSunColor", sunColor);
            sun->set("uSunSize", 0.04f);  // the disc's edge is about 0.037 from its centre
            sun->set("uClouds", 1);
            sun->set("uTime", seconds);
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glBindVertexArray(sunVao_);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            glDisable(GL_BLEND);
            ++drawCount_;
        }
        glDepthMask(GL_TRUE);
        glBindSampler(1, 0);
        glDisable(GL_SCISSOR_TEST);
        glBindVertexArray(0);
    }

    if (GlProgram* water = waterProgram) {
        water->use();
        water->set("uViewProjection", viewProjection);
        water->set("uDetail", 1);
        water->set("uTime", seconds);
        water->set("uCameraPosition", eye);
        water->set("uSunDirection", toSun);
        water->set("uSunColor", sunColor);
        water->set("uSkyTop", skyTop);
        water->set("uSkyHorizon", horizon);
        water->set("uFogColor", horizon);
        water->set("uFogDensity", fogDensity);
        water->set("uFarDistance", farDistance);
        drawRuns([](const Item& item) { return item.surface == Surface::Water; }, &frustum);
    }
    // Back to the lit program for the see-through meshes: its uniforms are still this frame's.
    if (meshProgram) {
        meshProgram->use();
        drawRuns([](const Item& item) { return item.transparent && item.surface != Surface::Water; }, &frustum);
    }

    particles_.update(runtime, sprayGround_);
    const Vec3 right{view.at(0, 0), view.at(0, 1), view.at(0, 2)}, cameraUp{view.at(1, 0), view.at(1, 1), view.at(1, 2)};
    particles_.draw(viewProjection, right, cameraUp, skyTop * 0.6f + horizon * 0.2f + sunColor * 0.6f + Vec3{0.03f, 0.03f, 0.03f},
                    toneMapped);
}

}  // namespace th::desktop
