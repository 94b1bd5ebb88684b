/*
 * Keeps the registered holders within one limit by dropping, one at a time, the entry with the
 * lowest stamp among them. Held bytes are asked of the holders afresh for each round, not counted
 * here, and the spare buffers' limit is then set from what is left.
 */
#include "platform/PixelBudget.h"

#include <algorithm>

#include "platform/PixelMemory.h"

namespace engine {

PixelBudget& PixelBudget::instance() {
    static PixelBudget budget;
    return budget;
}

void PixelBudget::add(Holder* h) {
    if (std::find(holders_.begin(), holders_.end(), h) == holders_.end()) holders_.push_back(h);
}

void PixelBudget::remove(Holder* h) { std::erase(holders_, h); }

void PixelBudget::setBytes(std::size_t bytes) {
    bytes_ = bytes;
    trim();
}

std::size_t PixelBudget::cacheBytes() const {
    return bytes_ > pixelMemory::kSpareBytes ? bytes_ - pixelMemory::kSpareBytes : 0;
}

std::size_t PixelBudget::heldBytes() const {
    std::size_t sum = 0;
    for (const Holder* h : holders_) sum += h->heldBytes();
    return sum;
}

void PixelBudget::trim() {
    if (trimming_) return;  // a holder's drop that trims again
    trimming_ = true;
    const std::size_t limit = cacheBytes();
    while (heldBytes() > limit) {
        Holder* oldest = nullptr;
        std::uint64_t when = 0;
        for (Holder* h : holders_)
            if (const auto s = h->oldestStamp(); s && (!oldest || *s < when)) {
                oldest = h;
                when = *s;
            }
        // With nothing left that may go, the loop ends above the limit instead of spinning.
        if (!oldest) break;
        oldest->dropOldest();
    }
    // What is on screen may hold more than the caches' share: the spares take what is left.
    const std::size_t held = heldBytes();
    // At the default 40 MB, 35 MB held leaves the spares 5.
    pixelMemory::setSpareLimit(held < bytes_ ? bytes_ - held : 0);
    trimming_ = false;
}

}  // namespace engine
