// The interface canvas as the renderer and the players' pointer read it: the engine's layout
// (platform/ui_layout.h), which the headless simulation's scripted taps use as well, under the names the
// render side has always used.
#pragma once

#include "platform/ui_layout.h"

namespace render {

using engine::CanvasLayout;
using engine::CanvasScale;
using engine::HitTestButton;
using engine::LaidOutRect;
using engine::LayoutCanvas;
using engine::ScreenRect;

}  // namespace render
