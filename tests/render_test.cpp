// Pixel checks on headless screenshots: placement, transforms, paint, clipping, masks.
#include <gtest/gtest.h>

#include "platform/ImageCache.h"
#include "platform/Log.h"
#include "platform/render/Renderer.h"
#include "support/pixels.h"

using engine::Fill;
using testsupport::Picture;
using testsupport::Rgba;

namespace {

// Builds small scenes in a headless engine, takes screenshots and compares chosen pixels with the
// colours worked out by hand from the geometry. The fixture owns the app and a temporary folder
// for generated PNG files; a test adds nodes under stage(), calls shot() and hands the picture
// with a list of points to expectSpots(). Coordinates are logical pixels in a 1280 x 800 space
// with y pointing down, so 640,400 is the centre. A node stays in the scene between shots, which
// is why loops either remove their image or change the one they have. The last test goes without
// the fixture and draws into its own SDL surface.
const Rgba kBlack{0, 0, 0};
const Rgba kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kYellow{255, 255, 0};

class RenderTest : public ::testing::Test {
protected:
    testsupport::HeadlessApp app;
    testsupport::TempDir dir;
    engine::Group& stage() { return app->stage(); }

    // 20 x 20: red top-left, green top-right, blue bottom-left, yellow bottom-right.
    std::string quarters() {
        // Four different colours make a flip, a turn or a swapped axis visible. The borders lie at
        // half the width and height, so they stay in the middle at whatever size the picture is
        // drawn.
        return testsupport::makePng(dir.file("quarters.png"), 20, 20, [](int x, int y) {
            return y < 10 ? (x < 10 ? kRed : kGreen) : (x < 10 ? kBlue : kYellow);
        });
    }
    // The path depends on the name alone, so a second call with the same name replaces the file.
    // ReplacedImageFileIsDrawnAfterTheCacheIsCleared relies on that.
    std::string solid(const std::string& name, Rgba c, int w = 8, int h = 8) {
        return testsupport::makePng(dir.file(name), w, h, [c](int, int) { return c; });
    }
    Picture shot() { return testsupport::shoot(*app, dir); }
};

struct Spot {
    int x, y;
    Rgba color;
};

// The ASSERT leaves only this function: after an unusable picture the calling test still runs on.
// The spots use EXPECT, so one failing shot reports all its wrong pixels together.
void expectSpots(const Picture& p, const std::vector<Spot>& spots, int tol = 12) {
    ASSERT_TRUE(p.ok());
    for (const auto& s : spots)
        EXPECT_TRUE(p.at(s.x, s.y).near(s.color, tol)) << "at " << s.x << "," << s.y << ": " << p.at(s.x, s.y)
                                                      << " expected " << s.color;
}

TEST_F(RenderTest, ImageFillsItsSizeAtItsPlace) {
    auto img = engine::newImageRect(&stage(), quarters(), 200, 100);
    img->x = 300;
    img->y = 200;  // box 200..400 x 150..250
    // The tight spots sit 2 or 3 pixels inside or outside an edge: 202,152 is just in from the
    // top-left corner at 200,150 and 197,200 is just left of the box.
    expectSpots(shot(), {{250, 175, kRed}, {350, 175, kGreen}, {250, 225, kBlue}, {350, 225, kYellow},
                         {202, 152, kRed}, {397, 247, kYellow}, {197, 200, kBlack}, {403, 200, kBlack},
                         {300, 147, kBlack}, {300, 253, kBlack}});
}

// With the anchor at 0,0 the box is 640..840 x 400..500 instead of being centred on 640,400.
TEST_F(RenderTest, AnchorsScaleAndMirroringPlaceTheImage) {
    struct Case {
        const char* what;
        float anchorX, anchorY, xScale, yScale, rotation;
        std::vector<Spot> spots;
    };
    // Rotation is clockwise and comes after the mirroring. At 90 degrees an offset (x, y) from the
    // centre goes to (-y, x): red's (-50, -25) becomes (25, -50), which is 665,350. Mirrored
    // first, green's (50, -25) turns into (-50, -25) and lands on that same 665,350. The opposite
    // order would put green at 615,450, where blue is expected.
    const std::vector<Case> cases = {
        {"top-left anchor", 0, 0, 1, 1, 0, {{650, 425, kRed}, {750, 475, kYellow}, {635, 410, kBlack}}},
        {"mirrored", 0.5f, 0.5f, -1, 1, 0, {{590, 375, kGreen}, {690, 375, kRed}, {690, 425, kBlue}}},
        {"upside down", 0.5f, 0.5f, 1, -1, 0, {{590, 375, kBlue}, {690, 425, kGreen}}},
        {"scaled twice", 0.5f, 0.5f, 2, 2, 0, {{460, 330, kRed}, {820, 470, kYellow}, {430, 400, kBlack}}},
        {"turned a quarter", 0.5f, 0.5f, 1, 1, 90, {{665, 350, kRed}, {665, 450, kGreen}, {615, 350, kBlue}, {615, 450, kYellow}}},
        {"turned and mirrored", 0.5f, 0.5f, -1, 1, 90, {{665, 350, kGreen}, {615, 450, kBlue}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto img = engine::newImageRect(&stage(), quarters(), 200, 100);
        img->x = 640;
        img->y = 400;
        img->anchorX = c.anchorX;
        img->anchorY = c.anchorY;
        img->xScale = c.xScale;
        img->yScale = c.yScale;
        img->rotation = c.rotation;
        expectSpots(shot(), c.spots);
        // The cases share one position, so an image left behind would fill spots that a later case
        // expects to be black.
        img->removeSelf();
    }
}

// The half sizes are 100 and 20. The offset (60, 60) lies about 85 along the turned axis, so it is
// inside; (90, 0) is about 64 away from that axis, so it is outside, though the unturned box would
// cover it.
TEST_F(RenderTest, RotatedImageCoversItsTurnedBox) {
    auto img = engine::newImageRect(&stage(), solid("g.png", kGreen), 200, 40);
    img->x = 640;
    img->y = 400;
    img->rotation = 45;
    // Along the turned long axis the image shows; along the unturned one it does not.
    expectSpots(shot(), {{640 + 60, 400 + 60, kGreen}, {640 - 60, 400 - 60, kGreen}, {640 + 90, 400, kBlack},
                         {640, 400 - 60, kBlack}});
}

TEST_F(RenderTest, TransformsComposeDownTheTree) {
    auto outer = engine::newGroup(&stage());
    outer->x = 640;
    outer->y = 400;
    outer->rotation = 90;
    auto inner = engine::newGroup(outer.get());
    inner->x = 100;  // along the turned x axis: down the screen
    inner->xScale = 2;
    // Red's middle is at (-10, -10) here. The inner group doubles x and then adds its position,
    // giving (80, -10); its own scale does not stretch the 100. The outer turn makes that (10,
    // 80), so red is at 650,480.
    auto img = engine::newImageRect(inner.get(), quarters(), 40, 40);
    // Local x is doubled and turned to screen y: the image spans 80 px down, 40 px across.
    expectSpots(shot(), {{650, 480, kRed}, {630, 480, kBlue}, {650, 520, kGreen}, {630, 520, kYellow},
                         {640, 455, kBlack}, {640, 545, kBlack}});
}

TEST_F(RenderTest, CornerOffsetsDistortTheImageAlsoWhenMirrored) {
    auto img = engine::newImageRect(&stage(), solid("g.png", kGreen), 200, 100);
    img->x = 640;
    img->y = 400;  // box 540..740 x 350..450
    // The right edge now runs from 740,350 to 840,450. At y 445 it is at 835, so 790 is covered;
    // at y 355 it is at 745, so 790 is black.
    img->path.x3 = 100;  // bottom-right corner pulled right
    expectSpots(shot(), {{790, 445, kGreen}, {790, 355, kBlack}, {700, 400, kGreen}, {545, 400, kGreen}});
    // The offset belongs to the image's own space and is mirrored with it: the corner moves from
    // 840 to 440. The left edge is then at 445 for y 445 and at 535 for y 355, with 490 between
    // the two.
    img->xScale = -1;  // the same corner is now on the left
    expectSpots(shot(), {{490, 445, kGreen}, {490, 355, kBlack}, {795, 445, kBlack}});
}

TEST_F(RenderTest, CornerOffsetsBendAPictureSmoothly) {
    auto img = engine::newImageRect(&stage(), quarters(), 200, 200);
    img->x = 640;
    img->y = 400;  // 540..740 x 300..500
    img->path.x4 = -100;  // top-right corner moved onto the top edge's middle
    // The quarters' boundary follows the bilinear map: at the top it sits at 590 (half of 540..640).
    const Picture p = shot();
    // At y 305 the right edge is near 642 and the colour border near 591, so 580 and 600 fall on
    // either side of it and 700 is outside. At y 495 the border has moved to about 639, between
    // 630 and 650.
    expectSpots(p, {{580, 305, kRed}, {600, 305, kGreen}, {700, 305, kBlack}, {630, 495, kBlue}, {650, 495, kYellow}});
}

// Large textured triangles overflow the software triangle filler's texture stepping; they are
// split before drawing, so a full-screen picture turned or bent is drawn whole.
TEST_F(RenderTest, FullScreenPicturesTurnedOrBentAreDrawnWhole) {
    const std::string page = testsupport::makePng(dir.file("page.png"), 1280, 800, [](int x, int y) {
        return y < 400 ? (x < 640 ? kRed : kGreen) : (x < 640 ? kBlue : kYellow);
    });
    struct Case {
        const char* what;
        float rotation, topRightX;
        std::vector<Spot> spots;
    };
    // Both cases are barely off a plain rectangle: a corner 2 pixels to the right, or a turn of 1
    // degree. That turn moves the chosen points by only about 8 pixels, so they stay deep inside
    // their quarters, and a hole in the drawing shows up as a wrong colour.
    const std::vector<Case> cases = {
        {"corner pulled past the edge", 0, 2, {{20, 20, kRed}, {1260, 20, kGreen}, {20, 780, kBlue}, {1260, 780, kYellow}}},
        {"turned a little", 1, 0, {{200, 200, kRed}, {1080, 200, kGreen}, {200, 600, kBlue}, {1080, 600, kYellow}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto img = engine::newImageRect(&stage(), page, 1280, 800);
        img->x = 640;
        img->y = 400;
        img->rotation = c.rotation;
        img->path.x4 = c.topRightX;
        expectSpots(shot(), c.spots);
        img->removeSelf();
    }
}

TEST_F(RenderTest, GradientRectRunsInItsDirection) {
    struct Case {
        Fill::Direction d;
        Spot from, to;
    };
    const engine::Color red{1, 0, 0, 1}, blue{0, 0, 1, 1};
    // The end spots lie 2 or 3 pixels inside the rect's edges, where the gradient has moved about
    // one percent from its end colour, well within the tolerance of 16.
    const Case cases[] = {{Fill::Direction::Down, {640, 302, kRed}, {640, 497, kBlue}},
                          {Fill::Direction::Up, {640, 497, kRed}, {640, 302, kBlue}},
                          {Fill::Direction::Right, {542, 400, kRed}, {737, 400, kBlue}},
                          {Fill::Direction::Left, {737, 400, kRed}, {542, 400, kBlue}}};
    auto r = engine::newRect(&stage(), 640, 400, 200, 200);
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.d));
        r->fill = Fill::gradient(red, blue, c.d);
        const Picture p = shot();
        expectSpots(p, {c.from, c.to}, 16);
        // Halfway, red and blue are mixed equally in all four directions. This spot checks the
        // blending, while the two end spots check the direction.
        expectSpots(p, {{640, 400, {128, 0, 128}}}, 16);
    }
}

TEST_F(RenderTest, RoundedRectsAndCirclesLeaveTheirCornersOut) {
    auto rr = engine::newRoundedRect(&stage(), 300, 400, 200, 200, 40);
    rr->setFillColor(1, 0, 0);
    auto c = engine::newCircle(&stage(), 900, 400, 100);
    c->setFillColor(0, 1, 0);
    c->stroke = Fill::solid({0, 0, 1, 1});
    c->strokeWidth = 10;
    // The corner arc of the rounded rect is centred on 240,340 with radius 40; 203,303 is about 52
    // away and stays black. On the circle, distances 98 and 100 from the centre must show the
    // stroke, 82 the fill and 110 nothing.
    expectSpots(shot(), {{300, 400, kRed}, {205, 400, kRed}, {300, 305, kRed}, {203, 303, kBlack}, {395, 495, kBlack},
                         {900, 400, kGreen}, {900, 302, kBlue}, {900, 318, kGreen}, {1000, 400, kBlue},
                         {812, 312, kBlack}, {900, 290, kBlack}});
}

TEST_F(RenderTest, LineIsDrawnAsAThickSegment) {
    // The points are stage coordinates. A width of 10 reaches 5 to both sides, so y 404 is still
    // on the first segment while 390 and 410 are off it.
    engine::newLine(&stage(), {{400, 400}, {800, 400}, {800, 600}}, 10, {1, 1, 0, 1});
    expectSpots(shot(), {{600, 400, kYellow}, {600, 404, kYellow}, {600, 410, kBlack}, {800, 500, kYellow},
                         {810, 500, kBlack}, {600, 390, kBlack}});
}

TEST_F(RenderTest, AlphaMultipliesDownTheTree) {
    auto g = engine::newGroup(&stage());
    g->alpha = 0.5f;
    auto r = engine::newRect(g.get(), 640, 400, 100, 100);
    r->fill = Fill::solid({1, 1, 1, 0.5f});
    r->alpha = 0.5f;
    // The group's alpha, the rect's alpha and the fill's alpha each count once: 255 x 0.125 is
    // about 32. The tolerance is 4, because leaving out one factor would give 64.
    expectSpots(shot(), {{640, 400, {32, 32, 32}}}, 4);  // 0.5 x 0.5 x 0.5 of white on black
}

TEST_F(RenderTest, BlendModesCombineWithWhatIsBelow) {
    struct Case {
        engine::BlendMode mode;
        Rgba expected;
    };
    // The top colour is (0.5, 1, 1) over a base of 200. Normal replaces the base, Multiply gives
    // 200 x 0.5 = 100 in red and leaves 200 elsewhere, and Add passes 255 in all three channels
    // and is cut there.
    const Case cases[] = {{engine::BlendMode::Normal, {128, 255, 255}},
                          {engine::BlendMode::Multiply, {100, 200, 200}},
                          {engine::BlendMode::Add, {255, 255, 255}}};
    auto base = engine::newRect(&stage(), 640, 400, 300, 300);
    base->fill = Fill::solid({200 / 255.0f, 200 / 255.0f, 200 / 255.0f, 1});
    auto top = engine::newRect(&stage(), 640, 400, 100, 100);
    top->fill = Fill::solid({0.5f, 1, 1, 1});
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        top->blend = c.mode;
        // The spot at 520 is covered by the base alone and must read 200 in all modes, so the
        // blend mode of the top rect may not affect its neighbour.
        expectSpots(shot(), {{640, 400, c.expected}, {520, 400, {200, 200, 200}}}, 4);
    }
}

TEST_F(RenderTest, FiltersRecolourTheImage) {
    struct Case {
        engine::FilterKind kind;
        float intensity;
        Rgba expected;
    };
    // Grayscale weighs the channels: 0.299 x 200 + 0.587 x 100 + 0.114 x 50 is about 124.
    // Brightness adds intensity x 255 to each channel, here 51 up or down; 50 - 51 is held at 0
    // rather than wrapping round.
    const Case cases[] = {{engine::FilterKind::None, 1, {200, 100, 50}},
                          {engine::FilterKind::Grayscale, 1, {124, 124, 124}},
                          {engine::FilterKind::Sepia, 1, {165, 147, 114}},
                          {engine::FilterKind::Brightness, 0.2f, {251, 151, 101}},
                          {engine::FilterKind::Brightness, -0.2f, {149, 49, 0}}};
    const std::string file = solid("c.png", {200, 100, 50});
    // The passes share one file, and the two Brightness passes differ only in intensity. A
    // recoloured picture kept for reuse must therefore be told apart by file, filter and intensity
    // together.
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        auto img = engine::newImageRect(&stage(), file, 100, 100);
        img->x = 640;
        img->y = 400;
        img->filter = c.kind;
        img->filterIntensity = c.intensity;
        expectSpots(shot(), {{640, 400, c.expected}}, 3);
        img->removeSelf();
    }
}

