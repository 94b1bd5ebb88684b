// Draws the display tree with an SDL_Renderer (window or software surface).
//
// One implementation for both backends. Everything is triangles through
// SDL_RenderGeometry, in the logical 1280 x 800 space stretched by (sx, sy),
// with plain copies and fills as fast paths for axis-aligned objects.
// Textures are cached by file path (and filter), rendered text by its
// content, font, size, wrap and alignment, within the pixel budget; entries unused for a while go.
// Pictures come decoded from the image cache, which lets go of them once
// they are textures; prefetched ones are made textures on still frames.
//
// Clipping: an axis-aligned container sets the clip rectangle; a rotated one
// clips the triangles of its content to its quad. A mask that is one white
// rectangle in black, on an axis-aligned group, is a clip rectangle too. Any
// other masked group is drawn into a target texture, read back and multiplied
// by the mask on the CPU (which works on every renderer, the software one
// included), and that layer is kept until something drawn in it changes.
//
// Objects under the last one that paints the whole screen opaquely (a page's
// full picture) are not drawn; opaque pictures and fills are copied, not blended.
//
// With the software renderer, where its screen pixels can be reached (the surface
// it was made for, or its window's), opaque pictures at or within 2 % of their
// size, opaque pictures scaled past the screen's edges (smoothly, as SDL would),
// see-through pictures at their size (blended as SDL's copy blends, where it is
// found to) and large bent pictures are drawn straight into them on the CPU, a large
// fill in bands of rows on several threads at once. Opaque ones are held until
// something else is drawn, so that what later ones cover is not drawn; a see-through
// picture at its size drawn while they are held (a text frame under the bent page)
// waits with them, and is blended only where the opaque ones held after it leave it to be seen.
#pragma once
#include <cstddef>
#include <functional>
#include <memory>

#include "platform/Display.h"

struct SDL_Renderer;
struct SDL_Surface;

namespace engine {

class Renderer {
public:
    // surface: the one a software renderer was made for, whose pixels large bent pictures are
    // then drawn into directly (a window's software renderer is found to draw into its window's).
    explicit Renderer(SDL_Renderer* r, SDL_Surface* surface = nullptr);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Clears and draws the roots, logical 1280 x 800 scaled by (sx, sy).
    void draw(const Group& stage, const Group* overlay, float sx, float sy);
    // The same, unless a picture the frame shows is still being decoded: then nothing is drawn
    // (the screen keeps the frame before) and false is returned, for frames begun within kHoldMs
    // of the first one held, the pictures made textures in the frames their decodes end in. A
    // later frame is drawn without the pictures still being decoded: a frame never waits on a
    // decode worker.
    bool drawUnlessDecoding(const Group& stage, const Group* overlay, float sx, float sy);
    static constexpr double kHoldMs = 100;
    // A frame that may be held makes the textures of decoded pictures it shows for about this
    // long (by the steady clock, one picture at least), the cover first, then back to front; it is
    // held while some are left, and they are made in the frames after it.
    static constexpr double kDefaultHeldShareMs = 4;
    void setHeldShare(double ms);
    // The clock (in ms) a frame's decode wait, the hold, the held share and prepare's time are
    // measured by: the steady clock unless set (tests set one that moves only when told).
    using Clock = std::function<double()>;
    void setClock(Clock clock);
    void clearTextureCache();
    // Makes textures of prefetched pictures for about ms (one at least), so the
    // page that shows them is drawn without decoding or converting.
    void prepare(double ms);
    // Picture textures (their bytes here), text, shape and layer textures are held within the
    // pixel budget (PixelBudget.h), least recently drawn dropped first; those on screen stay.
    std::size_t imageTextureBytes() const;
    // The bytes of the text textures held.
    std::size_t textTextureBytes() const;
    // How long draw() waits for pictures still being decoded before it draws
    // without them (they appear in a later frame); infinite: until decoded.
    static constexpr double kDefaultDecodeWaitMs = 50;
    void setDecodeWait(double ms);
    // The last frame was drawn without pictures still being decoded, or held for them: draw again.
    bool waitingForPictures() const;
    // Image, filtered image and text textures currently held.
    std::size_t cachedTextures() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
