// The GPU copy of one kind's instances, kept between frames: drawn instanced (the mesh with a per-instance
// buffer), or, for kinds with many instances, baked on the CPU into lit world-space vertices (bake.h) and
// drawn as one plain vertex buffer.
//
// Memory: the GPU's copy is the only full copy. A baked kind is baked a chunk of instances at a time into a
// small scratch array and uploaded from there (the driver keeps its own copy of the buffer anyway), and its
// buffer has exactly the size drawn. A kind that is not drawn in a frame (a huge board's slabs once its
// picture shows) gives its storage back with `Release`.
//
// What it must do: after `Update` the copy matches the DrawList's instances of the kind exactly as a copy
// made from scratch would. When the list is the one it last took, built once since, with the same path,
// mesh, look and number of instances, only the instances the list marks as changed (`KindChanges`) are
// uploaded (re-baked first on the baked path), each run of them as one buffer sub-range; otherwise the whole
// kind is uploaded again.
//
// Assumptions: a current OpenGL ES 3.0 context; the mesh outlives the buffer; the vertex arrays follow the
// attribute locations of shaders.h.
#pragma once

#include <GLES3/gl3.h>

#include <cstdint>
#include <vector>

#include "render/bake.h"
#include "render/gl_objects.h"
#include "render/lighting.h"
#include "render/scene_draw.h"

namespace render {

class KindBuffer {
  public:
    KindBuffer() = default;
    ~KindBuffer();
    KindBuffer(const KindBuffer&) = delete;
    KindBuffer& operator=(const KindBuffer&) = delete;

    // Brings the copy up to date; `baked` chooses the path. Leaves the kind's vertex array bound.
    void Update(const DrawList& list, Kind kind, const MeshDraw& mesh, Look look, bool baked);
    // Draws the copy with the current program (instanced, or the baked vertices).
    void Draw() const;
    // Draws `count` of the mesh's indices from `first` for every instance (the instanced path only).
    void DrawIndices(std::size_t first, std::size_t count) const;
    // Gives the GPU storage back (the kind is not drawn now); the next Update uploads everything again.
    void Release();
    bool Baked() const { return baked_; }
    // Instances (or baked instances) uploaded by the last Update, for tests of the retained path.
    std::size_t LastUploaded() const { return lastUploaded_; }

  private:
    void BindInstanced(const MeshDraw& mesh);
    void UploadAll(const std::vector<Instance>& inst, const MeshDraw& mesh, Look look);
    void UploadRanges(const std::vector<Instance>& inst, const KindChanges& changes, const MeshDraw& mesh,
                      Look look);
    // Bakes instances [first, last) and uploads them to their place in the baked buffer, chunk by chunk.
    void BakeRange(const std::vector<Instance>& inst, std::size_t first, std::size_t last,
                   const MeshDraw& mesh, Look look);
    static constexpr std::size_t kBakeChunk = 1024;  // instances baked at once

    GLuint vao_ = 0, instances_ = 0;
    std::size_t capacity_ = 0;
    BakedDraw bakedDraw_;
    std::vector<BakedVertex> scratch_;  // one chunk's baked vertices
    // What the copy holds.
    bool valid_ = false, baked_ = false;
    const DrawList* list_ = nullptr;
    std::uint64_t serial_ = 0;
    const MeshData* mesh_ = nullptr;
    const MeshDraw* boundMesh_ = nullptr;
    Look look_ = Look::Box;
    std::size_t count_ = 0;
    std::size_t lastUploaded_ = 0;
};

}  // namespace render