TEST_F(RenderTest, ClippedContainerHidesWhatLiesOutside) {
    auto box = engine::newContainer(&stage(), 100, 100);
    box->x = 640;
    box->y = 400;
    auto r = engine::newRect(box.get(), 0, 0, 400, 400);
    r->setFillColor(1, 0, 0);
    auto img = engine::newImageRect(box.get(), solid("g.png", kGreen), 400, 40);
    img->rotation = 10;  // drawn through the textured path
    // The clip is 590..690 x 350..450. The spots at 705,400 and 560,400 would be green without it,
    // since the tilted strip passes through them, and 640,455 would be red. So both the plain fill
    // and the textured drawing have to obey the clip.
    expectSpots(shot(), {{640, 370, kRed}, {595, 355, kRed}, {640, 400, kGreen}, {705, 400, kBlack},
                         {640, 455, kBlack}, {560, 400, kBlack}});

    // Turned: the clip is a diamond now.
    box->rotation = 45;
    // The diamond's corners are about 71 from the centre, and a point is inside when its x and y
    // distances add up to less than that. 640,460 has 60 and is now visible; 685,445 has 90 and is
    // cut, though the unturned square contained it.
    expectSpots(shot(), {{690, 390, kRed}, {685, 445, kBlack}, {595, 355, kBlack}, {640, 460, kRed},
                         {730, 400, kBlack}});
}

