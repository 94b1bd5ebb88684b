// Draws the display tree with an SDL_Renderer (window or software surface).
// One implementation for both backends; textures are cached by file path.
#pragma once
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/Display.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class Renderer {
public:
    explicit Renderer(SDL_Renderer* r);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Clears and draws the roots, logical 1280 x 800 scaled by (sx, sy).
    void draw(const Group& stage, const Group* overlay, float sx, float sy);
    void clearTextureCache();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
