// GLSL sources of the scene passes: lit meshes and the ground, water, shadow depth, the sky dome and the sun's disc.
//
// A software rasteriser spends most of a frame in fragment shaders, so what does not change
// across a triangle is worked out per vertex: the sun's and the sky's light, the fog. A pixel
// only takes the shadow map, the nearby lamps, the ground's detail texture and tone mapping.
// It also runs both sides of every branch, so what is fixed for a frame comes as #defines
// (see ShaderVariants): SHADOW_TAPS (0, 1, 4 or 8; SHADOW_WIDE 1 spreads four of them over a
// wider edge), DETAIL_LAYERS (1 or 2, the ground) and
// TONE_MAP (1 when the picture goes straight to the screen), LOCAL_LIGHTS (1 when lamps or
// headlights are on: the loop and what it reads, the normal, cost by day too) and FOG (the
// water's, 1 when the fog is on).
#pragma once

namespace th::desktop::shaders {

inline constexpr int kMaxLocalLights = 8;

// The same vertex stage serves meshes and the ground; GROUND adds the detail texture's
// coordinates and how rocky the slope is.
inline constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec3 aColor;
// Per instance: the model matrix by columns, the colour, the glow.
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in float iEmission;
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
uniform vec3 uSunDirection;   // towards the sun
uniform vec3 uSunColor;       // colour times intensity
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uCameraPosition;
uniform float uFogDensity;    // 0: no fog
uniform float uFarDistance;
// Each output costs the rasteriser per triangle and per pixel, so without lamps the colour
// comes already lit: what a pixel still needs is the shadow, the ground's grain and the fog.
#if LOCAL_LIGHTS
out vec3 vWorld;
out vec3 vNormal;
out vec3 vColor;
out vec3 vTint;       // glow colour
out vec3 vAmbient;    // sky light from above, bounce from below
out vec3 vSun;        // the sun's light where it is not shadowed
#elif SHADOW_TAPS > 0
out vec3 vBase;       // the colour in the sky's light, and the glow
out vec3 vSunLit;     // the colour in the sun's light where it is not shadowed
#else
out vec3 vBase;       // no shadow: the colour in all the light there is, and the glow
#endif
#ifndef GROUND
out float vOpacity;   // the ground is always opaque
#endif
#if SHADOW_TAPS > 0
out vec4 vLightSpace;
#endif
out float vFog;       // how much of the fog colour replaces the surface
#ifdef GROUND
out vec2 vGround;     // world x, z: the detail texture's place
out float vRock;
#if DETAIL_LAYERS > 1
// The wide patches span tens of metres, many ground samples each: read per vertex, from a
// level of the texture about as coarse as the grid.
uniform sampler2D uDetail;
out float vPatches;
#endif
#endif
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    vec3 n = normalize(mat3(model) * aNormal);
    vec3 color = aColor * iColor.rgb;
    vec3 glow = iColor.rgb * iEmission * 2.0;
    vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
    vec3 sun = uSunColor * max(dot(n, uSunDirection), 0.0);
#if LOCAL_LIGHTS
    vWorld = world.xyz;
    vNormal = n;
    vColor = color;
    vTint = glow;
    vAmbient = ambient;
    vSun = sun;
#elif SHADOW_TAPS > 0
    vBase = color * ambient + glow;
    vSunLit = color * sun;
#else
    vBase = color * (ambient + sun) + glow;
#endif
#ifndef GROUND
    vOpacity = iColor.a;
#endif
#if SHADOW_TAPS > 0
    vLightSpace = uLightViewProjection * world;
#endif
    float distance = length(world.xyz - uCameraPosition);
    // Blend into the sky over the last stretch before the far distance, so nothing pops.
    vFog = smoothstep(uFarDistance * 0.8, uFarDistance, distance);
    if (uFogDensity > 0.0) {
        float d = distance * uFogDensity;
        vFog = max(vFog, 1.0 - exp(-d * d));
    }
#ifdef GROUND
    vGround = world.xz;
    // Rocky where it is steep, and wherever the ground's own colour is grey (rock is the one
    // unsaturated surface).
    float high = max(aColor.r, max(aColor.g, aColor.b)), low = min(aColor.r, min(aColor.g, aColor.b));
    float saturation = (high - low) / max(high, 0.001);
    vRock = max(1.0 - smoothstep(0.72, 0.86, n.y), 1.0 - smoothstep(0.08, 0.2, saturation));
#if DETAIL_LAYERS > 1
    vPatches = 0.7 + 0.6 * textureLod(uDetail, world.xz * 0.011, 3.0).b;
#endif
#endif
    gl_Position = uViewProjection * world;
}
)";