TEST_F(RenderTest, NestedContainersClipToTheirOverlap) {
    auto outer = engine::newContainer(&stage(), 200, 200);
    outer->x = 640;
    outer->y = 400;  // 540..740
    auto inner = engine::newContainer(outer.get(), 200, 200);
    inner->x = 100;  // 640..840 on screen
    auto r = engine::newRect(inner.get(), 0, 0, 600, 600);
    r->setFillColor(0, 0, 1);
    // The overlap is 640..740. The spot at 620 is only in the outer container and 760 only in the
    // inner one, so using just one of the two clips fails.
    expectSpots(shot(), {{700, 400, kBlue}, {620, 400, kBlack}, {760, 400, kBlack}});
}

TEST_F(RenderTest, MaskedGroupShowsOnlyWhereTheMaskIsWhite) {
    // 100 x 100 mask: a white 50 x 50 square in the middle.
    const std::string mask = testsupport::makePng(dir.file("mask.png"), 100, 100, [](int x, int y) {
        return x >= 25 && x < 75 && y >= 25 && y < 75 ? Rgba{255, 255, 255} : Rgba{0, 0, 0};
    });
    // Half of 100 leaves 50 in red and green; blue gets 50 + 127.5, about 178. The mask has to
    // keep this partial transparency inside its window.
    const Rgba grey{100, 100, 100}, veiled{50, 50, 178};  // half blue over grey
    auto bg = engine::newRect(&stage(), 640, 400, 1280, 800);
    bg->fill = Fill::solid({100 / 255.0f, 100 / 255.0f, 100 / 255.0f, 1});
    auto g = engine::newGroup(&stage());
    g->x = 640;
    g->y = 400;
    auto red = engine::newRect(g.get(), 0, 50, 300, 100);  // below the group's origin
    red->setFillColor(1, 0, 0);
    auto blue = engine::newRect(g.get(), 0, -50, 300, 100);  // above it, half see-through
    blue->fill = Fill::solid({0, 0, 1, 0.5f});
    // The 100 x 100 mask is centred on the group's origin, so its white part reaches 25 to each
    // side. Outside it the grey background must show unchanged, which means masked content
    // disappears instead of turning black.
    g->setMask(mask, 100, 100);
    // The window is 615..665 x 375..425 on screen.
    expectSpots(shot(), {{640, 410, kRed}, {660, 420, kRed}, {620, 385, veiled}, {605, 400, grey},
                         {680, 410, grey}, {640, 370, grey}, {640, 430, grey}});

    // Scaled and moved in the group's space: the window is 690..790 x 350..450.
    g->mask->xScale = g->mask->yScale = 2;
    // The mask's position is not multiplied by its scale: the centre moves 100 to 740, and the
    // doubled white part reaches 50 to each side.
    g->mask->x = 100;
    expectSpots(shot(), {{740, 440, kRed}, {695, 410, kRed}, {785, 360, veiled}, {670, 400, grey}, {805, 400, grey}});

    // The group turned: the mask turns with it.
    g->mask->xScale = g->mask->yScale = 1;
    g->mask->x = 0;
    g->rotation = 45;
    // Turned back by 45 degrees, the offset (30, 0) is about (21, -21): inside the window and in
    // the blue half. (20, -20) becomes about (0, -28), just outside, although the unturned window
    // would show it.
    expectSpots(shot(), {{670, 400, veiled}, {640, 430, kRed}, {660, 380, grey}, {620, 420, grey}});
}

