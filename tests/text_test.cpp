// Text: fonts, wrapping, measuring, and glyphs on headless screenshots.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include "platform/Log.h"
#include "platform/render/Fonts.h"
#include "platform/render/Renderer.h"
#include "support/canvas.h"
#include "support/pixels.h"

using engine::Fill;
using engine::Text;
using testsupport::Picture;
using testsupport::Rgba;

namespace {

const Rgba kBlack{0, 0, 0};

struct Sample {
    const char* lang;
    const char* text;
};
const Sample kSamples[] = {
    {"ko", "작은 여우가 강가에서 반짝이는 돌을 찾아 집으로 가져갔어요."},
    {"ch", "小狐狸在河边找到一块闪亮的石头，把它带回了家。"},
    {"vn", "Chú cáo nhỏ tìm thấy một viên đá lấp lánh bên bờ sông và mang nó về nhà."},
};

std::u32string decode(const std::string& s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : 4;
        char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += static_cast<std::size_t>(len);
    }
    return out;
}

std::shared_ptr<Text> text(engine::Group* parent, const std::string& s, float wrap, float size = 24,
                           Text::Align align = Text::Align::Left, const std::string& language = "") {
    auto t = engine::newText(parent, s, 0, 0, wrap, "", size, align);
    t->language = language;
    t->anchorX = t->anchorY = 0;
    t->fill = Fill::solid({1, 1, 1, 1});
    return t;
}

TEST(TextWrap, BreakOpportunitiesFollowSpacesAndCjkRules) {
    struct Case {
        const char* text;
        std::vector<std::size_t> breaks;
    };
    const Case cases[] = {
        {"one two", {4, 7}},
        {"你好世界", {3, 6, 9, 12}},
        {"你好。世界", {3, 9, 12, 15}},  // no line starts with "。"
        {"「你好」", {6, 12}},            // none after "「", none before "」"
        {"한국 사람", {7, 13}},          // Hangul words break at spaces only
        {"word你好", {4, 7, 10}},        // between Latin and Han
        {"Chú cáo", {5, 9}},            // Vietnamese breaks at spaces
    };
    for (const auto& c : cases) EXPECT_EQ(engine::lineBreakOpportunities(c.text), c.breaks) << c.text;
}

TEST(TextFonts, DefaultFaceHasEveryGlyphOfTheSampleLanguages) {
    const std::string file = engine::defaultFontFile();
    TTF_Font* font = engine::openFont(file, 24);
    ASSERT_NE(font, nullptr) << file;
    for (const auto& s : kSamples)
        for (char32_t c : decode(s.text))
            EXPECT_TRUE(TTF_GlyphIsProvided32(font, static_cast<Uint32>(c))) << s.lang << " U+" << std::hex
                                                                               << static_cast<unsigned>(c);
}

TEST(TextMeasure, LinesWidthAndHeight) {
    auto one = text(nullptr, "Hello", 0);
    const engine::TextLayout L = engine::layoutText(*one);
    ASSERT_NE(L.font, nullptr);
    int w = 0, h = 0;
    TTF_SizeUTF8(L.font, "Hello", &w, &h);
    EXPECT_FLOAT_EQ(one->measuredWidth(), static_cast<float>(w));
    EXPECT_FLOAT_EQ(one->measuredHeight(), static_cast<float>(L.lineSkip));

    auto two = text(nullptr, "Hello\nworld, longer", 0);
    EXPECT_FLOAT_EQ(two->measuredHeight(), 2.0f * static_cast<float>(L.lineSkip));
    EXPECT_GT(two->measuredWidth(), one->measuredWidth());

    auto wrapped = text(nullptr, "Hi", 300);
    EXPECT_FLOAT_EQ(wrapped->measuredWidth(), 300);
    EXPECT_FLOAT_EQ(wrapped->measuredHeight(), static_cast<float>(L.lineSkip));

    auto empty = text(nullptr, "", 0);
    EXPECT_FLOAT_EQ(empty->measuredWidth(), 0);
}

TEST(TextMeasure, WrappedSamplesFitTheirWidthAndKeepEveryCharacter) {
    for (const auto& s : kSamples) {
        SCOPED_TRACE(s.lang);
        auto t = text(nullptr, s.text, 220);
        const engine::TextLayout L = engine::layoutText(*t);
        ASSERT_GE(L.lines.size(), 3u);
        EXPECT_FLOAT_EQ(t->measuredHeight(), static_cast<float>(L.lineSkip * static_cast<int>(L.lines.size())));
        std::string joined;
        for (std::size_t i = 0; i < L.lines.size(); ++i) {
            EXPECT_LE(L.lineWidths[i], 220) << L.lines[i];
            EXPECT_FALSE(L.lines[i].empty());
            joined += L.lines[i];
        }
        // Only the spaces at breaks go.
        std::string expected;
        for (char c : std::string(s.text))
            if (c != ' ') expected += c;
        std::string got;
        for (char c : joined)
            if (c != ' ') got += c;
        EXPECT_EQ(got, expected);
    }
}

