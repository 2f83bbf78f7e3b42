// The renderer's OpenGL ES 3.0 plumbing: compiling and linking programs with their error logs, a static
// mesh's buffers, a baked draw's buffers, and filling a buffer that grows.
//
// What it must do: say in words what failed (the driver's log) rather than draw nothing; keep each vertex
// array's attribute locations in step with the shaders (shaders.h: 0 position, 1 normal, 2-4 the instance's
// matrix rows, 5 its colour; baked: 0 world position, 1 local position, 2 local normal, 3 colour, 4 half the
// light).
//
// Assumptions: a current OpenGL ES 3.0 context on the calling thread; the objects are deleted by their owner
// while that context is still current.
#pragma once

#include <GLES3/gl3.h>

#include <cstddef>
#include <string>

#include "render/meshes.h"

namespace render {

// 0 on failure, with the driver's log in `error`.
GLuint LinkProgram(const char* vertexSource, const char* fragmentSource, std::string& error);

// A static mesh on the GPU: its vertices (position, normal) and 16-bit indices; the kinds' vertex arrays
// (kind_buffer.h) draw it with their instances.
struct MeshDraw {
    GLuint vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    MeshData mesh;  // kept for baking
};
MeshDraw MakeMeshDraw(const MeshData& mesh);
void DeleteMeshDraw(MeshDraw& d);

// A baked draw's vertex array: one vertex buffer of `BakedVertex`s and a 32-bit index buffer.
struct BakedDraw {
    GLuint vao = 0, vbo = 0, ibo = 0;
    std::size_t vertexCapacity = 0;
    std::size_t indexedInstances = 0;       // the index buffer holds this many instances' indices
    const MeshData* indexedMesh = nullptr;  // of this mesh
    GLsizei indexCount = 0;
};
BakedDraw MakeBakedDraw();
void DeleteBakedDraw(BakedDraw& b);

// Fills an array buffer from its start, growing it when needed (orphaning the old storage every time).
void Upload(GLuint buffer, std::size_t& capacity, const void* data, std::size_t bytes);

// "0x0505" for a GL error code.
std::string GlErrorName(GLenum e);

}  // namespace render
