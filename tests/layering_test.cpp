// The include layering of src/ (docs/layout.md): a folder includes only
// folders before it in the list, and no folders include each other in a
// circle. The checker reads every "#include" of a tree's headers and sources.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

// The folders in order, lowest first; folders on one step may include each
// other one way only.
const std::vector<std::vector<std::string>>& layers() {
    static const std::vector<std::vector<std::string>> list{
        {"platform"},
        {"config"},
        {"kelpmorBase/services"},
        {"kelpmorBase/shell"},
        {"kelpmorBase/animation", "kelpmorBase/text", "kelpmorBase/page"},
        {"kelpmorBase/narration", "kelpmorBase/overlay", "kelpmorBase/recording", "kelpmorBase/covers",
         "kelpmorBase/content", "kelpmorBase/activities", "kelpmorBase/variants"},
        {"combine", "codes", "befores"},
        {"scenes", "showcase", "board", "tapesScene"},
        {"appScenes", "appSteps", "main"},
    };
    return list;
}

std::optional<int> stepOf(const std::string& folder) {
    for (std::size_t i = 0; i < layers().size(); ++i)
        for (const auto& f : layers()[i])
            if (f == folder) return static_cast<int>(i);
    return std::nullopt;
}

// The folder a file of src/ belongs to: "kelpmorBase/<sub>", the first
// folder below src/, or for a file right in src/ its name without ending.
std::string folderOf(const fs::path& relative) {
    auto it = relative.begin();
    const std::string first = it->string();
    if (std::next(it) == relative.end()) return relative.stem().string();
    if (first == "kelpmorBase") return first + "/" + std::next(it)->string();
    return first;
}

struct Tree {
    // Folder to folder, with one include line that makes the edge.
    std::map<std::pair<std::string, std::string>, std::string> edges;
    std::set<std::string> folders;
};

Tree readTree(const fs::path& src) {
    Tree tree;
    const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const fs::path& file = entry.path();
        if (!entry.is_regular_file() || (file.extension() != ".h" && file.extension() != ".cpp")) continue;
        const fs::path rel = fs::relative(file, src);
        const std::string from = folderOf(rel);
        tree.folders.insert(from);
        std::ifstream in(file);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            std::smatch m;
            if (!std::regex_search(line, m, include)) continue;
            fs::path target = src / m[1].str();
            if (!fs::exists(target)) target = file.parent_path() / m[1].str();
            if (!fs::exists(target)) continue;  // not ours
            const std::string to = folderOf(fs::relative(fs::weakly_canonical(target), fs::weakly_canonical(src)));
            if (to == from) continue;
            tree.edges.emplace(std::make_pair(from, to), rel.string() + ":" + std::to_string(number) + " " + m[1].str());
        }
    }
    return tree;
}

