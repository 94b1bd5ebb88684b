// A renderer of its own on a software surface, for tests that draw. A frame waits for the
// decodes of every picture it shows, however slowly the machine decodes, and the renderer's
// clock moves only when the test moves it: what a frame shows, and whether it is held, never
// depends on how busy the machine is. A test of the decode wait sets its own.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ImageCache.h"
#include "platform/render/Renderer.h"
#include "support/pixels.h"

namespace testsupport {

class Canvas {
public:
    // direct: the renderer is told its surface, so pictures are drawn straight into its pixels.
    explicit Canvas(bool direct = false, int w = 1280, int h = 800, Uint32 format = SDL_PIXELFORMAT_ARGB8888) {
        SDL_Init(0);
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format);
        sdl_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
        if (!sdl_) return;
        renderer_ = std::make_unique<engine::Renderer>(sdl_, direct ? surface_ : nullptr);
        renderer_->setDecodeWait(engine::ImageCache::kForever);
        renderer_->setClock([this] { return now_; });
    }
    ~Canvas() {
        renderer_.reset();
        if (sdl_) SDL_DestroyRenderer(sdl_);
        if (surface_) SDL_FreeSurface(surface_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    bool ok() const { return renderer_ != nullptr; }
    engine::Renderer& renderer() { return *renderer_; }
    SDL_Surface* surface() const { return surface_; }
    SDL_Renderer* sdl() const { return sdl_; }

    // Draws the stage (and the overlay) at the scale, and reads the frame back as ARGB8888.
    std::vector<std::uint32_t> draw(const engine::Group& stage, const engine::Group* overlay = nullptr, float sx = 1,
                                    float sy = 1) {
        renderer_->draw(stage, overlay, sx, sy);
        std::vector<std::uint32_t> px(static_cast<std::size_t>(surface_->w) * static_cast<std::size_t>(surface_->h));
        SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), surface_->w * 4);
        return px;
    }
    // A frame as the window draws one: false when it is held for pictures still being decoded.
    bool frame(const engine::Group& stage) { return renderer_->drawUnlessDecoding(stage, nullptr, 1, 1); }
    // The surface's pixel, opaque.
    Rgba at(int x, int y) const { return screenAt(surface_, x, y); }

    // The renderer's clock moves by ms.
    void pass(double ms) { now_ += ms; }

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<engine::Renderer> renderer_;
    double now_ = 0;
};

}  // namespace testsupport