TEST_F(RenderTest, MaskedGroupInsideAClipAndWithAMissingMask) {
    const std::string mask = testsupport::makePng(dir.file("mask.png"), 100, 100, [](int, int) {
        return Rgba{255, 255, 255};
    });
    auto box = engine::newContainer(&stage(), 60, 200);
    box->x = 640;
    box->y = 400;
    auto g = engine::newGroup(box.get());
    auto r = engine::newRect(g.get(), 0, 0, 300, 300);
    r->setFillColor(0, 1, 0);
    g->setMask(mask, 100, 100);
    // The mask shows 100 x 100; the container cuts that to 60 wide.
    expectSpots(shot(), {{640, 400, kGreen}, {665, 440, kGreen}, {675, 400, kBlack}, {640, 455, kBlack}});

    // The capture starts before setMask() and is read after the shot, so it catches the message
    // whether it is written when the mask is set or when the group is drawn.
    engine::LogCapture log;
    g->setMask(dir.file("nothing.png"), 100, 100);
    // 640,480 was hidden by the previous mask, so green here also shows that the old mask is no
    // longer applied.
    expectSpots(shot(), {{640, 480, kGreen}});  // drawn unmasked, still clipped
    EXPECT_TRUE(log.contains("render : cannot read mask"));
}

TEST_F(RenderTest, SpriteShowsItsSheetFrame) {
    // 2 columns x 2 rows of 10 x 10 frames: red, green, blue, yellow.
    const std::string sheet = testsupport::makePng(dir.file("sheet.png"), 20, 20, [](int x, int y) {
        return y < 10 ? (x < 10 ? kRed : kGreen) : (x < 10 ? kBlue : kYellow);
    });
    // Frames count from 1 and run along the rows of the sheet. The sequence "late" starts at sheet
    // frame 3 and has 2 frames, so its frame 2 is sheet frame 3 + 2 - 1 = 4.
    auto s = engine::newSprite(&stage(), {sheet, 10, 10, 4, 2}, {{"all", 1, 4, 400, 0}, {"late", 3, 2, 200, 0}});
    s->x = 640;
    s->y = 400;
    s->xScale = s->yScale = 10;
    const Rgba order[] = {kRed, kGreen, kBlue, kYellow};
    for (int f = 1; f <= 4; ++f) {
        s->setFrame(f);
        // Scaled by 10 the sprite covers 590..690 x 350..450. The spot 597,357 lies in the frame's
        // first source pixel, where colour from a neighbouring frame would show.
        expectSpots(shot(), {{640, 400, order[f - 1]}, {597, 357, order[f - 1]}, {603, 400, order[f - 1]}});
    }
    ASSERT_TRUE(s->setSequence("late"));
    s->setFrame(2);  // sheet frame 4
    expectSpots(shot(), {{640, 400, kYellow}});
}