TEST(TextMeasure, HangulWordsStayWholeUnlessWiderThanTheLine) {
    auto t = text(nullptr, kSamples[0].text, 220);
    const std::string all = kSamples[0].text;
    for (const auto& line : engine::layoutText(*t).lines) {
        // Every line is a run of whole words of the sentence.
        const auto at = all.find(line);
        ASSERT_NE(at, std::string::npos) << line;
        EXPECT_TRUE(at == 0 || all[at - 1] == ' ') << line;
        EXPECT_TRUE(at + line.size() == all.size() || all[at + line.size()] == ' ') << line;
    }
    // One long word is broken between syllables.
    auto longWord = text(nullptr, "가나다라마바사아자차카타파하가나다라마바사", 100);
    EXPECT_GE(engine::layoutText(*longWord).lines.size(), 3u);
}

// A word far longer than a line (cover texts have come with 80,000 characters)
// is cut between characters into lines as full as the width allows.
TEST(TextMeasure, AHundredThousandCharacterWordFillsEveryLine) {
    auto repeat = [](const std::string& unit, std::size_t chars, std::size_t unitChars) {
        std::string out;
        for (std::size_t n = 0; n < chars; n += unitChars) out += unit;
        return out;
    };
    const std::string latin = repeat("abcdefghij", 100000, 10), hangul = repeat("가나다라마", 100000, 5);
    struct Case {
        const char* name;
        std::string text, word;
    };
    const Case cases[] = {{"latin", latin, latin},
                          {"hangul", hangul, hangul},
                          {"between words", "Once upon " + latin + " a time", latin}};
    const float wrap = 300;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const engine::TextLayout L = engine::layoutText(*text(nullptr, c.text, wrap));
        ASSERT_GE(L.lines.size(), 1000u);
        std::string joined;
        for (std::size_t i = 0; i < L.lines.size(); ++i) {
            ASSERT_LE(L.lineWidths[i], wrap) << "line " << i;
            joined += L.lines[i];
        }
        std::string expected;
        for (char ch : c.text)
            if (ch != ' ') expected += ch;
        std::string got;
        for (char ch : joined)
            if (ch != ' ') got += ch;
        ASSERT_EQ(got, expected);
        // Inside the word each line is full: one more character would not fit.
        int full = 0;
        for (std::size_t i = 0; i + 1 < L.lines.size(); ++i) {
            const std::string& line = L.lines[i];
            const std::string& next = L.lines[i + 1];
            if (c.word.find(line) == std::string::npos || c.word.find(next) == std::string::npos) continue;
            const std::size_t len = (static_cast<unsigned char>(next[0]) >= 0xE0) ? 3 : 1;
            EXPECT_GT(engine::layoutText(*text(nullptr, line + next.substr(0, len), 0)).width, wrap) << "line " << i;
            ++full;
        }
        EXPECT_GE(full, 1000);
    }
}

// A letter under a million combining marks (a page text that hung its page: the shaper's
// cost grows with the square of a cluster) is laid out with kMostMarks of them, and one line
// says how many were left out; marks spread over many letters are all kept.
TEST(TextMeasure, AMillionMarksOnOneLetterKeepABoundedCluster) {
    const std::string acute = "\xCC\x81";
    auto repeat = [](const std::string& unit, std::size_t n) {
        std::string out;
        out.reserve(unit.size() * n);
        for (std::size_t i = 0; i < n; ++i) out += unit;
        return out;
    };
    // The marks in s, and the longest row of them.
    auto countMarks = [&](const std::string& s) {
        std::size_t all = 0, row = 0, longest = 0;
        for (std::size_t i = 0; i < s.size();) {
            const bool mark = s.compare(i, acute.size(), acute) == 0;
            i += mark ? acute.size() : 1;
            row = mark ? row + 1 : 0;
            all += mark;
            longest = std::max(longest, row);
        }
        return std::pair{all, longest};
    };
    struct Case {
        const char* name;
        std::string text;
        std::size_t kept;
    };
    const Case cases[] = {
        {"one letter", "The fox said a" + repeat(acute, 1000000) + " and left.", engine::kMostMarks},
        {"no letter", repeat(acute, 1000000) + " fox", engine::kMostMarks},
        {"many letters", repeat("a" + repeat(acute, engine::kMostMarks), 3000), 3000 * engine::kMostMarks},
    };
    for (const float wrap : {0.0f, 300.0f})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(wrap));
            engine::forgetLayouts();
            engine::LogCapture log;
            auto t = text(nullptr, c.text, wrap);
            const engine::TextLayout L = engine::layoutText(*t);
            EXPECT_GT(t->measuredWidth(), 0);
            std::string joined;
            std::size_t longest = 0;
            for (std::size_t i = 0; i < L.lines.size(); ++i) {
                if (wrap > 0) {
                    EXPECT_LE(L.lineWidths[i], wrap) << "line " << i;
                }
                joined += L.lines[i];
                longest = std::max(longest, countMarks(L.lines[i]).second);
            }
            EXPECT_EQ(countMarks(joined).first, c.kept);
            EXPECT_LE(longest, engine::kMostMarks);
            const std::size_t dropped = countMarks(c.text).first - c.kept;
            const auto said = std::count_if(log.lines().begin(), log.lines().end(), [](const std::string& line) {
                return line.find("text : ") == 0 && line.find("combining marks left out") != std::string::npos;
            });
            // Once a text, however often it is laid out.
            if (dropped > 0 && wrap == 0) {
                EXPECT_EQ(said, 1);
                EXPECT_TRUE(log.contains("text : " + std::to_string(dropped) + " combining marks left out"));
            } else {
                EXPECT_EQ(said, 0);
            }
        }
    // Drawn on the window backend: it ends, and its ink stays within the text's box.
    testsupport::Canvas canvas;
    ASSERT_TRUE(canvas.ok());
    auto stage = engine::newGroup();
    auto t = text(stage.get(), cases[0].text, 300);
    t->x = 100;
    t->y = 100;
    const auto px = canvas.draw(*stage);
    const int w = static_cast<int>(t->measuredWidth()), h = static_cast<int>(t->measuredHeight());
    int inside = 0;
    for (int y = 0; y < 800; ++y)
        for (int x = 0; x < 1280; ++x)
            if ((px[static_cast<std::size_t>(y) * 1280 + static_cast<std::size_t>(x)] >> 8 & 0xFF) > 128) {
                ASSERT_TRUE(x >= 100 && x < 100 + w && y >= 100 && y < 100 + h) << x << "," << y;
                ++inside;
            }
    // Some: SDL_ttf grows the surface of a line whose marks stack past the ascent upward,
    // and the line's letters go down out of its box.
    EXPECT_GT(inside, 0);
}

