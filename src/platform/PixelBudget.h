// One byte budget over every cache that holds pixels: decoded pictures (ImageCache), the
// renderer's picture, text, shape and layer textures, and SDL's spare buffers (PixelMemory).
//
// The caches register as holders. Each use of an entry takes a stamp from the one clock here,
// so that entries of different caches compare; trim() drops the least recently used entry of
// any holder until the caches are within their share. A holder never offers what is on screen
// (or otherwise in use). The spare buffers have a share of their own (pixelMemory::kSpareBytes),
// less whatever the caches hold over theirs: a dropped entry's buffer becomes a spare, so spares
// cannot be weighed against the entries they come from.
//
// Every call but stamp() is made on the event loop thread.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace engine {

class PixelBudget {
public:
    static constexpr std::size_t kDefaultBytes = 40u << 20;  // ten full-screen pictures, spares included

    class Holder {
    public:
        virtual ~Holder() = default;
        virtual std::size_t heldBytes() const = 0;
        // The stamp of the least recently used entry that may go; none when none may.
        virtual std::optional<std::uint64_t> oldestStamp() const = 0;
        virtual void dropOldest() = 0;
    };

    static PixelBudget& instance();
    PixelBudget(const PixelBudget&) = delete;
    PixelBudget& operator=(const PixelBudget&) = delete;

    // A use, later than every stamp before it. Safe from any thread.
    std::uint64_t stamp() { return ++clock_; }

    void add(Holder* h);
    void remove(Holder* h);

    // The whole budget, spares included; trims at once.
    void setBytes(std::size_t bytes);
    std::size_t bytes() const { return bytes_; }
    // What the caches may hold: the budget less the spares' share.
    std::size_t cacheBytes() const;
    std::size_t heldBytes() const;
    // Drops least recently used entries, of any holder, until within cacheBytes().
    void trim();

private:
    PixelBudget() = default;
    std::vector<Holder*> holders_;
    std::size_t bytes_ = kDefaultBytes;
    std::atomic<std::uint64_t> clock_{0};
    bool trimming_ = false;
};

}  // namespace engine
