// The GPU copy of one kind's instances, kept between frames: drawn instanced (the mesh with a per-instance
// buffer), or, for kinds with many instances, baked on the CPU into lit world-space vertices (bake.h) and
// drawn as one plain vertex buffer.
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
    bool Baked() const { return baked_; }
    // Instances (or baked instances) uploaded by the last Update, for tests of the retained path.
    std::size_t LastUploaded() const { return lastUploaded_; }

  private:
    void BindInstanced(const MeshDraw& mesh);
    void UploadAll(const std::vector<Instance>& inst, const MeshDraw& mesh, Look look);
    void UploadRanges(const std::vector<Instance>& inst, const KindChanges& changes, const MeshDraw& mesh,
                      Look look);

    GLuint vao_ = 0, instances_ = 0;
    std::size_t capacity_ = 0;
    BakedDraw bakedDraw_;
    std::vector<BakedVertex> vertices_;
    std::vector<std::uint32_t> indices_;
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
