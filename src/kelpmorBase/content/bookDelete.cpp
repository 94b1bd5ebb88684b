/*
 * Runs a deletion as a chain of popups and timers on the hub. delete_ask stores the action for OK;
 * that action shows the deleting message and schedules fileDelete, which collects names, removes
 * them and schedules the closing message. The steps share delete_status and two timer handles, and
 * each handle is cancelled before it is set again, so a repeated step replaces the waiting one.
 */
#include "kelpmorBase/content/bookDelete.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/shell/bookModel.h"
#include "kelpmorBase/page/retellRows.h"
#include "kelpmorBase/page/retellTheStory.h"
#include "platform/Log.h"

namespace fablorin {

namespace {

// The pause before the pass, and again before its result, gives the deleting message time on
// screen.
constexpr double kStepMs = 500;

void say(const std::string& message) { engine::logLine("fileDelete", message); }

void hidePopup(Hub& hub) {
    if (hub.services.pop) hub.services.pop->pop_hide();
}

enum class PopupForm { Show, Say, SayOk };

// Every popup of deletion is built here, through the popup service: the style,
// OK's action (none: OK closes), Cancel closing (unless setCancel is false), the form.
void showPopup(Hub& hub, const char* style, PopupForm form, std::function<void()> ok = nullptr,
               bool setCancel = true) {
    // Without a popup service nothing on the hub is changed. Otherwise style and actions are
    // stored before the form is opened.
    if (!hub.services.pop) return;
    hub.overlay.pop_style = style;
    hub.ops.pop_act = ok ? std::move(ok) : std::function<void()>([&hub] { hidePopup(hub); });
    // With setCancel false the cancel action stored earlier stays in place.
    if (setCancel) hub.ops.pop_cancel_act = [&hub] { hidePopup(hub); };
    switch (form) {
        case PopupForm::Show: hub.services.pop->pop_show(); break;
        case PopupForm::Say: hub.services.pop->pop_say(); break;
        case PopupForm::SayOk: hub.services.pop->pop_say_ok(); break;
    }
}

// The page number of a picture file name "p<N>_<name>.png", or 0.
int pictureOfPage(const std::string& file) {
    // The shortest name that passes has 8 characters, as in "p1_a.png".
    if (file.size() < 8 || file[0] != 'p' || file.substr(file.size() - 4) != ".png") return 0;
    std::size_t i = 1;
    while (i < file.size() && std::isdigit(static_cast<unsigned char>(file[i]))) ++i;
    // At least one and at most five digits must stand before the "_", so stoi cannot overflow. For
    // "p12_pagein.png" i stops at 3 and the result is 12; "p_a.png" and "p123456_a.png" give 0.
    if (i == 1 || i > 6 || i >= file.size() || file[i] != '_') return 0;
    return std::stoi(file.substr(1, i - 1));
}

// Every file and link under the folder, as names relative to the documents folder (by
// the names' own text: a link is named where it stands, not where it points), sorted. A
// link is removed itself; a linked folder inside is not walked into.
std::vector<std::string> filesUnder(const engine::Files& files, const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<std::string> out;
    const fs::path root = files.dir(engine::Folder::Documents);
    std::error_code ec;
    // The error code keeps the walk from throwing: a missing folder gives an empty list, and an
    // error on the way ends the walk with the names found so far.
    for (fs::recursive_directory_iterator it(root / folder, ec), end; !ec && it != end; it.increment(ec)) {
        // The status of the entry itself is asked for, not that of a link's target, so a link
        // whose target is gone is listed too.
        const fs::file_status st = it->symlink_status(ec);
        if (fs::is_regular_file(st) || fs::is_symlink(st))
            out.push_back(it->path().lexically_relative(root).generic_string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

std::map<std::string, std::vector<std::string>> bookImageList(const Hub& hub) {
    std::map<std::string, std::vector<std::string>> list;
    // Page 1 belongs to no book. With 10 pages in the first book, last goes from 1 to 11, so the
    // book has pages 2 to 11.
    int last = 1;
    for (int b = 1; b <= hub.book.bookGaps.size(); ++b) {
        const int first = last + 1;
        last += hub.book.pageGaps[b];
        const int rows = static_cast<int>(retellRows(b).size());
        std::vector<std::string>& names = list[hub.book.bookGaps[b]];
        for (int N = first; N <= last; ++N) {
            const std::string p = "p" + std::to_string(N) + "_";
            // The retell page is the last but one of a book. Three rows there give items_01_01 to
            // items_01_03 but only items_02_01 and items_02_02, one fewer.
            if (N == last - 1) {
                for (int f = 1; f <= 3; ++f) names.push_back(p + "frame_" + std::to_string(f));
                for (int i = 1; i <= rows; ++i) names.push_back(p + "items_01_" + twoDigits(i));
                for (int i = 1; i < rows; ++i) names.push_back(p + "items_02_" + twoDigits(i));
            }
            names.push_back(p + "pagein");
        }
    }
    return list;
}

bool fileExists(const engine::Files& files, const std::string& name, engine::Folder folder) {
    if (name.empty()) {
        engine::logLine("fileExists", "fileName is missing");
        return false;
    }
    const std::string path = files.path(name, folder);
    if (path.empty() || !engine::Files::existsAt(path)) return false;
    // Existing is not enough: a file that cannot be opened counts as absent.
    std::ifstream in(path, std::ios::binary);
    return in.is_open();
}

void delete_ask(Hub& hub) {
    // Asking again calls off a confirmed pass that has not started yet.
    hub.rt.timers().cancel(hub.content.delete_askID);
    if (!hub.services.pop) {
        engine::logLine("delete_ask", "no popup service");
        return;
    }
    showPopup(hub, "delete_ask", PopupForm::Show, [&hub] {
        // The book is the one open when the reader confirms.
        std::string bookId = hub.reading.bookGap;
        // The open book is kept as its id with a trailing "/", while fileDelete wants the bare id.
        if (!bookId.empty() && bookId.back() == '/') bookId.pop_back();
        delete_ing(hub);
        hub.rt.timers().cancel(hub.content.delete_askID);
        // The id is captured by value, so opening another book during the wait does not change
        // which one is deleted.
        hub.content.delete_askID = hub.rt.timers().after(kStepMs, [&hub, bookId] { fileDelete(hub, bookId); });
    });
}

void delete_ing(Hub& hub) {
    hub.content.delete_status = ContentState::DeleteStatus::Ing;
    showPopup(hub, "delete_ing", PopupForm::Say);
}

void delete_done(Hub& hub) {
    hub.content.delete_status = ContentState::DeleteStatus::Done;
    if (hub.ops.check_source) {
        // The call runs on a copy, so the refresh may replace check_source without destroying the
        // function that is running.
        auto refresh = hub.ops.check_source;
        refresh();
    }
    showPopup(hub, "delete_done", PopupForm::SayOk, nullptr, false);
}

void delete_fail(Hub& hub) {
    // Done means that the deletion is over, not that it succeeded.
    hub.content.delete_status = ContentState::DeleteStatus::Done;
    showPopup(hub, "delete_fail", PopupForm::SayOk);
}

void delete_not(Hub& hub) {
    hub.content.delete_status = ContentState::DeleteStatus::Done;
    showPopup(hub, "delete_not", PopupForm::SayOk);
}

void fileDelete(Hub& hub, const std::string& bookId) {
    const engine::Files& files = hub.rt.files();
    const int b = bookOfId(hub, bookId);
    std::vector<std::string> list;
    std::set<std::string> listed;
    // Names may come from several sources below. The set drops repeats while the list keeps the
    // first position, so a marker added first stays in front when the folder walk finds it again.
    auto add = [&](const std::string& name) {
        if (listed.insert(name).second) list.push_back(name);
    };
    if (b == 0) {
        say("unknown book " + bookId);
    } else {
        const std::string folder = "effect/" + bookId;
        const std::string marker = markerOf(bookId);
        if (fileExists(files, marker, engine::Folder::Documents)) add(marker);
        for (const auto& name : filesUnder(files, folder)) add(name);
        const auto images = bookImageList(hub);
        auto it = images.find(bookId);
        // These are the expected pictures, listed whether or not they are on disk; absent ones are
        // reported and skipped later.
        if (it != images.end())
            for (const auto& name : it->second) add("images/" + name + ".png");
        // With gaps of 11 and 21 before and after the book, pages 12 to 21 are its own. This
        // second search finds pictures of those pages under names the expected list does not have.
        const int first = hub.book.getGap(b - 1) + 1, last = hub.book.getGap(b);
        if (auto names = files.list("images", engine::Folder::Documents)) {
            for (const auto& file : names.value()) {
                const int page = pictureOfPage(file);
                if (page >= first && page <= last) add("images/" + file);
            }
        }
    }

    // The marker comes first and counts the book as installed: when it cannot go, nothing else
    // goes either, so the book stays whole, counted and readable.
    bool whole = false;
    if (!list.empty() && list.front() == markerOf(bookId)) {
        engine::Status s = files.remove(list.front(), engine::Folder::Documents);
        if (s) {
            say("removed " + list.front());
            list.erase(list.begin());
        } else {
            say(s.error() + "; the book stays whole, nothing of it is removed");
            whole = true;
            list.clear();
        }
    }

    for (const auto& name : list) {
        // A link with a missing target fails the file test, yet the link itself still has to go,
        // so links skip that test.
        const bool link = engine::Files::isLinkAt(files.path(name, engine::Folder::Documents));
        if (!link && !fileExists(files, name, engine::Folder::Documents)) {
            say("cannot remove " + name + " : no such file");
            continue;
        }
        // A file that cannot be removed is reported and the pass goes on with the next.
        engine::Status s = files.remove(name, engine::Folder::Documents);
        if (s) say("removed " + name);
        else say(s.error());
    }
    if (b != 0 && !whole) {
        // The loop removed files and links; this takes the folders they stood in. It is skipped
        // when the marker could not go, or it would remove the book that was to stay whole.
        engine::Status s = files.removeTree("effect/" + bookId, engine::Folder::Documents);
        if (!s) say(s.error());
    }

    engine::Timers& timers = hub.rt.timers();
    timers.cancel(hub.content.delete_doneID);
    hub.content.delete_doneID = timers.after(kStepMs, [&hub, whole] { whole ? delete_fail(hub) : delete_done(hub); });
}

}  // namespace fablorin