TEST_F(RenderTest, MissingImageDrawsNothing) {
    engine::LogCapture log;
    auto img = engine::newImageRect(&stage(), dir.file("none.png"), 100, 100);
    img->x = 640;
    img->y = 400;
    // The node is created even without a readable file; it carries the missing flag and leaves the
    // background untouched.
    EXPECT_TRUE(img->missing);
    expectSpots(shot(), {{640, 400, kBlack}});
}

TEST_F(RenderTest, ReplacedImageFileIsDrawnAfterTheCacheIsCleared) {
    const std::string file = solid("c.png", kRed);
    auto img = engine::newImageRect(&stage(), file, 100, 100);
    img->x = 640;
    img->y = 400;
    expectSpots(shot(), {{640, 400, kRed}});
    solid("c.png", kBlue);
    // The node stays the same and only the file behind its path has changed. The first shot has
    // already used the red picture, so the path must be forgotten before the next shot can be
    // expected to read the file again.
    engine::ImageCache::instance().forget(file);
    expectSpots(shot(), {{640, 400, kBlue}});
}

TEST_F(RenderTest, OverlayIsDrawnAboveTheStage) {
    auto under = engine::newRect(&stage(), 640, 400, 200, 200);
    under->setFillColor(1, 0, 0);
    auto over = engine::newRect(&app->overlayRoot(), 640, 400, 100, 100);
    over->setFillColor(0, 0, 1);
    expectSpots(shot(), {{640, 400, kBlue}, {560, 400, kRed}});
}

