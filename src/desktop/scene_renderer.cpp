// The scene pass: what to draw from the objects, the shadow map, instanced meshes, the sky.
#include "desktop/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "desktop/scene_shaders.h"
#include "engine/media.h"
#include "engine/render.h"
#include "engine/runtime.h"

namespace th::desktop {
namespace {

// Ground within this distance (metres, to the chunk's nearest edge) is drawn at full detail.
constexpr float kFullDetail = 60.0f;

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

Mat4 inverse(const Mat4& m) {
    // Gauss-Jordan on a copy; the matrices here are always invertible.
    float a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 8; ++c) a[r][c] = c < 4 ? m.at(r, c) : (c - 4 == r ? 1.0f : 0.0f);
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
        for (int c = 0; c < 8; ++c) std::swap(a[col][c], a[pivot][c]);
        const float d = a[col][col] != 0 ? a[col][col] : 1e-12f;
        for (int c = 0; c < 8; ++c) a[col][c] /= d;
        for (int r = 0; r < 4; ++r) {
            if (r == col) continue;
            const float f = a[r][col];
            for (int c = 0; c < 8; ++c) a[r][c] -= f * a[col][c];
        }
    }
    Mat4 out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out.at(r, c) = a[r][c + 4];
    return out;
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
    if (shadowTexture_) glDeleteTextures(1, &shadowTexture_);
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    if (instanceVbo_) glDeleteBuffers(1, &instanceVbo_);
}

bool SceneRenderer::init(std::string* error) {
    if (!mesh_.build(shaders::kMeshVertex, shaders::kMeshFragment, error)) return false;
    if (!depth_.build(shaders::kDepthVertex, shaders::kDepthFragment, error)) return false;
    if (!sky_.build(shaders::kSkyVertex, shaders::kSkyFragment, error)) return false;
    meshes_.init();
    glGenVertexArrays(1, &skyVao_);
    return true;
}

void SceneRenderer::collect(Runtime& runtime, Vec3 cameraPosition, float propDistance) {
    items_.clear();
    lights_.clear();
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
                if (!r->heightfield || r->heightfield->samples < 2) continue;
                gpu = &meshes_.ground(r->heightfield);
                model = trs(position + r->offset, {}, {1, 1, 1});
            } else {
                if (r->shape == MeshShape::Parts && !r->parts) continue;
                gpu = r->shape == MeshShape::Parts ? &meshes_.parts(r->parts) : &meshes_.shape(r->shape);
                Quat rotation = r->rotation;
                if (r->spinDegreesPerSecond != 0)
                    rotation = Quat::euler(0, std::fmod(seconds * r->spinDegreesPerSecond, 360.0f), 0) * rotation;
                model = world * trs(r->offset, rotation, r->size);
            }
            Color color = paint && r->shape != MeshShape::Heightfield && r->color == Color{} ? paint->color : r->color;
            // A glowing part on an object with a light glows only while the light is on.
            const float emission = ownLight && !ownLight->enabled ? 0.0f : r->emission;
            items_.push_back({gpu, model, color, emission, r->castsShadow, color.a < 0.999f});
        }
    });
    // Opaque first, the ground after what stands on it (what is hidden behind the truck and the
    // props is then not shaded); one run per mesh, drawn as one instanced call.
    std::stable_sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        if (a.transparent != b.transparent) return a.transparent < b.transparent;
        const bool groundA = !a.mesh->chunks.empty(), groundB = !b.mesh->chunks.empty();
        return groundA != groundB ? groundB : a.mesh < b.mesh;
    });
    if (lights_.size() > std::size_t(shaders::kMaxLocalLights)) {
        std::partial_sort(lights_.begin(), lights_.begin() + shaders::kMaxLocalLights, lights_.end(),
                          [](const LocalLight& a, const LocalLight& b) { return a.distance < b.distance; });
        lights_.resize(std::size_t(shaders::kMaxLocalLights));
    }
}

void SceneRenderer::ensureShadowMap(int size) {
    if (shadowSize_ == size) return;
    if (!shadowFbo_) glGenFramebuffers(1, &shadowFbo_);
    if (shadowTexture_) glDeleteTextures(1, &shadowTexture_);
    glGenTextures(1, &shadowTexture_);
    glBindTexture(GL_TEXTURE_2D, shadowTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture_, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    shadowSize_ = size;
}

void SceneRenderer::shadowPass(const Mat4& lightViewProjection, int size) {
    ensureShadowMap(size);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, size, size);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    depth_.use();
    depth_.set("uLightViewProjection", lightViewProjection);
    drawRuns([](const Item& item) { return item.castsShadow && !item.transparent; }, nullptr);
}

