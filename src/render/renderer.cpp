// The OpenGL ES 3.0 renderer; see renderer.h.
#include "render/renderer.h"

#include <GLES3/gl3.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>

namespace render {

namespace {

// ------------------------------------------------------------------------------------------------ shaders
// The faces of the board's boxes are flat, so the light is worked out per vertex (exact for a directional
// light and a sky/ground ambient on a flat face) and the fragments only add the rim or the pips: a software
// rasteriser's time goes into fragments.
const char* kLitVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iRow0;
layout(location = 3) in vec4 iRow1;
layout(location = 4) in vec4 iRow2;
layout(location = 5) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uLight;
uniform float uChip;  // 1 for particles: bright, little shading
out vec3 vShade;
out vec3 vLocal;
out vec3 vLocalNormal;
out vec4 vColor;
void main() {
    vec4 p = vec4(aPos, 1.0);
    vec3 w = vec3(dot(iRow0, p), dot(iRow1, p), dot(iRow2, p));
    // Normals through the inverse transpose of rotation * scale: each column divided by its squared length.
    vec3 c0 = vec3(iRow0.x, iRow1.x, iRow2.x);
    vec3 c1 = vec3(iRow0.y, iRow1.y, iRow2.y);
    vec3 c2 = vec3(iRow0.z, iRow1.z, iRow2.z);
    vec3 n = normalize(c0 * (aNormal.x / max(dot(c0, c0), 1e-8)) + c1 * (aNormal.y / max(dot(c1, c1), 1e-8)) +
                       c2 * (aNormal.z / max(dot(c2, c2), 1e-8)));
    float diffuse = max(dot(n, uLight), 0.0);
    vec3 ambient = mix(vec3(0.46, 0.47, 0.55), vec3(0.78, 0.82, 0.90), 0.5 + 0.5 * n.y);
    vShade = mix(ambient * 0.78 + diffuse * vec3(0.52, 0.50, 0.47), vec3(0.82 + 0.25 * diffuse), uChip);
    vLocal = aPos;
    vLocalNormal = aNormal;
    vColor = iColor;
    gl_Position = uViewProj * vec4(w, 1.0);
}
)";

// Many instances of one kind (a huge board): the instances are expanded on the CPU into one plain vertex
// buffer, already in world space and already lit, and drawn with one non-instanced call. Mesa's software
// rasteriser runs its whole vertex pipeline once per instance, which for 60,000 tiles costs far more than
// the vertices themselves.
const char* kBakedVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aLocal;
layout(location = 2) in vec4 aLocalNormal;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProj;
out vec3 vShade;
out vec3 vLocal;
out vec3 vLocalNormal;
out vec4 vColor;
void main() {
    vShade = vec3(1.0);
    vLocal = aLocal;
    vLocalNormal = aLocalNormal.xyz;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// The lit looks, one program each (MODE is defined in front of the source): 0 a box with a dark rim (tiles,
// walls), 1 a die with pips, 2 a smooth shape (figures), 3 a chip (particles), 4 a mover (a darker body
// with a light rim). Separate programs keep the per-fragment work of each look to what
// it needs: a software rasteriser pays for every branch.
const char* kLitFragmentBody = R"(
precision mediump float;
in vec3 vShade;
in vec3 vLocal;
in vec3 vLocalNormal;
in vec4 vColor;
out vec4 fragColor;

#if MODE == 1
float pipMask() {
    // The value shown on each face: +x 2, -x 5, +y 1, -y 6, +z 3, -z 4; pips on a 3 x 3 grid, bit row * 3 + col.
    vec3 a = abs(vLocalNormal);
    int v = a.x > 0.5 ? (vLocalNormal.x > 0.0 ? 2 : 5) : a.y > 0.5 ? (vLocalNormal.y > 0.0 ? 1 : 6)
                                                                  : (vLocalNormal.z > 0.0 ? 3 : 4);
    int mask = v == 1 ? 16 : v == 2 ? 257 : v == 3 ? 273 : v == 4 ? 325 : v == 5 ? 341 : 365;
    vec2 uv = a.x > 0.5 ? vLocal.yz : (a.y > 0.5 ? vLocal.xz : vLocal.xy);
    // The nearest grid point, and whether it carries a pip.
    vec2 cell = clamp(floor(uv / 0.26 + 1.5), 0.0, 2.0);
    int bit = int(cell.y) * 3 + int(cell.x);
    if (((mask >> bit) & 1) == 0) return 0.0;
    return 1.0 - smoothstep(0.075, 0.092, length(uv - (cell - 1.0) * 0.26));
}
#endif

void main() {
    vec3 albedo = vColor.rgb;
#if MODE == 1
    albedo = mix(albedo, vec3(0.13, 0.13, 0.18), pipMask());
#endif
    vec3 color = albedo * vShade;
#if MODE == 0 || MODE == 1 || MODE == 4
    // A thin rim along the box's edges: the largest coordinate across the face, 1 at an edge.
    vec3 a = abs(vLocal) * 2.0 * (vec3(1.0) - abs(vLocalNormal));
    float e = max(a.x, max(a.y, a.z));
#if MODE == 4
    color = mix(color * 0.72, vec3(1.0), 0.6 * clamp((e - 0.82) * 10.0, 0.0, 1.0));
#else
    color *= 1.0 - 0.2 * clamp((e - 0.88) * 9.0, 0.0, 1.0);
#endif
#endif
    fragColor = vec4(min(color, vec3(1.0)), 1.0);
}
)";

const char* kShadowFragment = R"(#version 300 es
precision mediump float;
in vec3 vLocal;
in vec4 vColor;
out vec4 fragColor;
void main() {
    float d = length(vLocal.xz) * 2.0;
    float a = vColor.a * (1.0 - smoothstep(0.25, 1.0, d));
    fragColor = vec4(vColor.rgb, a);
}
)";