// A long word is cut between characters, never right before closing punctuation or after
// opening punctuation: the letter next to them goes along, a lone one takes them past the width.
TEST(TextMeasure, AWordCutForItsLineKeepsItsPunctuation) {
    struct Case {
        const char* text;
        float size, wrap;
        std::vector<std::string> lines;
    };
    auto widthOf = [](const char* s, float size) { return text(nullptr, s, 0, size)->measuredWidth(); };
    const Case cases[] = {
        {"Oh!", 23, widthOf("Oh", 23) + 1, {"O", "h!"}},
        {"Oh! Oh!", 23, widthOf("Oh", 23) + 1, {"O", "h!", "O", "h!"}},
        {"(Oh)", 23, widthOf("(O", 23) + 1, {"(O", "h)"}},
        {"哦！", 24, widthOf("哦", 24) + 1, {"哦！"}},
        {"“Ồ”", 23, widthOf("“", 23) + 1, {"“Ồ”"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(engine::layoutText(*text(nullptr, c.text, c.wrap, c.size)).lines, c.lines);
    }
}

// Latin letters set the Latin face, Hangul and Han the font's own; spaces, digits and
// punctuation follow the letters before them, opening punctuation the letters after it.
TEST(TextFaces, LettersChooseTheFaceAndPunctuationFollowsThem) {
    using Runs = std::vector<std::pair<std::string, bool>>;  // text, in the Latin face
    struct Case {
        const char* text;
        Runs runs;
    };
    const Case cases[] = {
        {"“Hello, my friend!” said the turtle.", {{"“Hello, my friend!” said the turtle.", true}}},
        {"“Xin chào!” Ồ!", {{"“Xin chào!” Ồ!", true}}},
        {"오! “친구야” 3마리", {{"오! ", false}, {"“", true}, {"친구야", false}, {"”", true}, {" 3마리", false}}},
        {"“안녕, 친구야!”", {{"“", true}, {"안녕, 친구야!", false}, {"”", true}}},
        {"哦！“你好”", {{"哦！“你好”", false}}},
        {"Fox 여우 “said” 狐狸.", {{"Fox ", true}, {"여우 ", false}, {"“said” ", true}, {"狐狸.", false}}},
        {"12, 34!", {{"12, 34!", true}}},
        {"(狐狸) fox", {{"(狐狸) ", false}, {"fox", true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const engine::TextLayout L = engine::layoutText(*text(nullptr, c.text, 0));
        ASSERT_NE(L.latin, nullptr) << "no Latin face for " << L.file;
        ASSERT_EQ(L.lines.size(), 1u);
        Runs got;
        for (std::uint32_t r = L.runStart[0]; r < L.runStart[1]; ++r)
            got.emplace_back(L.lines[0].substr(L.runs[r].begin, L.runs[r].end - L.runs[r].begin), L.runs[r].latin);
        EXPECT_EQ(got, c.runs);
        int sum = 0;  // a line's width is its runs'
        for (const auto& [run, latin] : got) {
            int w = 0, h = 0;
            TTF_SizeUTF8(latin ? L.latin : L.font, run.c_str(), &w, &h);
            sum += w;
        }
        EXPECT_EQ(L.lineWidths[0], sum);
    }
}

// Curly quotes about Latin words are the Latin face's, as narrow as straight ones.
TEST(TextFaces, CurlyQuotesAreAsWideAsStraightOnes) {
    struct Case {
        const char* curly;
        const char* straight;
    };
    const Case cases[] = {{"“a”", "\"a\""}, {"“Ồ!”", "\"Ồ!\""}, {"“Hello,” said", "\"Hello,\" said"}};
    for (const char* font : {"", "bold"})
        for (const float size : {18.0f, 23.0f, 30.0f})
            for (const auto& c : cases) {
                SCOPED_TRACE(std::string(c.curly) + " " + font + " " + std::to_string(size));
                auto curly = text(nullptr, c.curly, 0, size), straight = text(nullptr, c.straight, 0, size);
                curly->fontFile = straight->fontFile = font;
                curly->invalidate();
                straight->invalidate();
                EXPECT_NEAR(curly->measuredWidth(), straight->measuredWidth(), 2.0f);
            }
}

// A text's language picks the collection's face made for it: Korean the Korean face.
TEST(TextFonts, TheLanguageChoosesTheFaceOfTheCollection) {
    struct Case {
        const char* language;
        const char* family;  // its ending
    };
    const Case cases[] = {{"ko", " KR"}, {"zh-Hans", " SC"}, {"vi", " SC"}, {"en", " SC"}, {"", " SC"}};
    for (const char* role : {"", "bold"})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(role) + " " + c.language);
            TTF_Font* font = engine::openFont(engine::resolveFontFile(role), 23, c.language);
            ASSERT_NE(font, nullptr);
            EXPECT_TRUE(std::string(TTF_FontFaceFamilyName(font)).ends_with(c.family)) << TTF_FontFaceFamilyName(font);
            const engine::TextLayout L = engine::layoutText(*text(nullptr, "안녕", 0, 23, Text::Align::Left, c.language));
            EXPECT_EQ(L.font, engine::openFont(engine::resolveFontFile(""), 23, c.language));
        }
}

// “안녕, 친구야!” leaves no wide gaps about its quotes (the Chinese face's are full-width,
// the Korean face's a third wider than English ones): what each quote adds to a Korean line,
// and the gap drawn between it and its word, are as in the English setting.
TEST(TextFaces, QuotesBesideHangulAreAsNarrowAsInEnglish) {
    auto lineWidth = [](const std::string& s, float size, const char* language, const std::string& font) {
        auto t = text(nullptr, s, 0, size, Text::Align::Left, language);
        t->fontFile = font;
        return engine::layoutText(*t).lineWidths.at(0);
    };
    struct Case {
        std::string open, close;
    };
    const Case quotes[] = {{"“", "”"}, {"‘", "’"}};
    for (const char* font : {"", "bold"})
        for (const float size : {18.0f, 23.0f, 30.0f})
            for (const auto& q : quotes) {
                SCOPED_TRACE(std::string(font) + " " + std::to_string(size) + " " + q.open);
                auto added = [&](const std::string& words, const char* language) {
                    return lineWidth(q.open + words + q.close, size, language, font) - lineWidth(words, size, language, font);
                };
                const int korean = added("안녕, 친구야!", "ko"), english = added("Hello, friend!", "en");
                EXPECT_LE(korean, english + 1) << korean << " px of quotes against " << english;
            }
    // Drawn at the page's size: the blank columns between a quote's ink and its word's.
    testsupport::Canvas canvas;
    ASSERT_TRUE(canvas.ok());
    auto gaps = [&](const std::string& words, const char* language) {
        auto stage = engine::newGroup();
        auto t = text(stage.get(), "“" + words + "”", 0, 23, Text::Align::Left, language);
        t->x = 100;
        t->y = 100;
        canvas.draw(*stage);
        const int right = 100 + static_cast<int>(t->measuredWidth());
        std::vector<bool> ink;
        for (int x = 100; x < right; ++x) {
            bool any = false;
            for (int y = 100; y < 100 + static_cast<int>(t->measuredHeight()) && !any; ++y) any = canvas.at(x, y).g > 128;
            ink.push_back(any);
        }
        // Runs of blank columns between ink: after the opening quote, before the closing one.
        std::vector<int> blank;
        int run = 0;
        bool seen = false;
        for (const bool b : ink) {
            if (b && seen && run > 0) blank.push_back(run);
            if (b) seen = true, run = 0;
            else ++run;
        }
        return blank;
    };
    const std::vector<int> korean = gaps("안녕", "ko"), english = gaps("Hi", "en");
    ASSERT_GE(korean.size(), 2u);
    ASSERT_GE(english.size(), 2u);
    EXPECT_LE(korean.front(), english.front() + 2) << "after the opening quote";
    EXPECT_LE(korean.back(), english.back() + 2) << "before the closing quote";
}

// Beside Han the quotes stay the font's full-width ones, as Chinese sets them.
TEST(TextFaces, QuotesBesideHanStayFullWidth) {
    const engine::TextLayout L = engine::layoutText(*text(nullptr, "“你好”", 0, 23, Text::Align::Left, "zh-Hans"));
    ASSERT_EQ(L.runStart.at(1), 1u);
    EXPECT_FALSE(L.runs[0].latin);
    EXPECT_GE(L.lineWidths[0], 4 * 23 - 1);
}

// The Latin face is drawn at the font's size on its baseline: its letters stand where the
// font's own Latin letters would, as tall, and a mixed line keeps one baseline.
TEST(TextFaces, TheLatinFaceSharesTheBaselineAndTheSize) {
    // The first and last rows with ink in columns [x0, x1) of a surface.
    auto inkRows = [](SDL_Surface* s, int x0, int x1) {
        int top = -1, bottom = -1;
        for (int y = 0; y < s->h; ++y)
            for (int x = x0; x < std::min(x1, s->w); ++x) {
                const Uint32 px = static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x];
                if ((px >> 24) > 128) {
                    if (top < 0) top = y;
                    bottom = y;
                    break;
                }
            }
        return std::pair{top, bottom};
    };
    const std::string regular = engine::defaultFontFile(), latin = engine::latinFontFile(regular);
    ASSERT_FALSE(latin.empty());
    for (const float size : {18.0f, 23.0f, 40.0f}) {
        SCOPED_TRACE(size);
        auto t = text(nullptr, "xHx 한", 0, size);
        const engine::TextLayout mixed = engine::layoutText(*t);
        ASSERT_NE(mixed.latin, nullptr);
        engine::setLatinFontFile(regular, "");
        const engine::TextLayout alone = engine::layoutText(*t);
        engine::setLatinFontFile(regular, latin);
        SDL_Surface* a = engine::renderTextSurface(*t, mixed, 255, 255, 255);
        SDL_Surface* b = engine::renderTextSurface(*t, alone, 255, 255, 255);
        ASSERT_TRUE(a && b);
        const int xw = static_cast<int>(size * 0.4f);  // within the first "x"
        const auto [aTop, aBottom] = inkRows(a, 1, xw);
        const auto [bTop, bBottom] = inkRows(b, 1, xw);
        EXPECT_NEAR(aBottom, bBottom, 1);  // the baseline
        EXPECT_NEAR(aTop, bTop, 1);        // the x-height
        // The Hangul syllable stands on the same baseline as the Latin letters before it.
        const auto [hTop, hBottom] = inkRows(a, a->w - static_cast<int>(size * 0.9f), a->w);
        const auto [cTop, cBottom] = inkRows(b, b->w - static_cast<int>(size * 0.9f), b->w);
        EXPECT_EQ(hBottom, cBottom);
        EXPECT_EQ(hTop, cTop);
        SDL_FreeSurface(a);
        SDL_FreeSurface(b);
    }
}

// Without a Latin face the font sets everything, as a font given alone does.
TEST(TextFaces, AFontWithoutALatinFaceSetsEverything) {
    const std::string regular = engine::defaultFontFile(), latin = engine::latinFontFile(regular);
    ASSERT_FALSE(latin.empty());
    engine::setLatinFontFile(regular, "");
    const engine::TextLayout alone = engine::layoutText(*text(nullptr, "“Hello” 여우", 0));
    engine::setLatinFontFile(regular, latin);
    EXPECT_EQ(alone.latin, nullptr);
    ASSERT_EQ(alone.runStart.size(), 2u);
    EXPECT_EQ(alone.runStart[1], 1u);
    EXPECT_FALSE(alone.runs[0].latin);
    int w = 0, h = 0;
    TTF_SizeUTF8(alone.font, "“Hello” 여우", &w, &h);
    EXPECT_EQ(alone.lineWidths[0], w);
    EXPECT_NE(engine::layoutText(*text(nullptr, "“Hello” 여우", 0)).latin, nullptr);
}

TEST(TextFonts, RolesPathsAndFallback) {
    auto regular = text(nullptr, "Hello world", 0);
    auto bold = text(nullptr, "Hello world", 0);
    bold->fontFile = "bold";
    bold->invalidate();
    EXPECT_GT(bold->measuredWidth(), regular->measuredWidth());

    engine::setFontFile("title", engine::resolveFontFile("bold"));
    auto title = text(nullptr, "Hello world", 0);
    title->fontFile = "title";
    title->invalidate();
    EXPECT_FLOAT_EQ(title->measuredWidth(), bold->measuredWidth());

    engine::LogCapture log;
    auto missing = text(nullptr, "Hello world", 0);
    missing->fontFile = "/no/such/font.ttf";
    missing->invalidate();
    EXPECT_FLOAT_EQ(missing->measuredWidth(), regular->measuredWidth());
    EXPECT_TRUE(log.contains("font : no font /no/such/font.ttf"));
}

TEST(TextMeasure, KeptLayoutsAreTheFreshOnesUntilTheFontsClose) {
    struct Case {
        const char* text;
        float wrap, size;
    };
    const Case cases[] = {
        {"Hello", 0, 24},
        {kSamples[0].text, 300, 24},
        {kSamples[0].text, 300.5f, 24},  // another wrap width is another measured width
        {kSamples[1].text, 200, 30},
        {kSamples[2].text, 250, 18},
    };
    for (const auto& c : cases) {
        auto t = text(nullptr, c.text, c.wrap, c.size);
        const engine::TextLayout fresh = engine::layoutText(*t);
        const auto kept = engine::cachedLayout(*t);
        EXPECT_EQ(kept->lines, fresh.lines) << c.text;
        EXPECT_EQ(kept->lineWidths, fresh.lineWidths) << c.text;
        EXPECT_EQ(kept->width, fresh.width) << c.text;
        EXPECT_EQ(kept->height, fresh.height) << c.text;
        EXPECT_EQ(engine::cachedLayout(*t), kept) << c.text;  // laid out once
        EXPECT_EQ(t->measuredWidth(), fresh.width) << c.text;
    }
    EXPECT_GE(engine::cachedLayoutCount(), std::size(cases));
    engine::closeFonts();
    EXPECT_EQ(engine::cachedLayoutCount(), 0u);
    auto again = text(nullptr, "Hello", 0);
    EXPECT_NE(engine::cachedLayout(*again)->font, nullptr);  // the font opens again
}

TEST(TextMeasure, KeptLayoutsStayWithinTheirBytesAndTheLeastRecentlyUsedGoFirst) {
    engine::forgetLayouts();
    auto often = text(nullptr, "Used on every page", 0);
    const auto oftenKept = engine::cachedLayout(*often);
    auto first = text(nullptr, "The first of many texts", 300);
    const auto firstKept = engine::cachedLayout(*first);
    std::shared_ptr<const engine::TextLayout> last;
    std::shared_ptr<Text> lastText;
    for (int i = 0; i < 3000; ++i) {
        lastText = text(nullptr, "Page " + std::to_string(i) + ": a line of a story, wrapped where it must be", 300);
        last = engine::cachedLayout(*lastText);
        EXPECT_EQ(engine::cachedLayout(*often), oftenKept) << i;
        ASSERT_LE(engine::cachedLayoutBytes(), engine::kKeptLayoutBytes) << i;
    }
    EXPECT_LT(engine::cachedLayoutCount(), 3000u);
    EXPECT_GT(engine::cachedLayoutBytes(), engine::kKeptLayoutBytes / 2);
    EXPECT_EQ(engine::cachedLayout(*lastText), last);
    EXPECT_NE(engine::cachedLayout(*first), firstKept);  // dropped, laid out afresh
    EXPECT_EQ(engine::cachedLayout(*first)->lines, firstKept->lines);

    // Text larger than the whole bound is laid out, not kept.
    const std::size_t before = engine::cachedLayoutCount();
    auto huge = text(nullptr, std::string(engine::kKeptLayoutBytes, 'a'), 0);
    EXPECT_FALSE(engine::cachedLayout(*huge)->lines.empty());
    EXPECT_EQ(engine::cachedLayoutCount(), before);
    EXPECT_EQ(engine::cachedLayout(*often), oftenKept);

    engine::forgetLayouts();
    EXPECT_EQ(engine::cachedLayoutCount(), 0u);
    EXPECT_EQ(engine::cachedLayoutBytes(), 0u);
}

class TextPixels : public ::testing::Test {
protected:
    testsupport::HeadlessApp app;
    testsupport::TempDir dir;
    Picture shot() { return testsupport::shoot(*app, dir); }
};

// One cell of a screenshot as grey levels.
std::vector<int> cell(const Picture& p, int x0, int y0, int w, int h) {
    std::vector<int> out;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) out.push_back(p.at(x, y).g);
    return out;
}

int differing(const std::vector<int>& a, const std::vector<int>& b) {
    int n = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::abs(a[i] - b[i]) > 60) ++n;
    return n;
}

