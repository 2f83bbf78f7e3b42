// A huge board drawn as what it is when a cell is a few pixels wide: its cells' colours as a texture, one
// texel a cell (DrawList::cells), on one quad at the slabs' top, lit like the top of a slab (lighting.h).
//
// What it must do: keep the texture between frames and, when the list is the one it last drew and was built
// once since, upload only the texels the list marks as changed; otherwise upload it whole. Texels with alpha
// 0 (cells without a tile) let the base plate below show through.
//
// Assumptions: a current OpenGL ES 3.0 context; the caller has the depth test set up and the program state
// free to change.
#pragma once

#include <GLES3/gl3.h>

#include <cstdint>
#include <string>

#include "render/scene_draw.h"

namespace render {

class BoardPicture {
  public:
    BoardPicture() = default;
    ~BoardPicture();
    BoardPicture(const BoardPicture&) = delete;
    BoardPicture& operator=(const BoardPicture&) = delete;

    bool Create(std::string& error);
    void Draw(const DrawList& list);
    // Texels uploaded by the last Draw, for tests of the retained path.
    std::size_t LastUploaded() const { return lastUploaded_; }

  private:
    GLuint program_ = 0, texture_ = 0, vao_ = 0;
    GLint viewProj_ = -1, rect_ = -1, top_ = -1, shade_ = -1, cells_ = -1;
    bool valid_ = false;
    const DrawList* list_ = nullptr;
    std::uint64_t serial_ = 0;
    int width_ = 0, height_ = 0;
    std::size_t lastUploaded_ = 0;
};

}  // namespace render
