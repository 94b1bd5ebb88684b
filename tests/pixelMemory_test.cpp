// SDL's large buffers are kept for reuse within a cap; small ones are not.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/PixelMemory.h"

namespace pm = engine::pixelMemory;

namespace {

class PixelMemoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        pm::install();
        pm::release();
    }
    void TearDown() override { pm::release(); }
};

constexpr std::size_t kPicture = 1280 * 800 * 4;

TEST_F(PixelMemoryTest, AFreedPictureBufferIsHandedOutAgainForTheSameSize) {
    void* a = SDL_malloc(kPicture);
    ASSERT_NE(a, nullptr);
    std::memset(a, 7, kPicture);
    SDL_free(a);
    EXPECT_GE(pm::spareBytes(), kPicture);
    void* b = SDL_malloc(kPicture - 100);  // about the same size
    EXPECT_EQ(b, a);
    EXPECT_EQ(pm::spareBytes(), 0u);
    SDL_free(b);

    // Zeroed when asked zeroed, though reused.
    auto* c = static_cast<unsigned char*>(SDL_calloc(1, kPicture));
    EXPECT_EQ(static_cast<void*>(c), a);
    EXPECT_EQ(c[0], 0);
    EXPECT_EQ(c[kPicture - 1], 0);
    SDL_free(c);

    // A much smaller request is not given a large spare.
    void* d = SDL_malloc(kPicture / 2);
    EXPECT_NE(d, a);
    SDL_free(d);
}

TEST_F(PixelMemoryTest, ABufferPreparedAndHandedOverGoesToTheRequestItFitsPastTheLimit) {
    constexpr std::size_t kLarge = 1890 * 1418 * 4;
    pm::setSpareLimit(0);  // no spare kept: the hand-over holds all the same
    void* prepared = pm::prepare(kLarge);
    ASSERT_NE(prepared, nullptr);
    pm::handOver(prepared);
    void* small = SDL_malloc(1000);  // a small request leaves it waiting
    void* texture = SDL_malloc(kLarge + 80);
    EXPECT_EQ(texture, prepared);
    void* again = SDL_malloc(kLarge);
    EXPECT_NE(again, prepared);  // once
    SDL_free(small);
    SDL_free(again);

    // A large request it does not fit lets it go: it waits for nothing.
    pm::handOver(pm::prepare(kLarge));
    EXPECT_GE(pm::spareBytes(), kLarge);
    void* other = SDL_malloc(kPicture);
    EXPECT_EQ(pm::spareBytes(), 0u);
    pm::setSpareLimit(pm::kSpareBytes);

    // None is made where a spare fits, nor for sizes never kept.
    SDL_free(other);
    EXPECT_EQ(pm::prepare(kPicture - 100), nullptr);
    EXPECT_EQ(pm::prepare(1000), nullptr);
    EXPECT_EQ(pm::prepare(pm::kSpareBytes + 1), nullptr);
    SDL_free(texture);
}

TEST_F(PixelMemoryTest, ASpareIsStockedOnlyWhereNoneFitsAndTheLimitHasRoomAndServesTheNextRequest) {
    // Sizes never kept, and a limit with no room for one: nothing is made.
    for (std::size_t bytes : {std::size_t{1000}, pm::kSpareBytes + 1}) {
        EXPECT_FALSE(pm::stockWanted(bytes)) << bytes;
        EXPECT_FALSE(pm::stock(bytes)) << bytes;
    }
    pm::setSpareLimit(kPicture);  // the slack an allocation adds does not fit
    EXPECT_FALSE(pm::stock(kPicture));
    EXPECT_EQ(pm::spareBytes(), 0u);

    pm::setSpareLimit(pm::kSpareBytes);
    ASSERT_TRUE(pm::stockWanted(kPicture));
    ASSERT_TRUE(pm::stock(kPicture));
    const std::size_t stocked = pm::spareBytes();
    EXPECT_GE(stocked, kPicture);
    EXPECT_FALSE(pm::stockWanted(kPicture));  // one fits now
    EXPECT_FALSE(pm::stock(kPicture));
    EXPECT_EQ(pm::spareBytes(), stocked);

    // A texture's request of about that size takes it, and then one is wanted again.
    auto* texture = static_cast<unsigned char*>(SDL_malloc(kPicture + 40));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(pm::spareBytes(), 0u);
    texture[0] = texture[kPicture + 39] = 1;
    EXPECT_TRUE(pm::stockWanted(kPicture));
    SDL_free(texture);
}

TEST_F(PixelMemoryTest, SmallBuffersAreNotKeptAndTheSparesStayWithinTheCap) {
    SDL_free(SDL_malloc(1000));
    EXPECT_EQ(pm::spareBytes(), 0u);

    std::vector<void*> blocks;
    for (int i = 0; i < 8; ++i) blocks.push_back(SDL_malloc(kPicture));
    for (void* p : blocks) SDL_free(p);
    EXPECT_LE(pm::spareBytes(), pm::kSpareBytes);
    EXPECT_GT(pm::spareBytes(), pm::kSpareBytes - 2 * kPicture);
    void* again = SDL_malloc(kPicture);
    // The cap holds as many as fit: the last ones freed.
    const auto kept = static_cast<std::ptrdiff_t>(pm::kSpareBytes / kPicture);
    EXPECT_NE(std::find(blocks.end() - kept, blocks.end(), again), blocks.end());
    SDL_free(again);
}

TEST_F(PixelMemoryTest, ReallocKeepsTheContentAcrossSizes) {
    auto* p = static_cast<unsigned char*>(SDL_malloc(100));
    for (int i = 0; i < 100; ++i) p[i] = static_cast<unsigned char>(i);
    p = static_cast<unsigned char*>(SDL_realloc(p, kPicture));  // small to large
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(p[i], i);
    p[kPicture - 1] = 42;
    p = static_cast<unsigned char*>(SDL_realloc(p, kPicture * 2));  // large to larger
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[99], 99);
    EXPECT_EQ(p[kPicture - 1], 42);
    p = static_cast<unsigned char*>(SDL_realloc(p, 10));  // back to small
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[9], 9);
    SDL_free(p);
}

}  // namespace
