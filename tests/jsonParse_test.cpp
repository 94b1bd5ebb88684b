// JSON from outside is measured before it is parsed: nesting past the bound is refused
// with a reason, by the scanner and by every reader of JSON files.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "kelpmorBase/animation/particleDesigner.h"
#include "kelpmorBase/covers/coverTexts.h"
#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/text/insertTextSet.h"
#include "kelpmorBase/text/textData.h"
#include "kelpmorBase/variants/cueTimes.h"
#include "platform/JsonParse.h"
#include "platform/Log.h"
#include "platform/Skeleton.h"
#include "support/earlier_fixtures.h"
#include "support/test_support.h"

namespace {

using engine::kMaxJsonDepth;

std::string repeat(const std::string& s, std::size_t n) {
    std::string out;
    out.reserve(s.size() * n);
    for (std::size_t i = 0; i < n; ++i) out += s;
    return out;
}
std::string arrays(std::size_t n) { return repeat("[", n) + repeat("]", n); }
// The innermost value is 1, so objects(2) gives {"a":{"a":1}}, which is two levels deep.
std::string objects(std::size_t n) { return repeat(R"({"a":)", n) + "1" + repeat("}", n); }

// The case tables keep c_str() pointers into this string, so it must outlive them; it is built
// from the constant so that the tests follow a change of the bound.
const std::string kTooDeep = "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";

// The scan only counts brackets outside strings and does not judge validity: unclosed arrays still
// measure 100,000, and closers alone measure 0 and are left for the parser to refuse. In the case
// with an escaped backslash the string ends at the second quote, so the two brackets after it
// count and the depth is 3.
TEST(JsonParse, NestingPastTheBoundIsRefusedBeforeParsingAndStringsDoNotCount) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t depth;  // the scan without a limit
        const char* reason;  // nullptr: parses
    };
    const Case cases[] = {
        {"100,000 arrays", arrays(100000), 100000, kTooDeep.c_str()},
        {"100,000 objects", objects(100000), 100000, kTooDeep.c_str()},
        {"arrays and objects by turns", repeat(R"([{"a":)", 50000) + "1" + repeat("}]", 50000), 100000, kTooDeep.c_str()},
        {"100,000 deep inside a settings object", R"({"page_1":"","record_data":)" + arrays(100000) + "}", 100001,
         kTooDeep.c_str()},
        {"never closed", repeat("[", 100000), 100000, kTooDeep.c_str()},
        {"one past the bound", arrays(kMaxJsonDepth + 1), kMaxJsonDepth + 1, kTooDeep.c_str()},
        {"at the bound", arrays(kMaxJsonDepth), kMaxJsonDepth, nullptr},
        {"just under the bound", objects(kMaxJsonDepth - 1), kMaxJsonDepth - 1, nullptr},
        {"brackets inside a string", R"(["[[[[{{{{)" + repeat("[", 1000) + R"("])", 1, nullptr},
        {"an escaped quote does not end the string", R"(["\"[[[[[", {"b":"}}]]"}])", 2, nullptr},
        {"an escaped backslash does", R"(["\\",[[1]]])", 3, nullptr},
        {"closers alone", "]]]}}}", 0, "not valid JSON"},
        {"many shallow lists", "[" + repeat("[1],", 10000) + "[1]]", 2, nullptr},
        {"empty", "", 0, "not valid JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With SIZE_MAX as the limit the scan runs through the whole text and gives the true
        // depth.
        EXPECT_EQ(engine::jsonDepth(c.text, SIZE_MAX), c.depth);
        // With the default limit any deeper text reads as kMaxJsonDepth + 1, whether it is one
        // level over or 100,000.
        EXPECT_EQ(engine::jsonDepth(c.text), std::min(c.depth, kMaxJsonDepth + 1));  // stops just past the bound
        const auto p = engine::parseJson(c.text);
        if (!c.reason) {
            EXPECT_FALSE(p.value.is_discarded());
            EXPECT_EQ(p.value, nlohmann::json::parse(c.text));
            EXPECT_EQ(p.reason, "");
        } else {
            // A refused text gives a discarded value together with its reason; a text that parses
            // gives an empty reason, so either can be tested.
            EXPECT_TRUE(p.value.is_discarded());
            EXPECT_EQ(p.reason, c.reason);
        }
    }
}

// Every reader of a JSON file refuses one 100,000 levels deep with its own line, and
// nothing crashes.
// Objects that keep their keys in order are read in linear time, to the same value and
// order as nlohmann's own parse gives: a key given twice keeps its first place and its
// last value; what does not parse is refused.
TEST(JsonParse, OrderedObjectsReadAsNlohmannReadsThem) {
    // The second text repeats a key: it must read as {"k":3,"j":2}, with k still first but holding
    // its last value. The third does the same one level down, where the replaced value changes
    // from a number to an object.
    const char* texts[] = {
        R"({"b":1,"a":[1,2,{"z":null,"y":true}],"c":{"d":"e","f":-2.5e3}})",
        R"({"k":1,"j":2,"k":3})",
        R"({"o":{"x":1,"x":{"y":[]},"w":0}})",
        R"([{"\u00e9":"\ud83d\ude00"},[],{},"",18446744073709551615,-9223372036854775808,1e308])",
        R"("alone")", "7", "null",
    };
    for (const char* t : texts) {
        SCOPED_TRACE(t);
        const auto linear = engine::parseJson<nlohmann::ordered_json>(t);
        ASSERT_TRUE(linear.reason.empty()) << linear.reason;
        const auto theirs = nlohmann::ordered_json::parse(t);
        EXPECT_EQ(linear.value, theirs);
        // Comparing the written text as well pins what equality lets through, such as an integer 1
        // against a floating 1.0.
        EXPECT_EQ(linear.value.dump(), theirs.dump());
    }
    // These cover empty and cut-off input, a trailing comma, a missing colon, text after a
    // complete value and a key that is not a string.
    for (const char* bad : {"", "{", R"({"a":1,})", R"({"a" 1})", "[1,2", R"({"a":1} x)", R"({1:2})"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(engine::parseJson<nlohmann::ordered_json>(bad).reason, "not valid JSON");
    }
}

TEST(JsonParse, EveryReaderOfJsonFilesRefusesADeepFileWithItsLine) {
    testsupport::HeadlessApp app;
    // The object around the arrays makes this valid JSON of 100,001 levels, so depth is the only
    // ground for refusing it.
    const std::string deep = R"({"en":)" + arrays(100000) + "}";
    struct Case {
        const char* name;
        std::string file;  // in the documents folder
        // Readers report in two ways. Those that return a result hand back its error; the others
        // only log, so their lambdas check the empty outcome themselves and return an empty
        // string.
        std::function<std::string(const std::string& path)> read;  // the error it gives, or "" when it logs
        std::string line;  // what the log or the error holds
    };
    fablorin::Hub hub{*app.rt};
    const Case cases[] = {
        {"cover texts", "text_data/qm_r_b01/front.json",
         [](const std::string& path) { return fablorin::coverTexts::read(path).error(); }, kTooDeep},
        {"page text", "text_data/qm_r_b01/insertText_3.json",
         [](const std::string& path) { return fablorin::textData::read(path, {}).error(); }, kTooDeep},
        {"line-style sets", "insertTextSet.json",
         [](const std::string& path) {
             EXPECT_TRUE(fablorin::insertTextSet::load(path).empty());
             return std::string();
         },
         "insertTextSet : " + app.docs.file("insertTextSet.json") + " : no line-style sets (" + kTooDeep + ")"},
        {"skeleton", "skel.json", [](const std::string& path) { return engine::readSkeletonData(path).error(); },
         app.docs.file("skel.json") + ": " + kTooDeep},
        {"emitter", "fx/emitter.json",
         [&app](const std::string&) {
             EXPECT_EQ(fablorin::particleDesigner::newEmitter(*app.rt, "emitter.json", app.docs.file("fx")), nullptr);
             return std::string();
         },
         "particleDesigner : not an emitter table : " + app.docs.file("fx/emitter.json") + " (" + kTooDeep + ")"},
        {"cue table", "text_data/qm_r_b04/cueTimes.json",
         [&hub](const std::string&) {
             // The book is opened first because the cue table is looked up in the folder of the
             // book in use, here qm_r_b04.
             testsupport::openBookFour(hub);
             EXPECT_FALSE(fablorin::cueTimes::get(hub, {}, 54));
             return std::string();
         },
         "cueTimes : " + app.docs.file("text_data/qm_r_b04/cueTimes.json") + " : " + kTooDeep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = app.docs.file(c.file);
        testsupport::writeFile(path, deep);
        // A new capture for each case, so a line logged by an earlier reader cannot satisfy this
        // one.
        engine::LogCapture log;
        const std::string error = c.read(path);
        // The expected piece is searched for, not compared whole, so a reader may put its own path
        // or prefix around the reason.
        if (error.empty()) EXPECT_TRUE(log.contains(c.line)) << c.line;
        else EXPECT_NE(error.find(c.line), std::string::npos) << error;
    }
}

}  // namespace