TEST_F(TextPixels, GlyphsAreDrawnNotMissingGlyphBoxes) {
    TTF_Font* font = engine::openFont(engine::defaultFontFile(), 48);
    ASSERT_NE(font, nullptr);
    const char32_t missing = 0x0E01;  // Thai: not in the font, drawn as its missing-glyph box
    ASSERT_FALSE(TTF_GlyphIsProvided32(font, missing));
    const std::vector<std::string> glyphs = {"\xE0\xB8\x81", "여", "우", "한", "狐", "狸", "家", "ệ", "ơ", "đ", "e"};
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        auto t = text(&app->stage(), glyphs[i], 0, 48);
        t->x = 40 + static_cast<float>(i) * 100;
        t->y = 100;
    }
    const Picture p = shot();
    ASSERT_TRUE(p.ok());
    std::vector<std::vector<int>> cells;
    for (std::size_t i = 0; i < glyphs.size(); ++i) cells.push_back(cell(p, 40 + static_cast<int>(i) * 100, 100, 80, 80));
    const auto& box = cells[0];
    EXPECT_GT(p.inkCount(40, 100, 120, 180, kBlack), 50);  // the box itself is drawn
    for (std::size_t i = 1; i < cells.size(); ++i) {
        EXPECT_GT(p.inkCount(40 + static_cast<int>(i) * 100, 100, 120 + static_cast<int>(i) * 100, 180, kBlack), 40)
            << glyphs[i];
        EXPECT_GT(differing(cells[i], box), 60) << glyphs[i] << " looks like the missing-glyph box";
        for (std::size_t j = 1; j < i; ++j)
            EXPECT_GT(differing(cells[i], cells[j]), 30) << glyphs[i] << " and " << glyphs[j] << " look alike";
    }
}

