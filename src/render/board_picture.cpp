// A huge board as one textured quad; see board_picture.h.
#include "render/board_picture.h"

#include "render/gl_objects.h"
#include "render/lighting.h"
#include "render/shaders.h"

namespace render {

BoardPicture::~BoardPicture() {
    if (program_) glDeleteProgram(program_);
    if (texture_) glDeleteTextures(1, &texture_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

bool BoardPicture::Create(std::string& error) {
    program_ = LinkProgram(kBoardVertex, kBoardFragment, error);
    if (!program_) return false;
    viewProj_ = glGetUniformLocation(program_, "uViewProj");
    rect_ = glGetUniformLocation(program_, "uRect");
    top_ = glGetUniformLocation(program_, "uTop");
    shade_ = glGetUniformLocation(program_, "uShade");
    cells_ = glGetUniformLocation(program_, "uCells");
    glGenVertexArrays(1, &vao_);
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
}

void BoardPicture::Draw(const DrawList& list) {
    const BoardCells& c = list.cells;
    lastUploaded_ = 0;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const bool same = valid_ && list_ == &list && width_ == c.width && height_ == c.height;
    if (!(same && serial_ == list.serial)) {
        // A few texels one by one; many at once as the whole picture.
        const std::size_t total = static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.height);
        if (same && serial_ + 1 == list.serial && !c.all && c.changed.size() * 16 < total) {
            for (std::uint32_t t : c.changed) {
                const int x = static_cast<int>(t % static_cast<std::uint32_t>(c.width));
                const int z = static_cast<int>(t / static_cast<std::uint32_t>(c.width));
                glTexSubImage2D(GL_TEXTURE_2D, 0, x, z, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                                c.rgba.data() + t * 4);
            }
            lastUploaded_ = c.changed.size();
        } else {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, c.width, c.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         c.rgba.data());
            lastUploaded_ = total;
        }
    }
    valid_ = true;
    list_ = &list;
    serial_ = list.serial;
    width_ = c.width;
    height_ = c.height;

    const float up[3] = {0, 1, 0};
    float shade[3];
    Shade(up, Look::Smooth, shade);
    glUseProgram(program_);
    glUniformMatrix4fv(viewProj_, 1, GL_FALSE, list.camera.viewProjection.m.data());
    glUniform4f(rect_, static_cast<float>(c.x0) - 0.5f, static_cast<float>(c.z0) - 0.5f,
                static_cast<float>(c.x0 + c.width) - 0.5f, static_cast<float>(c.z0 + c.height) - 0.5f);
    glUniform1f(top_, c.top);
    glUniform3f(shade_, shade[0], shade[1], shade[2]);
    glUniform1i(cells_, 0);
    glBindVertexArray(vao_);
    glDisable(GL_CULL_FACE);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glEnable(GL_CULL_FACE);
}

}  // namespace render