inline constexpr const char* kMeshFragment = R"(
#if LOCAL_LIGHTS
in vec3 vWorld;
in vec3 vNormal;
in vec3 vColor;
in vec3 vTint;
in vec3 vAmbient;
in vec3 vSun;
#elif SHADOW_TAPS > 0
in vec3 vBase;
in vec3 vSunLit;
#else
in vec3 vBase;
#endif
#ifdef GROUND
const float vOpacity = 1.0;
#else
in float vOpacity;
#endif
#if SHADOW_TAPS > 0
in vec4 vLightSpace;
#endif
in float vFog;
#ifdef GROUND
in vec2 vGround;
in float vRock;
uniform sampler2D uDetail;   // r: fine grain, g: cracks and pebbles, b: wide patches
#if DETAIL_LAYERS > 1
in float vPatches;
#endif
#endif
uniform vec3 uSunDirection;
uniform vec3 uFogColor;
uniform sampler2DShadow uShadowMap;
uniform float uShadowTexel;  // one texel of the shadow map, in its coordinates
uniform float uShadowBias;   // in the map's depth
uniform int uLightCount;
uniform vec4 uLightPosition[8];   // xyz, range
uniform vec4 uLightColor[8];      // rgb times intensity, cos of the half cone (-2: all round)
uniform vec3 uLightDirection[8];
out vec4 fragColor;

#if SHADOW_TAPS > 0
float sunShadow() {
    vec3 p = vLightSpace.xyz * 0.5 + 0.5;  // orthographic: w is 1
    float z = p.z - uShadowBias;
#if SHADOW_TAPS == 1
    float lit = texture(uShadowMap, vec3(p.xy, z));
#elif SHADOW_TAPS == 4 && SHADOW_WIDE
    // A rotated grid: across an edge of any direction the four filtered compares fall about a
    // texel apart, so the edge ramps evenly over four texels.
    float t = uShadowTexel;
    float lit = texture(uShadowMap, vec3(p.xy + vec2(-1.5, -0.5) * t, z)) + texture(uShadowMap, vec3(p.xy + vec2(0.5, -1.5) * t, z)) +
                texture(uShadowMap, vec3(p.xy + vec2(1.5, 0.5) * t, z)) + texture(uShadowMap, vec3(p.xy + vec2(-0.5, 1.5) * t, z));
    lit *= 0.25;
#else
    // Each tap is already a 2x2 filtered compare; spread over a few texels they give a soft
    // edge with no steps.
    float t = uShadowTexel;
    float lit = texture(uShadowMap, vec3(p.xy + vec2(-t, -t), z)) + texture(uShadowMap, vec3(p.xy + vec2(t, -t), z)) +
                texture(uShadowMap, vec3(p.xy + vec2(-t, t), z)) + texture(uShadowMap, vec3(p.xy + vec2(t, t), z));
#if SHADOW_TAPS == 4
    lit *= 0.25;
#else
    float s = t * 2.0;
    lit += texture(uShadowMap, vec3(p.xy + vec2(-s, 0.0), z)) + texture(uShadowMap, vec3(p.xy + vec2(s, 0.0), z)) +
           texture(uShadowMap, vec3(p.xy + vec2(0.0, -s), z)) + texture(uShadowMap, vec3(p.xy + vec2(0.0, s), z));
    lit *= 0.125;
#endif
#endif
    // Outside the map (past the shadow distance) everything is lit.
    bool inside = all(greaterThan(p.xy, vec2(0.0))) && all(lessThan(p, vec3(1.0)));
    return inside ? lit : 1.0;
}
#endif

