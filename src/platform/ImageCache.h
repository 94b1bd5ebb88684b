// Decoded images by absolute path, shared by the renderer and image sizing.
#pragma once
#include <memory>
#include <string>
#include <unordered_map>

struct SDL_Surface;

namespace engine {

class ImageCache {
public:
    static ImageCache& instance();
    // The decoded surface (RGBA32), or null when the file is missing or unreadable.
    SDL_Surface* surface(const std::string& path);
    bool size(const std::string& path, int& w, int& h);
    void forget(const std::string& path);
    void clear();
    // Bumped whenever an entry is dropped, so texture caches can follow.
    unsigned generation() const { return generation_; }

private:
    struct Deleter {
        void operator()(SDL_Surface* s) const;
    };
    std::unordered_map<std::string, std::unique_ptr<SDL_Surface, Deleter>> surfaces_;
    unsigned generation_ = 0;
};

bool fileExistsOnDisk(const std::string& path);

}  // namespace engine
