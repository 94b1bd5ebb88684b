#include "platform/ImageCache.h"

#include <SDL.h>
#include <SDL_image.h>
#include <sys/stat.h>

#include "platform/Log.h"

namespace engine {

void ImageCache::Deleter::operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }

ImageCache& ImageCache::instance() {
    static ImageCache cache;
    return cache;
}

SDL_Surface* ImageCache::surface(const std::string& path) {
    auto it = surfaces_.find(path);
    if (it != surfaces_.end()) return it->second.get();
    // A missing file is not cached: content may be installed later.
    if (!fileExistsOnDisk(path)) return nullptr;
    SDL_Surface* converted = nullptr;
    {
        SDL_Surface* raw = IMG_Load(path.c_str());
        if (!raw) {
            logLine("image", "cannot decode " + path + ": " + IMG_GetError());
        } else {
            converted = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(raw);
        }
    }
    // Decode failures are cached (null), so a broken file is reported once.
    surfaces_[path].reset(converted);
    return converted;
}

bool ImageCache::size(const std::string& path, int& w, int& h) {
    SDL_Surface* s = surface(path);
    if (!s) return false;
    w = s->w;
    h = s->h;
    return true;
}

void ImageCache::forget(const std::string& path) {
    if (surfaces_.erase(path)) ++generation_;
}

void ImageCache::clear() {
    surfaces_.clear();
    ++generation_;
}

bool fileExistsOnDisk(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace engine