// The sky: a screen-filling triangle whose colour runs from the bottom colour to the top one; a linear
// blend, so the vertices carry it and the fragments only copy it.
const char* kBackgroundVertex = R"(#version 300 es
const vec2 kCorners[3] = vec2[3](vec2(-1.0, -1.0), vec2(3.0, -1.0), vec2(-1.0, 3.0));
uniform vec3 uTop;
uniform vec3 uBottom;
out vec3 vColor;
void main() {
    vec2 p = kCorners[gl_VertexID];
    vColor = mix(uBottom, uTop, p.y * 0.5 + 0.5);
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

const char* kBackgroundFragment = R"(#version 300 es
precision mediump float;
in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

const char* kShapeVertex = R"(#version 300 es
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iRect;
layout(location = 2) in vec4 iColor;
layout(location = 3) in vec2 iParams;
uniform vec2 uScreen;
out vec2 vPx;
flat out vec4 vRect;
flat out vec2 vParams;
out vec4 vColor;
void main() {
    // One pixel of room around the shape for its smoothed edge.
    vec4 r = iRect + vec4(-1.0, -1.0, 1.0, 1.0);
    vec2 p = mix(r.xy, r.zw, aCorner);
    vPx = p;
    vRect = iRect;
    vParams = iParams;
    vColor = iColor;
    gl_Position = vec4(p / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kShapeFragment = R"(#version 300 es
precision mediump float;
in vec2 vPx;
flat in vec4 vRect;
flat in vec2 vParams;
in vec4 vColor;
out vec4 fragColor;
void main() {
    vec2 c = (vRect.xy + vRect.zw) * 0.5;
    vec2 h = (vRect.zw - vRect.xy) * 0.5;
    float r = min(vParams.x, min(h.x, h.y));
    vec2 q = abs(vPx - c) - (h - r);
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
    float a = clamp(0.5 - d, 0.0, 1.0);
    if (vParams.y > 0.0) a *= clamp(0.5 + d + vParams.y, 0.0, 1.0);
    fragColor = vec4(vColor.rgb, vColor.a * a);
}
)";

const char* kTextVertex = R"(#version 300 es
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iRect;
layout(location = 2) in vec4 iUv;
layout(location = 3) in vec4 iColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vec2 p = mix(iRect.xy, iRect.zw, aCorner);
    // The atlas's rows run down from its top; the quad's y runs up.
    vUv = vec2(mix(iUv.x, iUv.z, aCorner.x), mix(iUv.w, iUv.y, aCorner.y));
    vColor = iColor;
    gl_Position = vec4(p / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kTextFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() {
    fragColor = vec4(vColor.rgb, vColor.a * texture(uAtlas, vUv).r);
}
)";

// ------------------------------------------------------------------------------------------------ meshes
struct Vertex {
    float p[3];
    float n[3];
};

struct Mesh {
    std::vector<Vertex> vertices;
    std::vector<std::uint16_t> indices;
};

// A unit box centred on the origin; faces wind counter-clockwise seen from outside.
Mesh BoxMesh() {
    Mesh m;
    for (int axis = 0; axis < 3; ++axis) {
        for (int sign = 1; sign >= -1; sign -= 2) {
            float n[3] = {0, 0, 0}, u[3] = {0, 0, 0}, v[3] = {0, 0, 0};
            n[axis] = static_cast<float>(sign);
            // u x v = n: (e[i+1], e[i+2]) for +e[i], swapped for -e[i].
            const int a = (axis + 1) % 3, b = (axis + 2) % 3;
            u[sign > 0 ? a : b] = 1;
            v[sign > 0 ? b : a] = 1;
            const auto base = static_cast<std::uint16_t>(m.vertices.size());
            const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (const auto& c : corners) {
                Vertex vx{};
                for (int k = 0; k < 3; ++k) {
                    vx.p[k] = 0.5f * (n[k] + c[0] * u[k] + c[1] * v[k]);
                    vx.n[k] = n[k];
                }
                m.vertices.push_back(vx);
            }
            for (std::uint16_t i : {0, 1, 2, 0, 2, 3})
                m.indices.push_back(static_cast<std::uint16_t>(base + i));
        }
    }
    return m;
}

// The top face of the unit box alone: a slab a few pixels wide shows nothing else.
Mesh BoxTopMesh() {
    Mesh box = BoxMesh(), m;
    for (std::size_t i = 0; i < box.vertices.size(); i += 4)
        if (box.vertices[i].n[1] > 0.5f) {
            for (std::size_t k = 0; k < 4; ++k) m.vertices.push_back(box.vertices[i + k]);
            m.indices = {0, 1, 2, 0, 2, 3};
        }
    return m;
}

// A flat square in the x/z plane facing up, for the shadows.
Mesh QuadMesh() {
    Mesh m;
    const float c[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    for (const auto& k : c) m.vertices.push_back({{k[0], 0, k[1]}, {0, 1, 0}});
    m.indices = {0, 2, 1, 0, 3, 2};
    return m;
}

// A surface of revolution about y from a profile of (radius, height, normal radius, normal height),
// bottom to top.
void Lathe(Mesh& m, const std::vector<std::array<float, 4>>& profile, int segments) {
    const auto base = static_cast<std::uint16_t>(m.vertices.size());
    const auto rings = static_cast<int>(profile.size());
    for (int i = 0; i < rings; ++i) {
        for (int j = 0; j <= segments; ++j) {
            const float t = 6.28318530718f * static_cast<float>(j) / static_cast<float>(segments);
            const float c = std::cos(t), s = std::sin(t);
            const auto& pr = profile[static_cast<std::size_t>(i)];
            m.vertices.push_back({{pr[0] * c, pr[1], pr[0] * s}, {pr[2] * c, pr[3], pr[2] * s}});
        }
    }
    const int stride = segments + 1;
    for (int i = 0; i + 1 < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            const auto a = static_cast<std::uint16_t>(base + i * stride + j);
            const auto b = static_cast<std::uint16_t>(a + 1);
            const auto c = static_cast<std::uint16_t>(a + stride + 1);
            const auto d = static_cast<std::uint16_t>(a + stride);
            for (std::uint16_t k : {a, c, b, a, d, c}) m.indices.push_back(k);
        }
}

void SphereProfile(std::vector<std::array<float, 4>>& out, float radius, float centreY, float from, float to,
                   int steps) {
    for (int i = 0; i <= steps; ++i) {
        const float a = from + (to - from) * static_cast<float>(i) / static_cast<float>(steps);
        const float r = std::cos(a), y = std::sin(a);
        out.push_back({radius * r, centreY + radius * y, r, y});
    }
}

// A small figure about 1.4 high standing on y = 0: a capsule body and a round head.
Mesh FigureMesh() {
    Mesh m;
    constexpr float kHalfPi = 1.57079632679f;
    std::vector<std::array<float, 4>> body;
    SphereProfile(body, 0.32f, 0.34f, -kHalfPi, 0, 5);
    SphereProfile(body, 0.32f, 0.78f, 0, kHalfPi, 5);
    Lathe(m, body, 16);
    std::vector<std::array<float, 4>> head;
    SphereProfile(head, 0.25f, 1.22f, -kHalfPi, kHalfPi, 10);
    Lathe(m, head, 16);
    return m;
}

// A unit square (0..1) for the interface.
const float kCorners[8] = {0, 0, 1, 0, 1, 1, 0, 1};
const std::uint16_t kCornerIndices[6] = {0, 1, 2, 0, 2, 3};

GLuint Compile(GLenum type, const char* source, std::string& error) {
    const GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string("a shader did not compile: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint Program(const char* vs, const char* fs, std::string& error) {
    const GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
    if (!v) return 0;
    const GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
    if (!f) return 0;
    const GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = std::string("a shader program did not link: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// A vertex array with a static mesh and a per-instance buffer of `Instance`s.
struct MeshDraw {
    GLuint vao = 0, vbo = 0, ibo = 0, instances = 0;
    GLsizei indexCount = 0;
    std::size_t capacity = 0;  // bytes allocated in the instance buffer
    Mesh mesh;                 // kept for baking
};

// A vertex of a baked draw: world position, the mesh's own position and normal (for the rim and the pips)
// and the lit colour.
struct BakedVertex {
    float pos[3];
    float local[3];
    std::int8_t localNormal[4];
    std::uint8_t color[4];
};
static_assert(sizeof(BakedVertex) == 32);

// A baked draw's buffers; the index buffer is rebuilt only when the number of instances changes.
struct BakedDraw {
    GLuint vao = 0, vbo = 0, ibo = 0;
    std::size_t vertexCapacity = 0, indexedInstances = 0;
    const Mesh* indexedMesh = nullptr;
    std::vector<BakedVertex> vertices;
    std::vector<std::uint32_t> indices;
};

constexpr std::size_t kBakeThreshold = 512;

// The light of the lit vertex shader, on the CPU: a directional light over a sky/ground ambient.
void Shade(const float n[3], const float light[3], bool chip, float out[3]) {
    const float diffuse = std::max(0.0f, n[0] * light[0] + n[1] * light[1] + n[2] * light[2]);
    const float h = 0.5f + 0.5f * n[1];
    const float ground[3] = {0.46f, 0.47f, 0.55f}, sky[3] = {0.78f, 0.82f, 0.90f},
                sun[3] = {0.52f, 0.50f, 0.47f};
    for (int i = 0; i < 3; ++i) {
        const float lit = (ground[i] + (sky[i] - ground[i]) * h) * 0.78f + diffuse * sun[i];
        out[i] = chip ? 0.82f + 0.25f * diffuse : lit;
    }
}

std::uint8_t ToByte(float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

// Expands the instances into world-space, lit vertices (and the index buffer when needed).
void Bake(const Mesh& mesh, const std::vector<Instance>& inst, const float light[3], bool chip,
          BakedDraw& b) {
    b.vertices.resize(inst.size() * mesh.vertices.size());
    BakedVertex* out = b.vertices.data();
    for (const Instance& in : inst) {
        const auto& r = in.row;
        // Inverse transpose of rotation * scale: each column over its squared length.
        float inv[3];
        for (int c = 0; c < 3; ++c) {
            const float l2 = r[0][c] * r[0][c] + r[1][c] * r[1][c] + r[2][c] * r[2][c];
            inv[c] = l2 > 1e-12f ? 1.0f / l2 : 0.0f;
        }
        for (const Vertex& v : mesh.vertices) {
            for (int k = 0; k < 3; ++k) {
                out->pos[k] = r[k][0] * v.p[0] + r[k][1] * v.p[1] + r[k][2] * v.p[2] + r[k][3];
                out->local[k] = v.p[k];
                out->localNormal[k] = static_cast<std::int8_t>(std::lround(v.n[k] * 127));
            }
            out->localNormal[3] = 0;
            float n[3];
            for (int k = 0; k < 3; ++k)
                n[k] = r[k][0] * v.n[0] * inv[0] + r[k][1] * v.n[1] * inv[1] + r[k][2] * v.n[2] * inv[2];
            const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            if (len > 0)
                for (float& x : n) x /= len;
            float shade[3];
            Shade(n, light, chip, shade);
            for (int k = 0; k < 3; ++k) out->color[k] = ToByte(in.color[k] * shade[k]);
            out->color[3] = ToByte(in.color[3]);
            ++out;
        }
    }
    if (b.indexedInstances != inst.size() || b.indexedMesh != &mesh) {
        b.indices.clear();
        b.indices.reserve(inst.size() * mesh.indices.size());
        const auto stride = static_cast<std::uint32_t>(mesh.vertices.size());
        for (std::uint32_t i = 0; i < inst.size(); ++i)
            for (std::uint16_t k : mesh.indices) b.indices.push_back(i * stride + k);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(b.indices.size() * sizeof(std::uint32_t)), b.indices.data(),
                     GL_STATIC_DRAW);
        b.indexedInstances = inst.size();
        b.indexedMesh = &mesh;
    }
}

BakedDraw MakeBakedDraw() {
    BakedDraw b;
    glGenVertexArrays(1, &b.vao);
    glBindVertexArray(b.vao);
    glGenBuffers(1, &b.vbo);
    glGenBuffers(1, &b.ibo);
    glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ibo);
    const auto stride = static_cast<GLsizei>(sizeof(BakedVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(BakedVertex, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(BakedVertex, local)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(BakedVertex, localNormal)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(BakedVertex, color)));
    glBindVertexArray(0);
    return b;
}

MeshDraw MakeMeshDraw(const Mesh& mesh) {
    MeshDraw d;
    d.mesh = mesh;
    glGenVertexArrays(1, &d.vao);
    glBindVertexArray(d.vao);
    glGenBuffers(1, &d.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, d.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(Vertex)),
                 mesh.vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(3 * sizeof(float)));
    glGenBuffers(1, &d.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint16_t)), mesh.indices.data(),
                 GL_STATIC_DRAW);
    d.indexCount = static_cast<GLsizei>(mesh.indices.size());
    glGenBuffers(1, &d.instances);
    glBindBuffer(GL_ARRAY_BUFFER, d.instances);
    for (GLuint i = 0; i < 4; ++i) {
        glEnableVertexAttribArray(2 + i);
        glVertexAttribPointer(2 + i, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(static_cast<std::uintptr_t>(i * 4 * sizeof(float))));
        glVertexAttribDivisor(2 + i, 1);
    }
    glBindVertexArray(0);
    return d;
}

// Fills an instance buffer, growing it when needed (orphaning the old storage every frame).
void Upload(GLuint buffer, std::size_t& capacity, const void* data, std::size_t bytes) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    if (bytes > capacity) capacity = std::max(bytes, capacity * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
}

struct ShapeGpu {
    float rect[4];
    float color[4];
    float params[2];
};

struct TextGpu {
    float rect[4];
    float uv[4];
    float color[4];
};

}  // namespace

struct Renderer::Gpu {
    static constexpr int kLooks = 5;
    GLuint lit[kLooks] = {}, shadow = 0, background = 0, shape = 0, text = 0;
    GLint litViewProj[kLooks] = {-1, -1, -1, -1, -1}, litLight[kLooks] = {-1, -1, -1, -1, -1};
    GLint litChip[kLooks] = {-1, -1, -1, -1, -1};
    GLuint baked[kLooks] = {};
    GLint bakedViewProj[kLooks] = {-1, -1, -1, -1, -1};
    BakedDraw bakedDraws[kKindCount];
    GLint shadowViewProj = -1;
    GLint bgTop = -1, bgBottom = -1, shapeScreen = -1, textScreen = -1, textAtlas = -1;
    MeshDraw box, boxTop, quad, figure;
    GLuint emptyVao = 0;
    GLuint uiVao = 0, uiCorners = 0, uiIndices = 0, shapeInstances = 0, textVao = 0, textInstances = 0;
    std::size_t shapeCapacity = 0, textCapacity = 0;
    struct AtlasTexture {
        GLuint texture = 0;
        std::uint64_t lastFrame = 0;
    };
    std::unordered_map<std::uint64_t, AtlasTexture> atlases;
    std::uint64_t frame = 0;
    std::vector<ShapeGpu> shapeScratch;
    std::vector<TextGpu> textScratch;

    ~Gpu() {
        for (GLuint p : lit)
            if (p) glDeleteProgram(p);
        for (GLuint p : baked)
            if (p) glDeleteProgram(p);
        for (BakedDraw& b : bakedDraws) {
            glDeleteVertexArrays(1, &b.vao);
            GLuint bb[2] = {b.vbo, b.ibo};
            glDeleteBuffers(2, bb);
        }
        for (GLuint p : {shadow, background, shape, text})
            if (p) glDeleteProgram(p);
        for (MeshDraw* d : {&box, &boxTop, &quad, &figure}) {
            glDeleteVertexArrays(1, &d->vao);
            GLuint b[3] = {d->vbo, d->ibo, d->instances};
            glDeleteBuffers(3, b);
        }
        GLuint vaos[3] = {emptyVao, uiVao, textVao};
        glDeleteVertexArrays(3, vaos);
        GLuint bufs[4] = {uiCorners, uiIndices, shapeInstances, textInstances};
        glDeleteBuffers(4, bufs);
        for (auto& [id, a] : atlases) glDeleteTextures(1, &a.texture);
    }
};

std::unique_ptr<Renderer> Renderer::Create(std::string& error) {
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (!version) {
        error = "no OpenGL ES context is current";
        return nullptr;
    }
    int major = 0;
    if (std::sscanf(version, "OpenGL ES %d", &major) != 1 || major < 3) {
        error = std::string("OpenGL ES 3.0 is not supported by this driver (it offers \"") + version + "\")";
        return nullptr;
    }
    std::unique_ptr<Renderer> r(new Renderer());
    r->description_ = std::string(version) + ", " + (renderer ? renderer : "unknown renderer");
    auto g = std::make_unique<Gpu>();
    for (int look = 0; look < Gpu::kLooks; ++look) {
        const std::string fs =
            "#version 300 es\n#define MODE " + std::to_string(look) + "\n" + kLitFragmentBody;
        g->lit[look] = Program(kLitVertex, fs.c_str(), error);
        if (!g->lit[look]) return nullptr;
        g->litViewProj[look] = glGetUniformLocation(g->lit[look], "uViewProj");
        g->litLight[look] = glGetUniformLocation(g->lit[look], "uLight");
        g->litChip[look] = glGetUniformLocation(g->lit[look], "uChip");
        g->baked[look] = Program(kBakedVertex, fs.c_str(), error);
        if (!g->baked[look]) return nullptr;
        g->bakedViewProj[look] = glGetUniformLocation(g->baked[look], "uViewProj");
    }
    g->shadow = Program(kLitVertex, kShadowFragment, error);
    if (!g->shadow) return nullptr;
    g->background = Program(kBackgroundVertex, kBackgroundFragment, error);
    if (!g->background) return nullptr;
    g->shape = Program(kShapeVertex, kShapeFragment, error);
    if (!g->shape) return nullptr;
    g->text = Program(kTextVertex, kTextFragment, error);
    if (!g->text) return nullptr;
    g->shadowViewProj = glGetUniformLocation(g->shadow, "uViewProj");
    g->bgTop = glGetUniformLocation(g->background, "uTop");
    g->bgBottom = glGetUniformLocation(g->background, "uBottom");
    g->shapeScreen = glGetUniformLocation(g->shape, "uScreen");
    g->textScreen = glGetUniformLocation(g->text, "uScreen");
    g->textAtlas = glGetUniformLocation(g->text, "uAtlas");

    g->box = MakeMeshDraw(BoxMesh());
    g->boxTop = MakeMeshDraw(BoxTopMesh());
    g->quad = MakeMeshDraw(QuadMesh());
    g->figure = MakeMeshDraw(FigureMesh());
    glGenVertexArrays(1, &g->emptyVao);
    for (BakedDraw& b : g->bakedDraws) b = MakeBakedDraw();

    // The interface: a unit square with per-instance rectangles, for shapes and for glyphs.
    glGenBuffers(1, &g->uiCorners);
    glBindBuffer(GL_ARRAY_BUFFER, g->uiCorners);
    glBufferData(GL_ARRAY_BUFFER, sizeof kCorners, kCorners, GL_STATIC_DRAW);
    glGenBuffers(1, &g->uiIndices);
    glGenBuffers(1, &g->shapeInstances);
    glGenBuffers(1, &g->textInstances);
    auto corners = [&] {
        glBindBuffer(GL_ARRAY_BUFFER, g->uiCorners);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), reinterpret_cast<void*>(0));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g->uiIndices);
    };
    auto attrib = [](GLuint index, GLint size, GLsizei stride, std::size_t offset) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
        glVertexAttribDivisor(index, 1);
    };
    glGenVertexArrays(1, &g->uiVao);
    glBindVertexArray(g->uiVao);
    corners();
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof kCornerIndices, kCornerIndices, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, g->shapeInstances);
    attrib(1, 4, sizeof(ShapeGpu), offsetof(ShapeGpu, rect));
    attrib(2, 4, sizeof(ShapeGpu), offsetof(ShapeGpu, color));
    attrib(3, 2, sizeof(ShapeGpu), offsetof(ShapeGpu, params));
    glGenVertexArrays(1, &g->textVao);
    glBindVertexArray(g->textVao);
    corners();
    glBindBuffer(GL_ARRAY_BUFFER, g->textInstances);
    attrib(1, 4, sizeof(TextGpu), offsetof(TextGpu, rect));
    attrib(2, 4, sizeof(TextGpu), offsetof(TextGpu, uv));
    attrib(3, 4, sizeof(TextGpu), offsetof(TextGpu, color));
    glBindVertexArray(0);

    if (const GLenum e = glGetError(); e != GL_NO_ERROR) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "0x%04x", e);
        error = std::string("setting up the renderer failed with GL error ") + buf;
        return nullptr;
    }
    r->gpu_ = std::move(g);
    return r;
}

