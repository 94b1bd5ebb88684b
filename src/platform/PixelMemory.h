// SDL's large buffers (decoded pictures, texture pixels) kept for reuse.
//
// A page turn frees a full-screen picture or two and makes as many again.
// Fresh memory costs a page fault per 4 KB on first touch, which takes longer
// than decoding the picture; a freed buffer of at least kMinBytes is kept
// instead, within kSpareBytes (their share of the pixel budget, PixelBudget.h),
// and handed out again for a request of about its size. Smaller and other requests go to the C library as before.
//
// install() routes SDL's allocations through it; call it before SDL starts.
// Safe from any thread.
#pragma once
#include <cstddef>

namespace engine::pixelMemory {

constexpr std::size_t kMinBytes = 512u << 10;
constexpr std::size_t kSpareBytes = 12u << 20;  // three full-screen pictures

void install();
// Bytes held for reuse now, a buffer handed over included (tests and benchmarks).
std::size_t spareBytes();
// Holds at most this much (never more than kSpareBytes) from now on, the oldest given back first.
void setSpareLimit(std::size_t bytes);
// Gives every spare buffer back.
void release();
// A buffer for a request of about this size to come, its pages touched here (a worker's
// thread) so that the event loop does not fault them in; null when a spare fits already or the
// size is not one kept. Its owner frees it with std::free, or hands it over.
void* prepare(std::size_t bytes);
// The next large request takes the buffer if it fits, whatever the spares' limit, else it is
// freed; one waits at a time (handing over another frees it).
void handOver(void* prepared);
// A spare for a request of about this size would be kept: none fits it yet and the spares' limit
// has room for one.
bool stockWanted(std::size_t bytes);
// Such a spare made and kept, its pages touched here (a worker's thread), so that the next
// request of its size is served from warm memory; false when stockWanted() no longer holds.
bool stock(std::size_t bytes);

}  // namespace engine::pixelMemory
