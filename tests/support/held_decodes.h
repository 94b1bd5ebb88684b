// Picture decodes that end when the test lets them, so that a test decides which frames
// find a picture still being decoded instead of racing a sleep against them. While one
// lives, the image cache's decode time limits are off (a decode the test holds is not one
// that overruns or stalls); it ends by letting every decode go and putting the PNG decoder back.
#pragma once
#include <SDL.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/ImageCache.h"
#include "platform/PngDecode.h"

namespace testsupport {

class HeldDecodes {
public:
    using Decoder = engine::ImageCache::Decoder;
    // Decoded pictures for which held is true (every one when none is given) wait for release().
    explicit HeldDecodes(std::function<bool(const SDL_Surface&)> held = {}, Decoder decoder = engine::decodePngPicture)
        : gate_(std::make_shared<Gate>()) {
        engine::ImageCache& cache = engine::ImageCache::instance();
        cache.setTimeLimit(engine::ImageCache::kForever, engine::ImageCache::kForever);
        // The gate is shared: a worker may still look at it as the test ends.
        cache.setDecoder([gate = gate_, held = std::move(held), decoder = std::move(decoder)](std::string_view bytes,
                                                                                          std::string& error) {
            SDL_Surface* s = decoder(bytes, error);
            if (s && (!held || held(*s))) {
                std::unique_lock<std::mutex> lock(gate->m);
                gate->opened.wait(lock, [&gate] { return gate->open; });
            }
            return s;
        });
    }
    ~HeldDecodes() {
        release();
        engine::ImageCache& cache = engine::ImageCache::instance();
        cache.waitIdle();
        cache.setDecoder(nullptr);
        cache.setTimeLimit(engine::ImageCache::kDefaultTimeLimitMs);
    }
    HeldDecodes(const HeldDecodes&) = delete;
    HeldDecodes& operator=(const HeldDecodes&) = delete;

    // The decodes held end, and later ones are no longer held.
    void release() {
        {
            std::lock_guard<std::mutex> lock(gate_->m);
            gate_->open = true;
        }
        gate_->opened.notify_all();
    }
    // Later decodes are held again.
    void hold() {
        std::lock_guard<std::mutex> lock(gate_->m);
        gate_->open = false;
    }

private:
    struct Gate {
        std::mutex m;
        std::condition_variable opened;
        bool open = false;
    };
    std::shared_ptr<Gate> gate_;
};

}  // namespace testsupport