// The renderer stretches the logical 1280 x 800 to the output on both axes.
TEST(RendererStretch, LogicalSpaceFillsTheOutput) {
    // The surface has half the logical width but the full height, giving the factors 640 / 1280 =
    // 0.5 and 800 / 800 = 1 that are passed to draw(). Unequal factors reveal a mix-up of the
    // axes.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 640, 800, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(sdl, nullptr);
    {
        // The inner block ends the lives of the renderer and the scene before the SDL renderer
        // they were drawn with is destroyed.
        engine::Renderer renderer(sdl);
        auto stage = engine::newGroup();
        auto r = engine::newRect(stage.get(), 640, 400, 200, 100);  // 540..740 x 350..450
        r->setFillColor(1, 0, 0);
        auto c = engine::newCircle(stage.get(), 100, 100, 50);
        c->setFillColor(0, 1, 0);
        renderer.draw(*stage, nullptr, 0.5f, 1.0f);
        // SDL may queue drawing commands; presenting carries them out, so the surface's pixels may
        // only be read after this.
        SDL_RenderPresent(sdl);
        auto px = [surface](int x, int y) {
            // RGBA32 means the bytes lie in the order red, green, blue, alpha on any platform.
            // Rows are pitch bytes apart, which can be more than width x 4.
            const auto* p = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch + x * 4;
            return Rgba{p[0], p[1], p[2], p[3]};
        };
        // With x halved the rect covers 270..370 x 350..450.
        EXPECT_TRUE(px(320, 400).near(kRed, 2));
        EXPECT_TRUE(px(272, 352).near(kRed, 2));
        EXPECT_TRUE(px(367, 447).near(kRed, 2));
        EXPECT_TRUE(px(266, 400).near(kBlack, 2));
        EXPECT_TRUE(px(374, 400).near(kBlack, 2));
        // The circle becomes an ellipse 50 wide and 100 high.
        EXPECT_TRUE(px(50, 100).near(kGreen, 2));
        // With only x halved, 45 below the centre is still inside the radius of 50, while 80,100
        // is 30 to the right and beyond the squeezed radius of 25.
        EXPECT_TRUE(px(50, 145).near(kGreen, 8));
        EXPECT_TRUE(px(72, 100).near(kGreen, 8));
        EXPECT_TRUE(px(80, 100).near(kBlack, 2));
    }
    // The software renderer draws into the surface, so it has to go first.
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
}

}  // namespace