TEST_F(TextPixels, WrappedSamplesHaveInkOnEveryLineAndNoneBelow) {
    int x = 40;
    std::vector<std::shared_ptr<Text>> texts;
    for (const auto& s : kSamples) {
        auto t = text(&app->stage(), s.text, 260, 26);
        t->x = static_cast<float>(x);
        t->y = 100;
        texts.push_back(t);
        x += 400;
    }
    const Picture p = shot();
    ASSERT_TRUE(p.ok());
    for (std::size_t k = 0; k < texts.size(); ++k) {
        SCOPED_TRACE(kSamples[k].lang);
        const engine::TextLayout L = engine::layoutText(*texts[k]);
        const int x0 = static_cast<int>(texts[k]->x);
        ASSERT_GE(L.lines.size(), 2u);
        for (std::size_t i = 0; i < L.lines.size(); ++i) {
            const int y0 = 100 + static_cast<int>(i) * L.lineSkip;
            EXPECT_GT(p.inkCount(x0, y0, x0 + 260, y0 + L.lineSkip, kBlack), 150) << "line " << i;
        }
        const int bottom = 100 + static_cast<int>(L.lines.size()) * L.lineSkip;
        EXPECT_EQ(p.inkCount(x0, bottom + 2, x0 + 260, bottom + 60, kBlack), 0);
        EXPECT_EQ(p.inkCount(x0 + 262, 100, x0 + 380, bottom, kBlack), 0);  // nothing past the wrap width
    }
}

