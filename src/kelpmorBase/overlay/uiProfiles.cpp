// The overlays' profiles.
#include "kelpmorBase/content/bookDelete.h"
#include "kelpmorBase/overlay/uiProfile.h"
#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/shell/bookModel.h"

namespace fablorin::overlay {
namespace {

// Every book of the open book's shelf is installed.
bool shelfInstalled(const Hub& hub) {
    // The range is checked first because shelf is used as an index into shalve_map; a number
    // outside 1 to 10 counts as not installed.
    const int shelf = hub.reading.findBookNum_1;
    if (shelf < 1 || shelf > 10) return false;
    for (int slot = 1; slot <= 4; ++slot) {
        // Two lookups: shalve_map turns shelf and slot into a book number, and bookGaps turns that
        // number into the id whose marker file is looked for. One missing marker among the four
        // settles the answer.
        const std::string id = hub.book.bookGaps[hub.book.shalve_map[shelf][slot]];
        if (!fileExists(hub.rt.files(), markerOf(id), engine::Folder::Documents)) return false;
    }
    return true;
}

// The demo book's narration folder is among the app's resources.
bool demoBookCarried(const Hub& hub) {
    return fileExists(hub.rt.files(), "effect/" + hub.book.bookGaps[kDemoBook], engine::Folder::Resource);
}

}  // namespace

// The other profiles start as copies of this one, so a value changed here reaches them too unless
// they set it again. languages, textIcons and voiceIcons are matched by position: "ko" is third,
// so its icons lie at (743, 663) and (456, 663).
Profile liveProfile() {
    Profile p;
    p.name = "uiCont_trelk";
    p.languages = {"ch", "en", "ko", "vn"};
    p.textIcons = {{653, 663}, {653, 580}, {743, 663}, {743, 580}};
    p.voiceIcons = {{546, 663}, {546, 580}, {456, 663}, {456, 580}};
    p.pictures = Pictures::Content;
    p.exitX = 1131;
    p.listX = 1025;
    p.initX = 919;
    p.touchAreas = true;
    p.deleteButton = true;
    p.repeatX = 1207;
    p.repeatY[0] = 143;
    p.repeatY[1] = 208;
    p.repeatY[2] = 293;
    p.levelRepeat = LevelRepeat::Offered;
    p.levelRepeatReady = shelfInstalled;
    p.awayShown = true;
    p.barTouch = BarTouch::Fade;
    p.firstPageQuestion = "alert_firstPage";
    p.firstPageOk = FirstPageOk::GoHome;
    return p;
}

// Keeps the live languages, icon places, exit button and touch areas, and replaces only what is
// set below.
Profile demoProfile() {
    Profile p = liveProfile();
    p.name = "uiCont_trelk_demo";
    p.pictures = Pictures::Resources;
    // The list button and its area lie two screen heights below the bar; read-again takes its place.
    p.initX = 1025;
    p.listDrop = 2 * 800;
    p.deleteButton = false;
    p.tapeRing = true;
    p.pressAndSlide = true;
    p.repeatY[0] = 43;
    p.repeatY[1] = 108;
    p.repeatY[2] = 193;
    p.levelRepeat = LevelRepeat::Hidden;
    p.closeY = 768;
    p.levelRepeatReady = demoBookCarried;
    p.titleX = 289;
    p.titleWidth = 300;
    p.lineEndX = 273;
    p.awayShown = false;
    p.barTouch = BarTouch::Snap;
    p.levelOneCancel = true;
    p.controlLines = true;
    // The question and its OK action belong together: this key asks about leaving, and CloseApp
    // makes OK do that rather than go to the home page.
    p.firstPageQuestion = "alert_exit";
    p.firstPageOk = FirstPageOk::CloseApp;
    return p;
}

// Dropping a language means shortening all three lists together, since they share positions.
// repeatY[2] still holds the live 293, which has no use while the shelf choice is Absent.
Profile earlierProfile() {
    Profile p = liveProfile();
    p.name = "uiCont";
    p.languages = {"ch", "en", "ko"};
    p.textIcons = {{653, 663}, {653, 580}, {653, 497}};
    p.voiceIcons = {{546, 663}, {546, 580}, {546, 497}};
    p.exitX = 1237;
    p.listX = 1182;
    p.initX = 1126;
    p.touchAreas = false;
    p.tapeRing = true;
    p.pressAndSlide = true;
    p.repeatX = 1236;
    p.repeatY[0] = 43;
    p.repeatY[1] = 108;
    p.levelRepeat = LevelRepeat::Absent;
    p.levelRepeatReady = nullptr;
    p.closeY = 768;
    p.titleX = 289;
    p.titleWidth = 300;
    p.lineEndX = 273;
    p.barTouch = BarTouch::Drag;
    p.levelOneCancel = true;
    p.controlLines = true;
    return p;
}

}  // namespace fablorin::overlay