void SceneRenderer::drawRuns(const std::function<bool(const Item&)>& select, const Frustum* frustum) {
    struct Run {
        const GpuMesh* mesh;
        std::size_t first, count;
        bool transparent;
    };
    std::vector<Run> runs;
    instances_.clear();
    for (const Item& item : items_) {
        if (!select(item)) continue;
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
        // A ground grid: the chunks in view, in one call.
        counts_.clear();
        offsets_.clear();
        for (const GroundChunk& chunk : run.mesh->chunks) {
            if (frustum && !frustum->overlaps(chunk.min, chunk.max)) continue;
            // Coarser with distance; the seams between levels are far away and in the haze.
            const float dx = std::max({chunk.min.x - eye_.x, eye_.x - chunk.max.x, 0.0f});
            const float dz = std::max({chunk.min.z - eye_.z, eye_.z - chunk.max.z, 0.0f});
            const float distance = std::sqrt(dx * dx + dz * dz);
            const int level = distance < kFullDetail ? 0 : distance < kFullDetail * 2.5f ? 1 : 2;
            counts_.push_back(chunk.indexCount[level]);
            offsets_.push_back(reinterpret_cast<const void*>(std::uintptr_t(chunk.firstIndex[level]) * sizeof(unsigned)));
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

ViewEffects SceneRenderer::effectsOf(Runtime& runtime) {
    ViewEffects effects;
    if (Camera* camera = viewingCamera(runtime))
        for (const auto& c : camera->object().components())
            if (auto* effect = dynamic_cast<const ImageEffect*>(c.get()); effect && effect->effect == "Bloom")
                effects.bloom = effect->enabled;
    return effects;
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
    const Vec3 skyTop = mix({0.01f, 0.015f, 0.04f}, {0.22f, 0.45f, 0.85f}, daylight);
    const Vec3 horizon = mix({0.03f, 0.04f, 0.08f}, {0.68f, 0.78f, 0.9f}, daylight);

    eye_ = eye;
    collect(runtime, eye, settings.quality.propDistance);

    // Shadow map around what the camera looks at.
    const float shadowHalf = 60.0f;
    const Vec3 focus = eye + normalized({forward.x, 0, forward.z}) * (shadowHalf * 0.6f);
    const Vec3 lightEye = focus + toSun * 200.0f;
    const Vec3 lightUp = std::fabs(toSun.y) > 0.95f ? Vec3{0, 0, 1} : Vec3{0, 1, 0};
    // viewFrom looks along +forward in a left-handed world; the light looks towards the focus.
    const Mat4 lightViewProjection = orthographic(shadowHalf, shadowHalf, 1.0f, 400.0f) * viewFrom(lightEye, -toSun, lightUp);
    const bool shadows = daylight > 0.2f;
    if (shadows) shadowPass(lightViewProjection, settings.quality.shadowMapSize);

    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, width, height);
    glClearColor(horizon.x, horizon.y, horizon.z, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);

    mesh_.use();
    mesh_.set("uViewProjection", viewProjection);
    mesh_.set("uLightViewProjection", lightViewProjection);
    mesh_.set("uSunDirection", toSun);
    mesh_.set("uSunColor", sunColor);
    mesh_.set("uSkyAmbient", skyTop * 0.55f + Vec3{0.02f, 0.02f, 0.03f});
    mesh_.set("uGroundAmbient", horizon * 0.25f + Vec3{0.01f, 0.01f, 0.01f});
    mesh_.set("uCameraPosition", eye);
    mesh_.set("uFogColor", horizon);
    mesh_.set("uFogDensity", settings.fog ? 1.6f / farDistance : 0.0f);
    mesh_.set("uFarDistance", farDistance);
    mesh_.set("uToneMap", toneMapped ? 1 : 0);
    mesh_.set("uShadows", shadows ? (settings.quality.shadowMapSize > 1024 ? 4 : 1) : 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, shadows ? shadowTexture_ : 0);
    mesh_.set("uShadowMap", 0);
    mesh_.set("uLightCount", int(lights_.size()));
    for (std::size_t i = 0; i < lights_.size(); ++i) {
        const LocalLight& l = lights_[i];
        const std::string index = "[" + std::to_string(i) + "]";
        glUniform4f(mesh_.uniform(("uLightPosition" + index).c_str()), l.position.x, l.position.y, l.position.z, l.range);
        glUniform4f(mesh_.uniform(("uLightColor" + index).c_str()), l.color.x, l.color.y, l.color.z, l.cosHalfCone);
        glUniform3f(mesh_.uniform(("uLightDirection" + index).c_str()), l.direction.x, l.direction.y, l.direction.z);
    }
    const Frustum frustum(viewProjection);  // ground chunks sit at their world place
    drawRuns([](const Item& item) { return !item.transparent; }, &frustum);

    // The sky after what is solid, only where nothing was drawn (it sits at the far plane),
    // and before what is see-through (water), which does not write depth.
    sky_.use();
    sky_.set("uInverseViewProjection", inverse(viewProjection));
    sky_.set("uSkyTop", skyTop);
    sky_.set("uSkyHorizon", horizon);
    sky_.set("uSunDirection", toSun);
    sky_.set("uSunColor", sunColor);
    sky_.set("uToneMap", toneMapped ? 1 : 0);
    glDepthMask(GL_FALSE);
    glBindVertexArray(skyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);

    mesh_.use();
    drawRuns([](const Item& item) { return item.transparent; }, &frustum);
}

}  // namespace th::desktop
