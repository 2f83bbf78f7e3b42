// One kind's retained GPU copy; see kind_buffer.h.
#include "render/kind_buffer.h"

#include <algorithm>
#include <cstdint>

namespace render {

// Keeps one kind's instances on the GPU and sends as little as it can when they change. Update
// binds the vertex array of the chosen path, compares the request with what was recorded last
// time, then uploads nothing, the changed runs or everything, and records the new state. The draw
// calls only read that state, so an Update must come before them, also after a Release. Release
// empties the buffers but keeps their GL names for reuse; the names themselves go here, with the
// object, while its context is current.
KindBuffer::~KindBuffer() {
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (instances_) glDeleteBuffers(1, &instances_);
    if (bakedDraw_.vao) DeleteBakedDraw(bakedDraw_);
}

// Creates the GL names on first use, then records the attribute layout in the vertex array. Each
// glVertexAttribPointer captures the array buffer bound at that moment, which is why the mesh's
// vbo is bound for locations 0 and 1 and instances_ for the rest.
void KindBuffer::BindInstanced(const MeshDraw& mesh) {
    if (!vao_) {
        glGenVertexArrays(1, &vao_);
        glGenBuffers(1, &instances_);
    }
    glBindVertexArray(vao_);
    // The layout stays in the vertex array, so it is set up again only for another mesh. Meshes
    // are told apart by address.
    if (boundMesh_ == &mesh) return;
    boundMesh_ = &mesh;
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(3 * sizeof(float)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.ibo);
    glBindBuffer(GL_ARRAY_BUFFER, instances_);
    // One Instance is read as four vec4s at locations 2 to 5, at byte offsets 0, 16, 32 and 48.
    // Divisor 1 moves them on once per instance, not per vertex.
    for (GLuint i = 0; i < 4; ++i) {
        glEnableVertexAttribArray(2 + i);
        glVertexAttribPointer(2 + i, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(static_cast<std::uintptr_t>(i * 4 * sizeof(float))));
        glVertexAttribDivisor(2 + i, 1);
    }
}

void KindBuffer::Update(const DrawList& list, Kind kind, const MeshDraw& mesh, Look look, bool baked) {
    const std::vector<Instance>& inst = list.Of(kind);
    const KindChanges& changes = list.changes[static_cast<std::size_t>(kind)];
    // Any difference here makes the stored bytes useless as a base. The count matters because
    // sub-range uploads cannot resize a buffer.
    const bool same = valid_ && list_ == &list && baked_ == baked && mesh_ == &mesh.mesh && look_ == look &&
                      count_ == inst.size();
    const bool current = same && serial_ == list.serial;
    // The marked changes are relative to the build just before. With serial_ 7, a list at 8 can be
    // patched; at 9 the changes of build 8 are gone, so everything is sent.
    const bool partial = same && serial_ + 1 == list.serial && !changes.all;
    lastUploaded_ = 0;
    // Set only after `same` has compared the old value, and before the uploads, which branch on
    // it.
    baked_ = baked;
    if (baked) {
        if (!bakedDraw_.vao) bakedDraw_ = MakeBakedDraw();
        // Bound before any upload because the index buffer binding that UploadAll makes is stored
        // in the current vertex array.
        glBindVertexArray(bakedDraw_.vao);
    } else {
        BindInstanced(mesh);
    }
    if (!current) {
        if (partial)
            UploadRanges(inst, changes, mesh, look);
        else
            UploadAll(inst, mesh, look);
    }
    valid_ = true;
    list_ = &list;
    serial_ = list.serial;
    mesh_ = &mesh.mesh;
    look_ = look;
    count_ = inst.size();
}

void KindBuffer::UploadAll(const std::vector<Instance>& inst, const MeshDraw& mesh, Look look) {
    lastUploaded_ = inst.size();
    if (baked_) {
        // The indices depend on the mesh and the instance count alone, so moved or recoloured
        // instances reuse them.
        if (bakedDraw_.indexedInstances != inst.size() || bakedDraw_.indexedMesh != &mesh.mesh) {
            std::vector<std::uint32_t> indices;
            BakeIndices(mesh.mesh, inst.size(), indices);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, bakedDraw_.ibo);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(),
                         GL_STATIC_DRAW);
            bakedDraw_.indexedInstances = inst.size();
            bakedDraw_.indexedMesh = &mesh.mesh;
            bakedDraw_.indexCount = static_cast<GLsizei>(indices.size());
        }
        // The buffer at exactly the size drawn, filled a chunk at a time.
        const std::size_t bytes = inst.size() * mesh.mesh.vertices.size() * sizeof(BakedVertex);
        glBindBuffer(GL_ARRAY_BUFFER, bakedDraw_.vbo);
        bakedDraw_.vertexCapacity = bytes;
        // A null pointer allocates the storage without filling it; BakeRange then writes every
        // instance into it.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_STREAM_DRAW);
        BakeRange(inst, 0, inst.size(), mesh, look);
    } else {
        Upload(instances_, capacity_, inst.data(), inst.size() * sizeof(Instance));
    }
}

