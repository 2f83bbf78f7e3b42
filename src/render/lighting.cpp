// The board's light, once for the shader and the CPU bake; see lighting.h.
#include "render/lighting.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace render {

namespace {

// Builds one table of light values and evaluates it in two ways: Shade computes the colour on the
// CPU, and ShadeGlsl prints the same formula as shader text with the table's numbers in it. A
// change to the formula must be made in both; a change to a number only in MakeTable.
constexpr float kRawDirection[3] = {-0.35f, 0.85f, -0.4f};

LightingTable MakeTable() {
    LightingTable t{};
    // The length is about 1.0025; dividing by it makes the dot product in Shade the cosine of the
    // angle to the light.
    const float len = std::sqrt(kRawDirection[0] * kRawDirection[0] + kRawDirection[1] * kRawDirection[1] +
                                kRawDirection[2] * kRawDirection[2]);
    for (int i = 0; i < 3; ++i) t.direction[i] = kRawDirection[i] / len;
    const float ground[3] = {0.46f, 0.47f, 0.55f}, sky[3] = {0.78f, 0.82f, 0.90f},
                sun[3] = {0.52f, 0.50f, 0.47f};
    for (int i = 0; i < 3; ++i) t.ground[i] = ground[i], t.sky[i] = sky[i], t.sun[i] = sun[i];
    t.ambientGain = 0.78f;
    t.chipBase = 0.82f;
    t.chipDiffuse = 0.25f;
    return t;
}

// A float as GLSL reads it back exactly.
std::string Num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    std::string s = buf;
    // GLSL ES does not convert int to float implicitly, so "1" has to become "1.0".
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s;
}

std::string Vec(const float v[3]) {
    return "vec3(" + Num(v[0]) + ", " + Num(v[1]) + ", " + Num(v[2]) + ")";
}

}  // namespace

const LightingTable kLighting = MakeTable();

void Shade(const float n[3], Look look, float out[3]) {
    const LightingTable& t = kLighting;
    const float diffuse =
        std::max(0.0f, n[0] * t.direction[0] + n[1] * t.direction[1] + n[2] * t.direction[2]);
    // 1 for a normal pointing up (all sky), 0.5 for a side, 0 for down (all ground).
    const float h = 0.5f + 0.5f * n[1];
    for (int i = 0; i < 3; ++i) {
        const float lit = (t.ground[i] + (t.sky[i] - t.ground[i]) * h) * t.ambientGain + diffuse * t.sun[i];
        // Not clamped: an upward face gets red 0.78 * 0.78 + 0.848 * 0.52, about 1.05.
        out[i] = look == Look::Chip ? t.chipBase + t.chipDiffuse * diffuse : lit;
    }
}

std::string ShadeGlsl() {
    const LightingTable& t = kLighting;
    return "const vec3 kLightDir = " + Vec(t.direction) +
           ";\n"
           "vec3 shade(vec3 n, float chip) {\n"
           "    float diffuse = max(dot(n, kLightDir), 0.0);\n"
           "    vec3 ambient = mix(" +
           Vec(t.ground) + ", " + Vec(t.sky) +
           ", 0.5 + 0.5 * n.y);\n"
           "    return mix(ambient * " +
           Num(t.ambientGain) + " + diffuse * " + Vec(t.sun) + ", vec3(" + Num(t.chipBase) + " + " +
           Num(t.chipDiffuse) + " * diffuse), chip);\n}\n";
}

}  // namespace render
