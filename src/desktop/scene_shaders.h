// GLSL sources of the scene passes: lit meshes, shadow depth, sky.
#pragma once

namespace th::desktop::shaders {

inline constexpr int kMaxLocalLights = 8;

inline constexpr const char* kMeshVertex = R"(#version 330 core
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
out vec3 vWorld;
out vec3 vNormal;
out vec3 vColor;
out vec4 vTint;  // rgb: glow colour, a: opacity
out vec4 vLightSpace;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = mat3(model) * aNormal;
    vColor = aColor * iColor.rgb;
    vTint = vec4(iColor.rgb * iEmission * 2.0, iColor.a);
    vLightSpace = uLightViewProjection * world;
    gl_Position = uViewProjection * world;
}
)";

inline constexpr const char* kMeshFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec3 vColor;
in vec4 vTint;
in vec4 vLightSpace;
uniform vec3 uSunDirection;   // towards the sun
uniform vec3 uSunColor;       // colour times intensity
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uCameraPosition;
uniform vec3 uFogColor;
uniform float uFogDensity;    // 0: no fog
uniform float uFarDistance;
uniform sampler2DShadow uShadowMap;
uniform int uShadows;        // 0: none, 1: one filtered tap, 4: four
uniform int uToneMap;
uniform int uLightCount;
uniform vec4 uLightPosition[8];   // xyz, range
uniform vec4 uLightColor[8];      // rgb times intensity, cos of the half cone (-2: all round)
uniform vec3 uLightDirection[8];
out vec4 fragColor;

float sunShadow(vec3 n) {
    if (uShadows == 0) return 1.0;
    vec3 p = vLightSpace.xyz / vLightSpace.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float bias = 0.0015 + 0.003 * (1.0 - max(dot(n, uSunDirection), 0.0));
    if (uShadows == 1) return texture(uShadowMap, vec3(p.xy, p.z - bias));
    vec2 texel = 1.0 / vec2(textureSize(uShadowMap, 0));
    float lit = 0.0;
    for (int x = -1; x <= 1; x += 2)
        for (int y = -1; y <= 1; y += 2)
            lit += texture(uShadowMap, vec3(p.xy + vec2(x, y) * texel * 0.75, p.z - bias));
    return lit * 0.25;
}

void main() {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 albedo = vColor;
    float hemi = n.y * 0.5 + 0.5;
    vec3 light = mix(uGroundAmbient, uSkyAmbient, hemi);
    light += uSunColor * max(dot(n, uSunDirection), 0.0) * sunShadow(n);
    for (int i = 0; i < uLightCount; ++i) {
        vec3 toLight = uLightPosition[i].xyz - vWorld;
        float d = length(toLight);
        float range = uLightPosition[i].w;
        if (d >= range) continue;
        vec3 l = toLight / max(d, 0.001);
        float falloff = 1.0 - d / range;
        float cone = 1.0;
        if (uLightColor[i].w > -1.5) cone = smoothstep(uLightColor[i].w, uLightColor[i].w + 0.08, dot(-l, uLightDirection[i]));
        light += uLightColor[i].rgb * falloff * falloff * cone * max(dot(n, l), 0.15);
    }
    vec3 color = albedo * light + vTint.rgb;
    float distance = length(vWorld - uCameraPosition);
    if (uFogDensity > 0.0) {
        float fog = 1.0 - exp(-pow(distance * uFogDensity, 2.0));
        color = mix(color, uFogColor, clamp(fog, 0.0, 1.0));
    }
    // Blend into the sky over the last stretch before the far distance, so nothing pops.
    color = mix(color, uFogColor, smoothstep(uFarDistance * 0.85, uFarDistance, distance));
    // Tone-mapped here when the frame goes straight to the screen; else by the post-process.
    if (uToneMap == 1) color = vec3(1.0) - exp(-color * 1.6);
    fragColor = vec4(color, vTint.a);
}
)";

inline constexpr const char* kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
uniform mat4 uLightViewProjection;
void main() { gl_Position = uLightViewProjection * mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPosition, 1.0); }
)";

inline constexpr const char* kDepthFragment = R"(#version 330 core
void main() {}
)";

// A full-screen triangle; each pixel's view ray picks the sky colour, the sun disc and its glow.
inline constexpr const char* kSkyVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 0.9999, 1.0);
}
)";

inline constexpr const char* kSkyFragment = R"(#version 330 core
in vec2 vNdc;
uniform mat4 uInverseViewProjection;
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform int uToneMap;
out vec4 fragColor;
void main() {
    vec4 a = uInverseViewProjection * vec4(vNdc, -1.0, 1.0);
    vec4 b = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
    vec3 ray = normalize(b.xyz / b.w - a.xyz / a.w);
    float up = clamp(ray.y, 0.0, 1.0);
    vec3 sky = mix(uSkyHorizon, uSkyTop, pow(up, 0.6));
    float toSun = max(dot(ray, uSunDirection), 0.0);
    sky += uSunColor * (pow(toSun, 600.0) * 6.0 + pow(toSun, 12.0) * 0.25);
    if (uToneMap == 1) sky = vec3(1.0) - exp(-sky * 1.6);
    fragColor = vec4(sky, 1.0);
}
)";

}  // namespace th::desktop::shaders