TEST_F(TextPixels, AlignmentPlacesLinesWithinTheWrapWidth) {
    const Text::Align aligns[] = {Text::Align::Left, Text::Align::Center, Text::Align::Right};
    for (const auto align : aligns) {
        SCOPED_TRACE(static_cast<int>(align));
        auto t = text(&app->stage(), "Fox 여우", 400, 30, align);
        t->x = 100;
        t->y = 100;
        const int lw = engine::layoutText(*t).lineWidths.at(0);
        ASSERT_LT(lw, 300);
        const int from = align == Text::Align::Left ? 0 : align == Text::Align::Center ? (400 - lw) / 2 : 400 - lw;
        const Picture p = shot();
        const int h = static_cast<int>(t->measuredHeight());
        EXPECT_EQ(p.inkCount(90, 100, 100 + from - 2, 100 + h, kBlack), 0);
        EXPECT_GT(p.inkCount(100 + from, 100, 100 + from + lw, 100 + h, kBlack), 100);
        EXPECT_EQ(p.inkCount(100 + from + lw + 3, 100, 560, 100 + h, kBlack), 0);
        t->removeSelf();
    }
}

// The most strongly inked pixel of a region.
Rgba strongest(const Picture& p, int x0, int y0, int x1, int y1) {
    Rgba best;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const Rgba c = p.at(x, y);
            if (c.r + c.g + c.b > best.r + best.g + best.b) best = c;
        }
    return best;
}