void main() {
    float grain = 1.0;
#ifdef GROUND
    vec4 detail = texture(uDetail, vGround * 0.23);
    grain = mix(detail.r, detail.g, vRock);
#if DETAIL_LAYERS > 1
    grain *= vPatches;
#endif
    grain = 0.7 + 0.6 * grain;
#endif
#if SHADOW_TAPS > 0
    float shadow = sunShadow();
#else
    float shadow = 1.0;
#endif
#if LOCAL_LIGHTS
    vec3 light = vAmbient + vSun * shadow;
    for (int i = 0; i < uLightCount; ++i) {
        vec3 toLight = uLightPosition[i].xyz - vWorld;
        float d = length(toLight);
        float range = uLightPosition[i].w;
        if (d >= range) continue;
        vec3 l = toLight / max(d, 0.001);
        float falloff = 1.0 - d / range;
        float cone = 1.0;
        if (uLightColor[i].w > -1.5) cone = smoothstep(uLightColor[i].w, uLightColor[i].w + 0.08, dot(-l, uLightDirection[i]));
        light += uLightColor[i].rgb * falloff * falloff * cone * max(dot(normalize(vNormal), l), 0.15);
    }
    vec3 lit = vColor * grain * light + vTint;
#elif SHADOW_TAPS > 0
    vec3 lit = (vBase + vSunLit * shadow) * grain;  // the ground has no glow for the grain to scale
#else
    vec3 lit = vBase * grain;
#endif
    vec3 color = mix(lit, uFogColor, vFog);
    // Tone-mapped here when the frame goes straight to the screen; else by the post-process.
#if TONE_MAP
    color = vec3(1.0) - exp(-color * 1.6);
#endif
    fragColor = vec4(color, vOpacity);
}
)";

// Water: the sheet's own vertex stage (its quad is far larger than the fog's scale, so the fog
// is worked out per pixel, when FOG is 1), ripples from two drifting samples of the detail
// texture, the sky mirrored more at grazing angles, and the sun's glint.
inline constexpr const char* kWaterVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor;
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec4 vColor;
void main() {
    vec4 world = mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vColor = iColor;
    gl_Position = uViewProjection * world;
}
)";

inline constexpr const char* kWaterFragment = R"(
in vec3 vWorld;
in vec4 vColor;
uniform sampler2D uDetail;
uniform float uTime;
uniform vec3 uCameraPosition;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform float uFarDistance;
out vec4 fragColor;
void main() {
    vec2 a = texture(uDetail, vWorld.xz * 0.045 + vec2(uTime * 0.011, uTime * 0.006)).rg;
    vec2 b = texture(uDetail, vWorld.xz * 0.07 - vec2(uTime * 0.008, -uTime * 0.013)).gr;
    vec2 slope = (a + b - 1.0) * 0.35;
    vec3 n = normalize(vec3(slope.x, 1.0, slope.y));
    vec3 toEye = uCameraPosition - vWorld;
    float distance = length(toEye);
    vec3 v = toEye / distance;
    float facing = 1.0 - max(dot(n, v), 0.0), facing2 = facing * facing;
    float fresnel = 0.08 + 0.92 * facing2 * facing2;
    vec3 r = reflect(-v, n);
    vec3 sky = mix(uSkyHorizon, uSkyTop, clamp(r.y, 0.0, 1.0));
    vec3 deep = vColor.rgb * (uSkyTop * 0.5 + uSunColor * 0.35 * max(uSunDirection.y, 0.0));
    vec3 color = mix(deep, sky, fresnel) + uSunColor * pow(max(dot(r, uSunDirection), 0.0), 120.0) * 2.5;
    float fog = smoothstep(uFarDistance * 0.8, uFarDistance, distance);
#if FOG
    float f = distance * uFogDensity;
    fog = max(fog, 1.0 - exp(-f * f));
#endif
    color = mix(color, uFogColor, fog);
#if TONE_MAP
    color = vec3(1.0) - exp(-color * 1.6);
#endif
    fragColor = vec4(color, mix(mix(vColor.a, 1.0, fresnel), 1.0, fog));
}
)";

inline constexpr const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
uniform mat4 uLightViewProjection;
void main() { gl_Position = uLightViewProjection * mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPosition, 1.0); }
)";

inline constexpr const char* kDepthFragment = R"(
void main() {}
)";