void KindBuffer::BakeRange(const std::vector<Instance>& inst, std::size_t first, std::size_t last,
                           const MeshDraw& mesh, Look look) {
    const std::size_t perInstance = mesh.mesh.vertices.size();
    glBindBuffer(GL_ARRAY_BUFFER, bakedDraw_.vbo);
    // Instances 0 to 2500 go as runs of 1024, 1024 and 452, starting at 0, 1024 and 2048. The
    // buffer must already reach to `last`.
    for (std::size_t from = first; from < last; from += kBakeChunk) {
        const std::size_t n = std::min(kBakeChunk, last - from);
        scratch_.resize(n * perInstance);
        BakeVertices(mesh.mesh, inst.data() + from, n, look, scratch_.data());
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(from * perInstance * sizeof(BakedVertex)),
                        static_cast<GLsizeiptr>(n * perInstance * sizeof(BakedVertex)), scratch_.data());
    }
}

// Ranges are half-open: [10, 13) sends three instances. With no ranges nothing is sent, and Update
// still takes on the new serial.
void KindBuffer::UploadRanges(const std::vector<Instance>& inst, const KindChanges& changes,
                              const MeshDraw& mesh, Look look) {
    for (const auto& [first, last] : changes.ranges) {
        lastUploaded_ += last - first;
        if (baked_) {
            BakeRange(inst, first, last, mesh, look);
        } else {
            glBindBuffer(GL_ARRAY_BUFFER, instances_);
            glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(first * sizeof(Instance)),
                            static_cast<GLsizeiptr>((last - first) * sizeof(Instance)), inst.data() + first);
        }
    }
}

void KindBuffer::Release() {
    // Makes repeated calls for an undrawn kind free of GL work.
    if (!valid_) return;
    valid_ = false;
    boundMesh_ = nullptr;
    if (instances_ && capacity_) {
        glBindBuffer(GL_ARRAY_BUFFER, instances_);
        glBufferData(GL_ARRAY_BUFFER, 0, nullptr, GL_STREAM_DRAW);
        capacity_ = 0;
    }
    if (bakedDraw_.vao) {
        glBindBuffer(GL_ARRAY_BUFFER, bakedDraw_.vbo);
        glBufferData(GL_ARRAY_BUFFER, 0, nullptr, GL_STREAM_DRAW);
        bakedDraw_.vertexCapacity = 0;
        // The index buffer binding belongs to the vertex array, so this one is bound first;
        // otherwise the next bind would replace the index buffer of whichever array was current.
        glBindVertexArray(bakedDraw_.vao);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, bakedDraw_.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, 0, nullptr, GL_STATIC_DRAW);
        glBindVertexArray(0);
        // Without this reset, an Update with the same mesh and count would skip the index upload
        // and draw from an empty buffer.
        bakedDraw_.indexedInstances = 0;
        bakedDraw_.indexedMesh = nullptr;
        bakedDraw_.indexCount = 0;
    }
    scratch_.clear();
    scratch_.shrink_to_fit();
}

void KindBuffer::Draw() const {
    if (baked_) {
        glBindVertexArray(bakedDraw_.vao);
        glDrawElements(GL_TRIANGLES, bakedDraw_.indexCount, GL_UNSIGNED_INT, nullptr);
    } else {
        glBindVertexArray(vao_);
        glDrawElementsInstanced(GL_TRIANGLES, boundMesh_->indexCount, GL_UNSIGNED_SHORT, nullptr,
                                static_cast<GLsizei>(count_));
    }
}

// GL wants a byte offset, and the mesh's indices are 16-bit, so `first` 6 becomes offset 12.
void KindBuffer::DrawIndices(std::size_t first, std::size_t count) const {
    glBindVertexArray(vao_);
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_SHORT,
                            reinterpret_cast<const void*>(first * sizeof(std::uint16_t)),
                            static_cast<GLsizei>(count_));
}

}  // namespace render