Renderer::~Renderer() = default;

void Renderer::Draw(const DrawList& list) {
    Gpu& g = *gpu_;
    ++g.frame;
    drawCalls_ = 0;
    const int w = std::max(1, list.width), h = std::max(1, list.height);
    glViewport(0, 0, w, h);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glClearColor(0.03f, 0.035f, 0.05f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    if (list.cameraOn) {
        glUseProgram(g.background);
        glUniform3f(g.bgTop, 0.80f, 0.88f, 0.97f);
        glUniform3f(g.bgBottom, 0.95f, 0.93f, 0.98f);
        glBindVertexArray(g.emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++drawCalls_;

        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CW);  // the view mirrors x
        // Light from above, a little from the left and from the viewer's side.
        const float l[3] = {-0.35f, 0.85f, -0.4f};
        const float ll = std::sqrt(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]);
        struct Pass {
            Kind kind;
            MeshDraw* mesh;
            int look;
        };
        const Pass passes[] = {{Kind::Slab, list.flatSlabs ? &g.boxTop : &g.box, list.flatSlabs ? 2 : 0},
                               {Kind::Wall, &g.box, 0},
                               {Kind::Cube, &g.box, 4},
                               {Kind::Die, &g.box, 1},
                               {Kind::Figure, &g.figure, 2},
                               {Kind::Particle, &g.box, 3}};
        for (const Pass& p : passes) {
            const auto& inst = list.Of(p.kind);
            if (inst.empty()) continue;
            if (inst.size() > kBakeThreshold) {
                const float light[3] = {l[0] / ll, l[1] / ll, l[2] / ll};
                BakedDraw& b = g.bakedDraws[static_cast<int>(p.kind)];
                glBindVertexArray(b.vao);
                Bake(p.mesh->mesh, inst, light, p.look == 3, b);
                Upload(b.vbo, b.vertexCapacity, b.vertices.data(), b.vertices.size() * sizeof(BakedVertex));
                glUseProgram(g.baked[p.look]);
                glUniformMatrix4fv(g.bakedViewProj[p.look], 1, GL_FALSE, list.camera.viewProjection.m.data());
                glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indices.size()), GL_UNSIGNED_INT,
                               nullptr);
                ++drawCalls_;
                continue;
            }
            glUseProgram(g.lit[p.look]);
            glUniformMatrix4fv(g.litViewProj[p.look], 1, GL_FALSE, list.camera.viewProjection.m.data());
            glUniform3f(g.litLight[p.look], l[0] / ll, l[1] / ll, l[2] / ll);
            glUniform1f(g.litChip[p.look], p.look == 3 ? 1.0f : 0.0f);
            glBindVertexArray(p.mesh->vao);
            Upload(p.mesh->instances, p.mesh->capacity, inst.data(), inst.size() * sizeof(Instance));
            glDrawElementsInstanced(GL_TRIANGLES, p.mesh->indexCount, GL_UNSIGNED_SHORT, nullptr,
                                    static_cast<GLsizei>(inst.size()));
            ++drawCalls_;
        }
        if (const auto& shadows = list.Of(Kind::Shadow); !shadows.empty()) {
            glUseProgram(g.shadow);
            glUniformMatrix4fv(g.shadowViewProj, 1, GL_FALSE, list.camera.viewProjection.m.data());
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            glDisable(GL_CULL_FACE);
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(-1, -1);
            glBindVertexArray(g.quad.vao);
            Upload(g.quad.instances, g.quad.capacity, shadows.data(), shadows.size() * sizeof(Instance));
            glDrawElementsInstanced(GL_TRIANGLES, g.quad.indexCount, GL_UNSIGNED_SHORT, nullptr,
                                    static_cast<GLsizei>(shadows.size()));
            ++drawCalls_;
            glDisable(GL_POLYGON_OFFSET_FILL);
            glDepthMask(GL_TRUE);
        }
    }

    // The interface, over everything.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    if (!list.shapes.empty()) {
        g.shapeScratch.clear();
        for (const UiShape& s : list.shapes)
            g.shapeScratch.push_back({{s.box.x0, s.box.y0, s.box.x1, s.box.y1},
                                      {s.color.r, s.color.g, s.color.b, s.color.a},
                                      {s.radius, s.border}});
        glUseProgram(g.shape);
        glUniform2f(g.shapeScreen, static_cast<float>(w), static_cast<float>(h));
        glBindVertexArray(g.uiVao);
        Upload(g.shapeInstances, g.shapeCapacity, g.shapeScratch.data(),
               g.shapeScratch.size() * sizeof(ShapeGpu));
        glDrawElementsInstanced(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr,
                                static_cast<GLsizei>(g.shapeScratch.size()));
        ++drawCalls_;
    }
    for (const TextBatch& batch : list.texts) {
        if (batch.quads.empty() || !batch.atlas) continue;
        auto& tex = g.atlases[batch.atlas->id];
        if (!tex.texture) {
            glGenTextures(1, &tex.texture);
            glBindTexture(GL_TEXTURE_2D, tex.texture);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, batch.atlas->width, batch.atlas->height, 0, GL_RED,
                         GL_UNSIGNED_BYTE, batch.atlas->pixels.data());
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        }
        tex.lastFrame = g.frame;
        g.textScratch.clear();
        for (const TextQuad& q : batch.quads) {
            const GlyphQuad& gq = q.glyph;
            g.textScratch.push_back({{gq.x0, gq.y0, gq.x1, gq.y1},
                                     {gq.u0, gq.v0, gq.u1, gq.v1},
                                     {q.color.r, q.color.g, q.color.b, q.color.a}});
        }
        glUseProgram(g.text);
        glUniform2f(g.textScreen, static_cast<float>(w), static_cast<float>(h));
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, tex.texture);
        glUniform1i(g.textAtlas, 0);
        glBindVertexArray(g.textVao);
        Upload(g.textInstances, g.textCapacity, g.textScratch.data(), g.textScratch.size() * sizeof(TextGpu));
        glDrawElementsInstanced(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr,
                                static_cast<GLsizei>(g.textScratch.size()));
        ++drawCalls_;
    }
    // Atlases unused for a while are let go (the font has already dropped them).
    for (auto it = g.atlases.begin(); it != g.atlases.end();) {
        if (g.frame - it->second.lastFrame > 300) {
            glDeleteTextures(1, &it->second.texture);
            it = g.atlases.erase(it);
        } else {
            ++it;
        }
    }
    glBindVertexArray(0);
}

void Renderer::Finish() {
    glFinish();
}

std::vector<std::uint8_t> Renderer::ReadPixels(int width, int height) {
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // GL's first row is the bottom one.
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> line(stride);
    for (int y = 0; y < height / 2; ++y) {
        std::uint8_t* a = rows.data() + static_cast<std::size_t>(y) * stride;
        std::uint8_t* b = rows.data() + static_cast<std::size_t>(height - 1 - y) * stride;
        std::memcpy(line.data(), a, stride);
        std::memcpy(a, b, stride);
        std::memcpy(b, line.data(), stride);
    }
    for (std::size_t i = 3; i < rows.size(); i += 4) rows[i] = 255;  // the picture is opaque
    return rows;
}

bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string& error) {
    if (rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        error = "the picture has the wrong size";
        return false;
    }
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
        error = "cannot write the PNG file " + path;
        return false;
    }
    return true;
}

}  // namespace render