// The sky: a dome around the camera at the far plane, drawn after what is solid so only the
// pixels nothing covers are shaded. The gradient, the sun's wide glow, the clouds' colour and
// where they sit on their layer come per vertex (the dome is fine enough for the layer's
// curve), tone-mapped there when the frame goes straight to the screen; a pixel reads the
// cloud cover once and adds the clouds by it. The sun's disc is a small quad of its own drawn over the dome,
// so the dome's pixels do not test the direction to the sun.
inline constexpr const char* kSkyCommon = R"(
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform float uTime;
// Where a direction meets the flat cloud layer overhead, on the cloud texture.
vec2 cloudUv(vec3 direction) {
    return direction.xz / (max(direction.y, 0.0) + 0.12) * 0.22 + vec2(uTime * 0.0022, uTime * 0.0009);
}
vec3 toneMapped(vec3 c) {
#if TONE_MAP
    return vec3(1.0) - exp(-c * 1.6);
#else
    return c;
#endif
}
)";

inline constexpr const char* kSkyVertex = R"(
layout(location = 0) in vec3 aPosition;  // a direction on the unit dome
uniform mat4 uViewRotationProjection;    // the view without its translation
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uGroundColor;               // below the horizon (seen past the cliffs' edge)
uniform vec3 uCloudLit;
uniform vec3 uCloudShade;
out vec3 vSky;
out vec3 vCloud;       // what a full cover adds to the sky: the clouds' colour less the sky's,
                       // thinned into the haze at the horizon, none below it
out vec2 vCloudUv;     // on the cloud texture
void main() {
    float up = aPosition.y;
    vec3 sky = up >= 0.0 ? mix(uSkyHorizon, uSkyTop, pow(up, 0.55)) : mix(uSkyHorizon, uGroundColor, min(-up * 4.0, 1.0));
    float toSun = max(dot(aPosition, uSunDirection), 0.0);
    vSky = toneMapped(sky + uSunColor * (pow(toSun, 10.0) * 0.3 + pow(toSun, 3.0) * 0.08));
    vCloudUv = cloudUv(aPosition);
    vCloud = (toneMapped(mix(uCloudShade, uCloudLit, 0.55 + 0.45 * toSun)) - vSky) * smoothstep(0.0, 0.25, up) * 0.9;
    vec4 p = uViewRotationProjection * vec4(aPosition, 1.0);
    gl_Position = p.xyww;  // on the far plane
}
)";

inline constexpr const char* kSkyFragment = R"(
in vec3 vSky;
in vec3 vCloud;
in vec2 vCloudUv;
uniform sampler2D uClouds;  // its alpha channel: cloud cover
out vec4 fragColor;
void main() { fragColor = vec4(vSky + vCloud * texture(uClouds, vCloudUv).a, 1.0); }
)";

// The sun's disc: a quad facing the camera around the sun's direction, at the far plane,
// blended over the dome where the disc is and no cloud hides it.
inline constexpr const char* kSunVertex = R"(
layout(location = 0) in vec2 aCorner;  // -1..1
uniform mat4 uViewRotationProjection;
uniform float uSunSize;                // half the quad's side, in directions on the unit dome
out vec3 vDirection;
void main() {
    vec3 side = normalize(cross(uSunDirection, abs(uSunDirection.y) > 0.95 ? vec3(1.0, 0.0, 0.0) : vec3(0.0, 1.0, 0.0)));
    vec3 across = cross(side, uSunDirection);
    vDirection = uSunDirection + (side * aCorner.x + across * aCorner.y) * uSunSize;
    vec4 p = uViewRotationProjection * vec4(vDirection, 1.0);
    gl_Position = p.xyww;
}
)";

inline constexpr const char* kSunFragment = R"(
in vec3 vDirection;
uniform sampler2D uClouds;
out vec4 fragColor;
void main() {
    vec3 direction = normalize(vDirection);
    float disc = smoothstep(0.9993, 0.9997, dot(direction, uSunDirection));
    float cover = texture(uClouds, cloudUv(direction)).a * smoothstep(0.0, 0.25, direction.y) * 0.9;
    fragColor = vec4(toneMapped(uSunColor * 6.0), disc * (1.0 - cover));
}
)";

}  // namespace th::desktop::shaders
