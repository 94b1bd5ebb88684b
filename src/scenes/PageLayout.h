// Page layouts: the ordered picture objects every page is built from, read
// from the layout data compiled into the binary (src/scenes/layouts).
#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace fablorin {

// One picture object of a page's layout.
struct LayoutEntry {
    std::string name;  // the object's name, case kept ("pageIn", "Layer_4")
    std::string file;  // under the hub's imgDir: "p<N>_<name in lower case>.png", or another entry's picture
    float width = 0, height = 0;
    float x = 0, y = 0;  // centre in the 1280 x 800 space, before the layout's shift
    float alpha = 1;     // rest alpha, 0 to 1
};

struct PageLayout {
    std::vector<LayoutEntry> entries;  // in creation order; the first is pageIn
    float shift = 0;                   // added to every entry's y when the page is built
};

namespace pageLayouts {

inline constexpr const char* header = "page,order,name,w,h,x,y,alpha255,file";
inline constexpr int lastPage = 855;

// "p<N>_<name in lower case>.png".
std::string defaultFile(int page, const std::string& name);

// Reads one layout file into the map (page to layout). A bad line or row
// prints "PageLayout : <source> line <n>: <why>" and is skipped.
void parse(std::string_view source, std::string_view text, std::map<int, PageLayout>& into);

// Every layout of the compiled-in data, read once.
const std::map<int, PageLayout>& all();

// The layout of page N; a page the data gives no rows gets its page picture
// alone (pageIn, 1280 x 800 at the centre).
PageLayout forPage(int page);

}  // namespace pageLayouts
}  // namespace fablorin
