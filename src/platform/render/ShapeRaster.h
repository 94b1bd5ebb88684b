// Rounded rectangles and ellipses, with fill and stroke, rasterised with
// antialiasing into a surface. The renderer caches these as textures: a
// textured box costs far less than many small triangles, above all on the
// software renderer.
#pragma once
#include <string>

#include "platform/Display.h"

struct SDL_Surface;

namespace engine {

// The fill's colour at box coordinates (u, v) in 0..1: solid, or along its gradient.
Color fillColorAt(const Fill& f, float u, float v);

struct ShapeStyle {
    bool ellipse = false;
    float width = 0, height = 0;  // the shape's own box, local units
    float radius = 0;             // corner radius of a rectangle
    Fill fill;
    Fill stroke = Fill::none();
    float strokeWidth = 0;  // centred on the outline

    // Local units added on every side of the box: half the stroke and one pixel at scale.
    float margin(float scale) const;
    std::string key(float scale) const;
};

// The shape drawn at `scale` device pixels per local unit, over its box grown
// by margin(scale) on every side. ARGB8888 with straight alpha; caller frees.
SDL_Surface* rasterShape(const ShapeStyle& style, float scale);

// Device pixels per local unit rounded up to quarter-octave steps, so a
// shape being scaled by a tween is rasterised only a few times.
float quantizedScale(float scale);

}  // namespace engine
