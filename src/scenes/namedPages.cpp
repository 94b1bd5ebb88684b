#include "scenes/namedPages.h"

#include <map>
#include <string>

#include "codes/code_4_try.h"
#include "codes/codes.h"
#include "codes/hostPages.h"
#include "kelpmorBase/shell/Hub.h"
#include "platform/Log.h"
#include "scenes/PageScene.h"

namespace fablorin {
namespace {

constexpr int kTryBook = 36, kTryPageInBook = 4;
// The drag-and-say page: book 28's eighth page, its one text frame at the top edge.
constexpr int kSayBook = 28, kSayPageInBook = 8;

// The prototype's page: the page picture and four text frames over its sky (the frames are
// hidden; their entries draw the page's own frame pictures).
std::string tryLayout(int N) {
    const std::string n = std::to_string(N);
    return std::string(pageLayouts::header) + "\n" +                      //
           n + ",1,pageIn,1280,800,640,400,255,\n" +                      //
           n + ",2,frame_1,398,44,265,47,128,p" + n + "_frame_1.png\n" +   // the heading
           n + ",3,frame_2,560,120,330,175,128,p" + n + "_frame_2.png\n" + //
           n + ",4,frame_3,560,120,950,175,128,p" + n + "_frame_1.png\n" + //
           n + ",5,frame_4,1040,56,560,300,128,p" + n + "_frame_2.png\n";
}

}  // namespace

void installNamedPages(Hub& hub) {
    const int N = hub.book.getGap(kTryBook - 1) + kTryPageInBook;
    std::map<int, PageLayout> layouts;
    pageLayouts::parse(codes::kTryPageScene, tryLayout(N), layouts);
    auto it = layouts.find(N);
    if (it == layouts.end()) {
        engine::logLine("namedPages", std::string("no layout for ") + codes::kTryPageScene);
        return;
    }
    PageScenes::installNamed(hub, codes::kTryPageScene, N, it->second, [] { return codes::code_4_try(); });

    const int S = hub.book.getGap(kSayBook - 1) + kSayPageInBook;
    PageScenes::installNamed(hub, hostPages::kDragAndSayScene, S, pageLayouts::forPage(S),
                             [&hub, S] { return codes::hostedPage(hub, S, hostPages::dragAndSay); });
}

}  // namespace fablorin
