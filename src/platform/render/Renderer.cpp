#include "platform/render/Renderer.h"

#include <SDL.h>

#include "platform/ImageCache.h"

namespace engine {

// Minimal drawing: solid rects and images. Replaced by the full renderer.
struct Renderer::Impl {
    SDL_Renderer* r;
    std::unordered_map<std::string, SDL_Texture*> textures;
    float sx = 1, sy = 1;

    SDL_Texture* texture(const std::string& path) {
        auto it = textures.find(path);
        if (it != textures.end()) return it->second;
        SDL_Texture* t = nullptr;
        if (SDL_Surface* s = ImageCache::instance().surface(path)) t = SDL_CreateTextureFromSurface(r, s);
        textures[path] = t;
        return t;
    }

    void node(const Node& n, float parentAlpha) {
        if (!n.isVisible || !n.alive()) return;
        const float a = parentAlpha * n.alpha;
        if (a <= 0) return;
        if (n.isGroup()) {
            for (const auto& c : static_cast<const Group&>(n).children()) node(*c, a);
            return;
        }
        const Bounds b = n.contentBounds();
        SDL_FRect dst{b.xMin * sx, b.yMin * sy, b.width() * sx, b.height() * sy};
        if (n.kind() == NodeKind::Image) {
            const auto& img = static_cast<const Image&>(n);
            if (img.missing) return;
            if (SDL_Texture* t = texture(img.file)) {
                SDL_SetTextureAlphaMod(t, static_cast<Uint8>(a * 255));
                SDL_RenderCopyF(r, t, nullptr, &dst);
            }
            return;
        }
        if (n.kind() == NodeKind::Rect) {
            const auto& s = static_cast<const Shape&>(n);
            if (s.fill.kind == Fill::Kind::None) return;
            const Color c = s.fill.color;
            SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(r, static_cast<Uint8>(c.r * 255), static_cast<Uint8>(c.g * 255),
                                   static_cast<Uint8>(c.b * 255), static_cast<Uint8>(c.a * a * 255));
            SDL_RenderFillRectF(r, &dst);
        }
    }
};

Renderer::Renderer(SDL_Renderer* r) : impl_(std::make_unique<Impl>()) { impl_->r = r; }

Renderer::~Renderer() { clearTextureCache(); }

void Renderer::clearTextureCache() {
    for (auto& [p, t] : impl_->textures)
        if (t) SDL_DestroyTexture(t);
    impl_->textures.clear();
}

void Renderer::draw(const Group& stage, const Group* overlay, float sx, float sy) {
    impl_->sx = sx;
    impl_->sy = sy;
    SDL_SetRenderDrawColor(impl_->r, 0, 0, 0, 255);
    SDL_RenderClear(impl_->r);
    impl_->node(stage, 1);
    if (overlay) impl_->node(*overlay, 1);
}

Vec2 measureText(const Text& t) {
    // Rough measure until the text renderer lands.
    const float w = static_cast<float>(t.text().size()) * t.fontSize * 0.5f;
    if (t.wrapWidth > 0) return {t.wrapWidth, t.fontSize * 1.2f * std::max(1.0f, w / t.wrapWidth)};
    return {w, t.fontSize * 1.2f};
}

}  // namespace engine