TEST_F(TextPixels, TextTakesItsFillColourAndAlpha) {
    auto t = text(&app->stage(), "Hello", 0, 60);
    t->x = 100;
    t->y = 100;
    t->fill = Fill::solid({1, 0.5f, 0, 1});
    auto half = text(&app->stage(), "Hello", 0, 60);
    half->x = 600;
    half->y = 100;
    half->fill = Fill::solid({0, 0, 1, 1});
    half->alpha = 0.5f;
    const Picture p = shot();
    const int w = static_cast<int>(t->measuredWidth()), h = static_cast<int>(t->measuredHeight());
    EXPECT_TRUE(strongest(p, 100, 100, 100 + w, 100 + h).near({255, 128, 0}, 3));
    EXPECT_TRUE(strongest(p, 600, 100, 600 + w, 100 + h).near({0, 0, 128}, 3));
    EXPECT_GT(p.inkCount(100, 100, 100 + w, 100 + h, kBlack), 300);
}

TEST(TextCache, SameTextReusesItsTexture) {
    {
        testsupport::Canvas canvas;
        ASSERT_TRUE(canvas.ok());
        engine::Renderer& renderer = canvas.renderer();
        auto stage = engine::newGroup();
        auto a = text(stage.get(), "Same words", 0);
        auto b = text(stage.get(), "Same words", 0);
        b->y = 100;
        renderer.draw(*stage, nullptr, 1, 1);
        const std::size_t first = renderer.cachedTextures();
        EXPECT_EQ(first, 1u);
        renderer.draw(*stage, nullptr, 1, 1);
        EXPECT_EQ(renderer.cachedTextures(), first);
        b->setText("Other words");
        renderer.draw(*stage, nullptr, 1, 1);
        EXPECT_EQ(renderer.cachedTextures(), first + 1);
        b->fill = Fill::solid({1, 0, 0, 1});  // another colour is another texture
        renderer.draw(*stage, nullptr, 1, 1);
        EXPECT_EQ(renderer.cachedTextures(), first + 2);
        renderer.clearTextureCache();
        EXPECT_EQ(renderer.cachedTextures(), 0u);
    }
}