// One line per fault: an include that runs up the list, a folder outside
// the list, or a circle of folders.
std::vector<std::string> faults(const fs::path& src) {
    const Tree tree = readTree(src);
    std::vector<std::string> out;
    for (const auto& folder : tree.folders)
        if (!stepOf(folder)) out.push_back(folder + " is not in the layering");
    std::map<std::string, std::vector<std::string>> next;
    for (const auto& [edge, where] : tree.edges) {
        const auto& [from, to] = edge;
        next[from].push_back(to);
        const auto a = stepOf(from), b = stepOf(to);
        if (a && b && *b > *a) out.push_back(where + " : " + from + " may not include " + to);
    }
    // Circles: a depth-first walk that meets a folder still on its path.
    std::map<std::string, int> state;  // 1 on the path, 2 done
    std::vector<std::string> path;
    std::function<void(const std::string&)> walk = [&](const std::string& f) {
        state[f] = 1;
        path.push_back(f);
        for (const auto& n : next[f]) {
            if (state[n] == 1) {
                std::string circle;
                for (auto it = std::find(path.begin(), path.end(), n); it != path.end(); ++it) circle += *it + " -> ";
                out.push_back("circle : " + circle + n + " (" + tree.edges.at({f, n}) + ")");
            } else if (state[n] == 0) {
                walk(n);
            }
        }
        path.pop_back();
        state[f] = 2;
    };
    for (const auto& folder : tree.folders)
        if (state[folder] == 0) walk(folder);
    return out;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

TEST(Layering, NoIncludeOfTheSourcesRunsUpTheListOrAroundACircle) {
    const fs::path src = FABLORIN_SOURCE_TREE;
    ASSERT_TRUE(fs::exists(src / "main.cpp")) << src;
    const auto found = faults(src);
    EXPECT_TRUE(found.empty()) << joined(found);
}

// A small tree of files, each with the includes given.
class LayeringChecker : public ::testing::Test {
protected:
    void file(const std::string& path, const std::vector<std::string>& includes) {
        fs::create_directories((root / path).parent_path());
        std::ofstream out(root / path);
        for (const auto& i : includes) out << "#include \"" << i << "\"\n";
        out << "#include <vector>\n";
    }
    // A folder of its own: another run of this test may be building its tree at the same time.
    testsupport::TempDir dir;
    fs::path root = dir.path();
};

TEST_F(LayeringChecker, EachKindOfFaultIsFoundAndDownwardIncludesPass) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::vector<std::string>>> files;
        std::vector<std::string> expected;  // a piece of each fault line, in order; none: no fault
    };
    const std::vector<Case> cases{
        {"downward includes",
         {{"platform/Display.h", {}},
          {"config.h", {"platform/Display.h"}},
          {"kelpmorBase/shell/Hub.h", {"config.h", "platform/Display.h"}},
          {"kelpmorBase/activities/hanoi.cpp", {"kelpmorBase/shell/Hub.h", "../page/pageFrame.h"}},
          {"kelpmorBase/page/pageFrame.h", {"kelpmorBase/shell/Hub.h"}},
          {"main.cpp", {"kelpmorBase/activities/hanoi.h"}}},
         {}},
        {"the base includes an activity",
         {{"kelpmorBase/shell/Hub.h", {"kelpmorBase/activities/hanoi.h"}}, {"kelpmorBase/activities/hanoi.h", {}}},
         {"kelpmorBase/shell/Hub.h:1 kelpmorBase/activities/hanoi.h : kelpmorBase/shell may not include "
          "kelpmorBase/activities"}},
        {"the engine includes the configuration",
         {{"platform/Audio.h", {"config.h"}}, {"config.h", {}}},
         {"platform may not include config"}},
        {"a relative include up the list",
         {{"kelpmorBase/services/Services.h", {"../shell/handOver.h"}}, {"kelpmorBase/shell/handOver.h", {}}},
         {"kelpmorBase/services may not include kelpmorBase/shell"}},
        {"two folders of one step include each other",
         {{"kelpmorBase/text/insertText.cpp", {"kelpmorBase/page/pageFrame.h"}},
          {"kelpmorBase/page/sentenceItems.cpp", {"kelpmorBase/text/textLines.h"}},
          {"kelpmorBase/page/pageFrame.h", {}},
          {"kelpmorBase/text/textLines.h", {}}},
         {"circle : kelpmorBase/page -> kelpmorBase/text -> kelpmorBase/page"}},
        {"three folders in a circle",
         {{"kelpmorBase/overlay/a.h", {"kelpmorBase/recording/b.h"}},
          {"kelpmorBase/recording/b.h", {"kelpmorBase/narration/c.h"}},
          {"kelpmorBase/narration/c.h", {"kelpmorBase/overlay/a.h"}}},
         {"circle : kelpmorBase/narration -> kelpmorBase/overlay -> kelpmorBase/recording -> kelpmorBase/narration"}},
        {"a folder outside the list",
         {{"extras/tool.cpp", {"platform/Display.h"}}, {"platform/Display.h", {}}},
         {"extras is not in the layering"}},
    };
    for (const auto& c : cases) {
        fs::remove_all(root);
        for (const auto& [path, includes] : c.files) file(path, includes);
        const auto found = faults(root);
        ASSERT_EQ(found.size(), c.expected.size()) << c.what << "\n" << joined(found);
        for (std::size_t i = 0; i < found.size(); ++i)
            EXPECT_NE(found[i].find(c.expected[i]), std::string::npos) << c.what << "\n" << found[i];
    }
}

}  // namespace
