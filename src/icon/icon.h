// The game's icon, drawn in software: a cube standing on a board whose tiles are painted in the two sides'
// colours, seen from above at an isometric angle, on a rounded light square.
//
// What it must do: give the same picture at any size from kMinSize to kMaxSize pixels, the same bytes
// every time (the menu icons, the window icon and the web app's icons all come from here), smooth at the
// edges at every size.
//
// Assumptions: no graphics library; the caller writes the pixels wherever it needs them (a PNG file, an
// SDL surface). Colours are sRGB values blended as they are.
//
// Algorithm: the picture is a list of flat shapes (rounded square, convex polygons) in a unit square,
// drawn back to front. Every pixel takes several sub-samples on a regular grid; each shape that covers a
// sub-sample blends its colour over it (premultiplied alpha), and the pixel is the mean of its samples.
//
// Data structures: the result is RGBA, 8 bits a channel, straight (not premultiplied) alpha, rows from the
// top, size * size * 4 bytes; the corners outside the rounded square are transparent.
#pragma once

#include <cstdint>
#include <vector>

namespace icon {

constexpr int kMinSize = 8;
constexpr int kMaxSize = 2048;

// The icon at size x size pixels; empty when the size is outside kMinSize .. kMaxSize.
std::vector<std::uint8_t> DrawIcon(int size);

}  // namespace icon