TEST(TextCache, TextWantedSoonIsDrawnAheadOnce) {
    while (engine::takeTextWantedSoon()) {
    }
    {
        // Its clock still: the time prepare is given is never used up.
        testsupport::Canvas canvas;
        ASSERT_TRUE(canvas.ok());
        engine::Renderer& renderer = canvas.renderer();
        auto stage = engine::newGroup();
        renderer.draw(*stage, nullptr, 1, 1);
        engine::textWantedSoon(text(nullptr, "Ahead of time", 0));
        auto none = text(nullptr, "No ink", 0);
        none->fill = Fill::none();  // nothing to draw: no texture
        engine::textWantedSoon(none);
        renderer.prepare(100);
        EXPECT_EQ(renderer.cachedTextures(), 1u);
        EXPECT_EQ(engine::takeTextWantedSoon(), nullptr);
        // The page that shows it draws the texture made ahead.
        text(stage.get(), "Ahead of time", 0);
        renderer.draw(*stage, nullptr, 1, 1);
        EXPECT_EQ(renderer.cachedTextures(), 1u);
    }
    // Past a few hundred waiting, the oldest go.
    for (int i = 0; i < 300; ++i) engine::textWantedSoon(text(nullptr, std::to_string(i), 0));
    EXPECT_EQ(engine::takeTextWantedSoon()->text(), "44");
    while (engine::takeTextWantedSoon()) {
    }
}

// A text far taller than the screen (a page text of one very long word) is drawn band by
// band: textures only for the lines the screen or its frame shows, each line in its place.
TEST(TextCache, ATallTextMakesTexturesOnlyForTheLinesShown) {
    testsupport::SoftwareScreen screen;
    ASSERT_NE(screen.sdl, nullptr);
    std::string all;
    for (int i = 0; i < 3000; ++i) all += (i ? "\n" : "") + std::string(i % 2 ? "Wide line of ink" : "Hi");
    engine::Renderer renderer(screen.sdl);
    auto stage = engine::newGroup();
    auto frame = engine::newContainer(stage.get(), 400, 800);
    frame->x = 200 + 200;
    frame->y = 400;
    auto t = text(frame.get(), all, 380, 24);
    t->fill = Fill::solid({1, 1, 1, 1});
    const engine::TextLayout L = engine::layoutText(*t);
    ASSERT_EQ(L.lines.size(), 3000u);
    const float skip = static_cast<float>(L.lineSkip);
    for (const int firstShown : {0, 1234, 2990}) {
        SCOPED_TRACE(firstShown);
        t->x = -200;  // the frame's left edge
        t->y = -400 - static_cast<float>(firstShown) * skip;
        renderer.clearTextureCache();
        renderer.draw(*stage, nullptr, 1, 1);
        SDL_RenderPresent(screen.sdl);
        EXPECT_LE(renderer.cachedTextures(), 2u);
        // Two bands of about 1024 rows at most, not the text's 3000 lines.
        EXPECT_LE(renderer.textTextureBytes(), 2u * 380 * 1100 * 4);
        // Every line shown has the ink of its own text: wide and narrow ones alternate.
        for (int i = firstShown; i < std::min(3000, firstShown + 800 / L.lineSkip); ++i) {
            const int y0 = static_cast<int>(static_cast<float>(i - firstShown) * skip);
            int right = -1;
            for (int y = y0 + 2; y < y0 + L.lineSkip - 2; ++y)
                for (int x = 200; x < 600; ++x)
                    if (testsupport::screenAt(screen.surface, x, y).g > 128) right = std::max(right, x);
            if (i % 2) EXPECT_GT(right, 200 + 150) << "line " << i;
            else EXPECT_TRUE(right > 200 && right < 200 + 60) << "line " << i << " ends at " << right;
        }
    }
    // Within a frame a few lines tall, one band.
    frame->height = 100;
    t->y = -50 - 1500 * skip;
    renderer.clearTextureCache();
    renderer.draw(*stage, nullptr, 1, 1);
    EXPECT_EQ(renderer.cachedTextures(), 1u);
    EXPECT_LE(renderer.textTextureBytes(), 380u * 1100 * 4);
}

}  // namespace

// Enlarged (a big window): the text keeps its place and is drawn from glyphs at that size.
TEST(TextStretch, EnlargedTextIsPlacedAndSharp) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 2560, 1600, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(sdl, nullptr);
    {
        engine::Renderer renderer(sdl);
        auto stage = engine::newGroup();
        auto t = text(stage.get(), "Little fox 여우 狐狸", 0, 30);
        t->x = 100;
        t->y = 100;
        renderer.draw(*stage, nullptr, 2, 2);
        SDL_RenderPresent(sdl);
        auto grey = [surface](int x, int y) {
            return static_cast<const std::uint8_t*>(surface->pixels)[y * surface->pitch + x * 4 + 1];
        };
        const int x0 = 200, y0 = 200, x1 = 200 + static_cast<int>(2 * t->measuredWidth()),
                  y1 = 200 + static_cast<int>(2 * t->measuredHeight());
        int inside = 0, outside = 0, full = 0, partial = 0;
        for (int y = 150; y < y1 + 50; ++y)
            for (int x = 150; x < x1 + 50; ++x) {
                const int v = grey(x, y);
                if (v == 0) continue;
                const bool in = x >= x0 && x < x1 && y >= y0 && y < y1;
                (in ? inside : outside)++;
                (v >= 224 ? full : partial)++;
            }
        EXPECT_GT(inside, 2000);
        EXPECT_EQ(outside, 0);
        // Glyphs rendered at twice the size have more solid than soft edge pixels (about 2.4 to 1);
        // a texture made at the logical size and enlarged has about 1 to 3.
        EXPECT_GT(full, partial) << full << " solid, " << partial << " soft";
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
}
