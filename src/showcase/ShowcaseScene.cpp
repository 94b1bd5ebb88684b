#include "showcase/ShowcaseScene.h"

#include "platform/Runtime.h"

namespace showcase {
namespace {

using engine::Color;
using engine::Fill;

class Showcase final : public engine::Scene {
public:
    explicit Showcase(engine::Runtime& rt) : rt_(rt) {}

    void create(engine::Group& view) override {
        auto bg = engine::newRect(&view, 640, 400, 1280, 800);
        bg->name = "background";
        bg->fill = Fill::gradient({0.96f, 0.94f, 0.88f, 1}, {0.86f, 0.82f, 0.74f, 1}, Fill::Direction::Down);
        images(view);
        shapes(view);
        clipping(view);
        effects(view);
        texts(view);
    }

private:
    std::string res(const std::string& name) const {
        return rt_.files().path("showcase/" + name, engine::Folder::Resource);
    }

    void images(engine::Group& view) {
        auto plain = engine::newImageRect(&view, res("picture.png"), 160, 120);
        plain->name = "image";
        plain->x = 110;
        plain->y = 90;
        auto turned = engine::newImageRect(&view, res("picture.png"), 160, 120);
        turned->name = "rotatedImage";
        turned->x = 310;
        turned->y = 90;
        turned->rotation = 30;
        auto bent = engine::newImageRect(&view, res("picture.png"), 160, 120);
        bent->name = "cornerImage";
        bent->x = 510;
        bent->y = 90;
        bent->path = {30, 10, 0, 0, -20, 0, 0, -10};
        auto mirrored = engine::newImageRect(&view, res("picture.png"), 160, 120);
        mirrored->name = "mirroredImage";
        mirrored->x = 710;
        mirrored->y = 90;
        mirrored->xScale = -1;
        mirrored->path = {30, 10, 0, 0, -20, 0, 0, -10};
        auto grad = engine::newRect(&view, 910, 90, 160, 120);
        grad->name = "gradientRect";
        grad->fill = Fill::gradient({0.95f, 0.35f, 0.2f, 1}, {0.25f, 0.2f, 0.7f, 1}, Fill::Direction::Down);
        auto gradR = engine::newRoundedRect(&view, 1130, 90, 200, 120, 30);
        gradR->name = "gradientRoundedRect";
        gradR->fill = Fill::gradient({0.2f, 0.7f, 0.9f, 1}, {0.9f, 0.9f, 0.3f, 1}, Fill::Direction::Right);
    }

    void shapes(engine::Group& view) {
        auto rr = engine::newRoundedRect(&view, 110, 270, 160, 110, 24);
        rr->name = "roundedRect";
        rr->setFillColor(0.2f, 0.6f, 0.3f);
        rr->stroke = Fill::solid({0.1f, 0.25f, 0.1f, 1});
        rr->strokeWidth = 6;
        auto c = engine::newCircle(&view, 310, 270, 55);
        c->name = "circle";
        c->setFillColor(0.2f, 0.3f, 0.8f);
        c->stroke = Fill::solid({1, 1, 1, 1});
        c->strokeWidth = 4;
        auto line = engine::newLine(&view, {{430, 310}, {470, 230}, {510, 310}, {550, 230}, {590, 310}}, 8,
                                    {0.55f, 0.2f, 0.6f, 1});
        line->name = "line";
        auto spinner = engine::newRect(&view, 1190, 270, 60, 60);
        spinner->name = "spinner";
        spinner->setFillColor(0.8f, 0.2f, 0.2f);
        rt_.tweens().to(spinner, {.rotation = 360}, {.time = 4000});
    }

    void clipping(engine::Group& view) {
        // A masked group: the mask's white disc shows the picture and a bar.
        auto masked = engine::newGroup(&view);
        masked->name = "maskedGroup";
        masked->x = 720;
        masked->y = 270;
        auto mp = engine::newImageRect(masked.get(), res("picture.png"), 200, 150);
        mp->name = "maskedPicture";
        auto bar = engine::newRect(masked.get(), 0, 0, 200, 24);
        bar->setFillColor(1, 1, 1, 0.8f);
        masked->setMask(res("mask.png"), 128, 128);
        masked->mask->xScale = masked->mask->yScale = 1.1f;

        auto box = engine::newContainer(&view, 150, 110);
        box->name = "clippedContainer";
        box->x = 900;
        box->y = 270;
        auto inside = engine::newImageRect(box.get(), res("picture.png"), 240, 180);
        inside->name = "clippedPicture";
        auto dot = engine::newCircle(box.get(), 70, 50, 30);
        dot->setFillColor(0.95f, 0.95f, 0.95f);

        auto turned = engine::newContainer(&view, 120, 90);
        turned->name = "rotatedContainer";
        turned->x = 1060;
        turned->y = 270;
        turned->rotation = -20;
        auto tp = engine::newImageRect(turned.get(), res("picture.png"), 200, 150);
        tp->name = "rotatedClippedPicture";
    }

