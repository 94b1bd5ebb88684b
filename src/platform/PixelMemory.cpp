#include "platform/PixelMemory.h"

#include <SDL.h>
#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

namespace engine::pixelMemory {

namespace {

// SDL's own allocator is the C library's: every pointer SDL frees came from
// malloc, before install() or after, so malloc_usable_size tells large ones.
struct Spares {
    std::mutex m;
    std::vector<std::pair<void*, std::size_t>> blocks;  // with their usable size
    std::size_t bytes = 0;
    std::size_t limit = kSpareBytes;
    std::pair<void*, std::size_t> handed{nullptr, 0};  // prepared for the next large request
};

Spares& spares() {
    static Spares* s = new Spares;  // never destroyed: SDL may free after static teardown
    return *s;
}

bool large(std::size_t bytes) { return bytes >= kMinBytes; }

bool fits(std::size_t block, std::size_t bytes) { return block >= bytes && block <= bytes + bytes / 4; }

// The block handed over when it fits (else it goes), or a spare block that fits bytes without
// wasting more than a quarter; null when none.
void* takeSpare(std::size_t bytes) {
    Spares& s = spares();
    std::unique_lock<std::mutex> lock(s.m);
    if (s.handed.first) {
        void* handed = std::exchange(s.handed, {nullptr, 0}).first;
        if (fits(malloc_usable_size(handed), bytes)) return handed;
        lock.unlock();
        std::free(handed);
        lock.lock();
    }
    auto best = s.blocks.end();
    for (auto it = s.blocks.begin(); it != s.blocks.end(); ++it)
        if (fits(it->second, bytes) && (best == s.blocks.end() || it->second < best->second)) best = it;
    if (best == s.blocks.end()) return nullptr;
    void* p = best->first;
    s.bytes -= best->second;
    s.blocks.erase(best);
    return p;
}

void* allocate(std::size_t bytes) {
    if (large(bytes))
        if (void* p = takeSpare(bytes)) return p;
    return std::malloc(bytes);
}

void* allocateZeroed(std::size_t count, std::size_t size) {
    if (size != 0 && count > SIZE_MAX / size) return nullptr;
    const std::size_t bytes = count * size;
    if (large(bytes))
        if (void* p = takeSpare(bytes)) return std::memset(p, 0, bytes);
    return std::calloc(count, size);
}

// The longest kept go first when over the limit, since what was freed last is the
// likeliest to be asked for next. Returns them, to be freed outside the lock.
std::vector<void*> overLimit(Spares& s) {
    std::vector<void*> dropped;
    while (s.bytes > s.limit) {
        dropped.push_back(s.blocks.front().first);
        s.bytes -= s.blocks.front().second;
        s.blocks.erase(s.blocks.begin());
    }
    return dropped;
}

void giveBack(void* p) {
    if (!p) return;
    const std::size_t usable = malloc_usable_size(p);
    if (!large(usable) || usable > kSpareBytes) {
        std::free(p);
        return;
    }
    std::vector<void*> dropped;
    {
        Spares& s = spares();
        std::lock_guard<std::mutex> lock(s.m);
        s.blocks.emplace_back(p, usable);
        s.bytes += usable;
        dropped = overLimit(s);
    }
    for (void* d : dropped) std::free(d);
}

void* reallocate(void* p, std::size_t bytes) {
    if (!p) return allocate(bytes);
    const std::size_t usable = malloc_usable_size(p);
    if (!large(usable) && !large(bytes)) return std::realloc(p, bytes);
    if (bytes <= usable && bytes >= usable / 2) return p;
    void* q = allocate(bytes == 0 ? 1 : bytes);
    if (!q) return nullptr;
    std::memcpy(q, p, std::min(usable, bytes));
    giveBack(p);
    return q;
}

}  // namespace

void install() {
    static std::once_flag once;
    std::call_once(once, [] {
        SDL_SetMemoryFunctions(allocate, allocateZeroed, reallocate, giveBack);
    });
}

std::size_t spareBytes() {
    Spares& s = spares();
    std::lock_guard<std::mutex> lock(s.m);
    return s.bytes + s.handed.second;
}

void setSpareLimit(std::size_t bytes) {
    std::vector<void*> dropped;
    {
        Spares& s = spares();
        std::lock_guard<std::mutex> lock(s.m);
        s.limit = std::min(bytes, kSpareBytes);
        dropped = overLimit(s);
    }
    for (void* d : dropped) std::free(d);
}

void release() {
    Spares& s = spares();
    std::lock_guard<std::mutex> lock(s.m);
    for (auto& [p, usable] : s.blocks) std::free(p);
    s.blocks.clear();
    s.bytes = 0;
    std::free(std::exchange(s.handed, {nullptr, 0}).first);
}

// Room for what an aligned allocation of this size adds.
constexpr std::size_t kSlack = 4096;

namespace {

// A buffer made ahead for a request of this size could be kept as a spare.
bool preparable(std::size_t bytes) { return large(bytes) && bytes + kSlack <= kSpareBytes; }

bool spareFits(const Spares& s, std::size_t bytes) {
    return std::any_of(s.blocks.begin(), s.blocks.end(), [bytes](const auto& block) { return fits(block.second, bytes); });
}

// A byte written in every page (a memset after malloc may be made a calloc, which leaves fresh
// pages unmapped).
void* touched(std::size_t bytes) {
    void* p = std::malloc(bytes);
    if (p)
        for (std::size_t at = 0; at < bytes; at += 4096) static_cast<volatile char*>(p)[at] = 0;
    return p;
}

}  // namespace

void* prepare(std::size_t bytes) {
    if (!preparable(bytes)) return nullptr;
    {
        Spares& s = spares();
        std::lock_guard<std::mutex> lock(s.m);
        if (spareFits(s, bytes)) return nullptr;
    }
    return touched(bytes + kSlack);
}

bool stockWanted(std::size_t bytes) {
    if (!preparable(bytes)) return false;
    Spares& s = spares();
    std::lock_guard<std::mutex> lock(s.m);
    return !spareFits(s, bytes) && s.bytes + bytes + kSlack <= s.limit;
}

bool stock(std::size_t bytes) {
    if (!stockWanted(bytes)) return false;
    void* p = touched(bytes + kSlack);
    if (!p) return false;
    {
        Spares& s = spares();
        std::lock_guard<std::mutex> lock(s.m);
        const std::size_t usable = malloc_usable_size(p);
        // The spares may have changed meanwhile: kept only if it is still wanted.
        if (!spareFits(s, bytes) && s.bytes + usable <= s.limit) {
            s.blocks.emplace_back(p, usable);
            s.bytes += usable;
            return true;
        }
    }
    std::free(p);
    return false;
}

void handOver(void* prepared) {
    if (!prepared) return;
    void* before = nullptr;
    {
        Spares& s = spares();
        std::lock_guard<std::mutex> lock(s.m);
        before = std::exchange(s.handed, {prepared, malloc_usable_size(prepared)}).first;
    }
    std::free(before);
}

}  // namespace engine::pixelMemory
