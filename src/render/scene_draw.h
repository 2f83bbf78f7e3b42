// What a frame of the players shows, read from the scene: the board and everything on it as instances by
// kind of mesh, the camera fitted to the board, the particles, and the interface as flat shapes and lines
// of text in window pixels. No GL here: the renderer (renderer.h) draws a DrawList with one draw call per
// kind of thing, and tests can look at the DrawList directly.
//
// What it must do:
// - Every active MeshRenderer by its mesh name: "slab" (a tile's slab: a unit box scaled by its object),
//   "cube" (a mover: a cube resting on the tile under it), "wall" (a wall piece, a low block), "die" (a
//   white die with pips, resting on its tile), "figure" (a small round-headed figure standing on its tile);
//   any other name is drawn as a unit box. The colour is the material's colour (white without a material).
//   Cubes, dice and figures get a soft blob shadow on the tile under them. A base plate lies under the
//   tiles so that the gaps between them read as grooves. When a cell is less than kFlatSlabPixels wide on
//   screen, slabs are marked to be drawn as their top faces only (their sides would not show anyway),
//   widened to fill their cells.
// - The camera: only while the scene has an active, enabled engine::Camera (a camera that is switched off,
//   as during the first frame of a load, leaves the view dark); fitted to the board's tiles
//   (Field::Instance's registry) plus a rim for the walls, or, without tiles, to the mesh renderers, and to
//   the part of the window below the interface anchored to the top edge (the score bars and their label).
// - Particles: ParticleField (particles.h).
// - The interface: each laid-out UIRect with a UIImage as a rounded rectangle or frame in its colour (a
//   Button's is darker while pressed); each enabled TextLabel with a UIRect as its text centred in the
//   rectangle, shrunk to fit its width, with a soft shadow; the on-screen joystick's ring and knob where the
//   pointer went down (in the joystick object's UIImage colour when it has one).
//
// Assumptions: the scene's objects are valid for the duration of the call (it runs inside the frame, at
// the engine's render step). Window coordinates are pixels, origin bottom-left, y up.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/engine.h"
#include "render/camera_fit.h"
#include "render/font.h"
#include "render/particles.h"
#include "render/player_input.h"
#include "render/ui_layout.h"

namespace render {

enum class Kind : int { Slab, Cube, Wall, Die, Figure, Particle, Shadow, Count };
inline constexpr int kKindCount = static_cast<int>(Kind::Count);

// One instance as the GPU takes it: the three rows of an affine model matrix and a colour.
struct Instance {
    float row[3][4];
    float color[4];
};
static_assert(sizeof(Instance) == 64);

struct UiShape {
    ScreenRect box;
    engine::Color color;
    float radius = 0;  // pixels
    float border = 0;  // pixels; 0 = filled
};

struct TextQuad {
    GlyphQuad glyph;
    engine::Color color;
};

struct TextBatch {
    const FontAtlas* atlas = nullptr;
    std::vector<TextQuad> quads;
};

struct DrawList {
    int width = 0, height = 0;
    bool cameraOn = false;
    CameraView camera;
    Bounds board;
    std::array<std::vector<Instance>, kKindCount> instances;
    std::vector<UiShape> shapes;    // in drawing order
    std::vector<TextBatch> texts;   // over the shapes, one batch per atlas
    std::size_t unknownMeshes = 0;  // mesh renderers drawn as a unit box
    // A cell is only a few pixels wide (a huge board): slabs are drawn as their top faces alone, each
    // widened to its whole cell, without the rim.
    bool flatSlabs = false;
    float pixelsPerCell = 0;
    void Clear();
    const std::vector<Instance>& Of(Kind k) const { return instances[static_cast<std::size_t>(k)]; }
};

// What the window adds to the scene: the joystick as the pointer holds it, the pressed button.
struct Overlay {
    JoystickView joystick;
    const engine::Button* pressed = nullptr;
};

inline constexpr float kFlatSlabPixels = 8;

class SceneDrawer {
  public:
    // The font may be null (no text is drawn).
    explicit SceneDrawer(Font* font) : font_(font) {}
    // Reads the scene into `out` for a window of width x height pixels; dt advances the particles.
    void Build(engine::Engine& engine, int width, int height, const Overlay& overlay, float dt,
               DrawList& out);

    ParticleField& Particles() { return particles_; }

  private:
    // The components a frame draws, found in one pass over the scene: each component's dynamic type is
    // looked up once (by its type_info) to know which of these lists it belongs to, so a board of 60,000
    // tiles costs one walk, not one walk with a failed cast per component for every list.
    struct Found {
        std::vector<engine::MeshRenderer*> meshes;
        std::vector<engine::Camera*> cameras;
        std::vector<engine::UIRect*> rects;
        std::vector<engine::ParticleSystem*> systems;
        engine::OnScreenJoystick* joystick = nullptr;
    };
    void FindAll(engine::Engine& engine);
    void BuildWorld(DrawList& out);
    void BuildInterface(const CanvasLayout& layout, const Overlay& overlay, DrawList& out);
    void AddText(const std::string& text, const ScreenRect& box, float pixelSize, engine::Color color,
                 DrawList& out);

    Font* font_;
    ParticleField particles_;
    Found found_;
    std::unordered_map<const std::type_info*, std::uint8_t> kinds_;  // per dynamic type: which lists
};

}  // namespace render