    void effects(engine::Group& view) {
        engine::SpriteSheet sheet{res("sheet.png"), 32, 32, 4, 2};
        auto sprite = engine::newSprite(&view, sheet, {{"count", 1, 4, 1200, 0}});
        sprite->name = "sprite";
        sprite->x = 80;
        sprite->y = 450;
        sprite->xScale = sprite->yScale = 3;
        sprite->play();

        const std::pair<const char*, engine::FilterKind> filters[] = {
            {"photo", engine::FilterKind::None},
            {"sepiaPhoto", engine::FilterKind::Sepia},
            {"grayPhoto", engine::FilterKind::Grayscale},
            {"brightPhoto", engine::FilterKind::Brightness}};
        float x = 230;
        for (const auto& [name, kind] : filters) {
            auto img = engine::newImageRect(&view, res("photo.png"), 120, 80);
            img->name = name;
            img->x = x;
            img->y = 450;
            img->filter = kind;
            img->filterIntensity = kind == engine::FilterKind::Brightness ? 0.3f : 1.0f;
            x += 135;
        }

        auto under = engine::newImageRect(&view, res("picture.png"), 160, 120);
        under->name = "blendBase";
        under->x = 880;
        under->y = 450;
        auto mul = engine::newRect(&view, 850, 450, 90, 90);
        mul->name = "multiplyRect";
        mul->setFillColor(0.9f, 0.6f, 0.9f);
        mul->blend = engine::BlendMode::Multiply;
        auto add = engine::newCircle(&view, 920, 450, 40);
        add->name = "addCircle";
        add->setFillColor(0.3f, 0.3f, 0.5f);
        add->blend = engine::BlendMode::Add;
        auto screen = engine::newRect(&view, 920, 490, 70, 30);
        screen->name = "screenRect";
        screen->setFillColor(0.6f, 0.3f, 0.3f);
        screen->blend = engine::BlendMode::Screen;
        auto faded = engine::newGroup(&view);
        faded->name = "fadedGroup";
        faded->alpha = 0.5f;
        auto fr = engine::newRoundedRect(faded.get(), 1100, 450, 160, 90, 12);
        fr->setFillColor(0.1f, 0.1f, 0.1f);
        auto ft = engine::newText(faded.get(), "alpha 0.5", 1100, 450, 0, "bold", 26, engine::Text::Align::Center);
        ft->fill = Fill::solid({1, 1, 1, 1});
    }

    void texts(engine::Group& view) {
        const std::pair<const char*, const char*> samples[] = {
            {"textEn", "The little fox found a shiny stone by the river and carried it home."},
            {"textKo", "작은 여우가 강가에서 반짝이는 돌을 찾아 집으로 가져갔어요."},
            {"textCh", "小狐狸在河边找到一块闪亮的石头，把它带回了家。"},
            {"textVn", "Chú cáo nhỏ tìm thấy một viên đá lấp lánh bên bờ sông và mang nó về nhà."}};
        const engine::Text::Align aligns[] = {engine::Text::Align::Left, engine::Text::Align::Center,
                                              engine::Text::Align::Left, engine::Text::Align::Right};
        float x = 170;
        int i = 0;
        for (const auto& [name, text] : samples) {
            auto panel = engine::newRoundedRect(&view, x, 660, 290, 200, 14);
            panel->setFillColor(1, 1, 1, 0.7f);
            auto t = engine::newText(&view, text, x, 660, 270, "", 24, aligns[i++]);
            t->name = name;
            t->fill = Fill::solid({0.15f, 0.12f, 0.1f, 1});
            x += 313;
        }
    }

    engine::Runtime& rt_;
};
}  // namespace

std::unique_ptr<engine::Scene> makeShowcaseScene(engine::Runtime& rt) { return std::make_unique<Showcase>(rt); }
}  // namespace showcase
