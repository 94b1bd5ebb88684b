#include "codes/codes.h"

#include <map>
#include <memory>
#include <utility>

#include "codes/hostBox.h"
#include "codes/hostPages.h"
#include "codes/pageSkeleton.h"
#include "kelpmorBase/covers/coverText.h"
#include "kelpmorBase/covers/coverTexts.h"
#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/shell/bookModel.h"
#include "kelpmorBase/page/retellTheStory.h"
#include "kelpmorBase/text/insertText.h"

namespace fablorin::codes {
namespace {

// The retell page: the page frame, then the book's retell sequence.
class RetellPageScript final : public BookPageScript {
public:
    using BookPageScript::BookPageScript;

protected:
    void afterFrame(Hub& hub, PageState& state, PageObjects& pageObjects, int N, engine::Group&) override {
        commonFuncs::retellTheStory_move(hub, state.vars, state.funcs, pageObjects, N, retellRows(config().book));
    }
};

// A page with sentences under the "--narration box" choice: the role's own
// steps (the retell's pictures), then the earlier narration box, which reads
// the page in place of the sentence player wherever the book has cue times.
class BoxPageScript final : public BookPageScript {
public:
    using BookPageScript::BookPageScript;

protected:
    void afterFrame(Hub& hub, PageState& state, PageObjects& pageObjects, int N, engine::Group& group) override {
        if (config().role == PageRole::Retell)
            commonFuncs::retellTheStory_move(hub, state.vars, state.funcs, pageObjects, N, retellRows(config().book));
        hostBox::narrationBox(hub, state, pageObjects, N, group);
    }
};

// A story page that hosts an activity: the page frame, then the activity.
class HostPageScript final : public BookPageScript {
public:
    HostPageScript(PageConfig config, hostPages::Host host) : BookPageScript(config), host_(host) {}

protected:
    void afterFrame(Hub& hub, PageState& state, PageObjects& pageObjects, int N, engine::Group&) override {
        host_(hub, state, pageObjects, N);
    }

private:
    hostPages::Host host_;
};

// The front and back covers of books 1 to 36: the picture, then the
// cover-text panel with the book's front or end texts in the cover language.
class CoverPageScript final : public BookPageScript {
public:
    using BookPageScript::BookPageScript;

protected:
    void special(Hub& hub, PageState& state, PageObjects&, int, engine::Group&) override {
        if (!state.vars.g_items) return;
        const bool front = config().role == PageRole::FrontCover;
        const auto texts = coverTexts::listFor(hub, hub.book.bookGaps[config().book], front, coverText::coverState(hub).cover_lan);
        coverText::move(hub, state.funcs, *state.vars.g_items, texts, state.vars.textLanguage);
    }
};

}  // namespace

std::unique_ptr<PageScript> bookPage(const Hub& hub, const std::string& bookId, int k) {
    const int b = bookOfId(hub, bookId);
    if (b == 0) return nullptr;
    const int pages = hub.book.pageGaps[b];
    if (k < 1 || k > pages) return nullptr;
    const int N = hub.book.getGap(b - 1) + k;
    const PageConfig config = pageConfig(b, k, pages, N);
    const bool hosted = hostPages::hostOf(N) != nullptr;
    if (hostBox::chosen(hub) && config.hasSentences() && !hosted) return std::make_unique<BoxPageScript>(config);
    if (config.role == PageRole::Retell) return std::make_unique<RetellPageScript>(config);
    if (config.coverText) return std::make_unique<CoverPageScript>(config);
    if (auto host = hostPages::hostOf(N)) return std::make_unique<HostPageScript>(config, host);
    return std::make_unique<BookPageScript>(config);
}

std::unique_ptr<PageScript> hostedPage(const Hub& hub, int N, hostPages::Host host) {
    const int b = bookOfPage(hub, N);
    if (b == 0) return nullptr;
    const int pages = hub.book.pageGaps[b];
    PageConfig config = pageConfig(b, N - hub.book.getGap(b - 1), pages, N);
    config.hookBlock = true;
    return std::make_unique<HostPageScript>(config, host);
}

void prefetch(Hub& hub, int N) {
    hostPages::prefetch(hub, N);
    const int b = bookOfPage(hub, N);
    if (b == 0) return;
    const int pages = hub.book.pageGaps[b], k = N - hub.book.getGap(b - 1);
    if (k >= 1 && k <= pages && pageConfig(b, k, pages, N).coverText)
        coverText::prefetchFonts(hub, hub.jsonData);  // only its text language counts
}

void textAhead(Hub& hub, int N, const std::function<std::optional<insertTextIn::FrameBox>(int)>& frame) {
    const int b = bookOfPage(hub, N);
    if (b == 0) return;
    const int pages = hub.book.pageGaps[b], k = N - hub.book.getGap(b - 1);
    if (k < 1 || k > pages) return;
    const PageConfig config = pageConfig(b, k, pages, N);
    if (config.coverText)  // only its text language counts, as for the fonts
        coverText::layoutAhead(hub, hub.book.bookGaps[b], config.role == PageRole::FrontCover, hub.jsonData);
    if (!config.hasSentences()) return;
    // The text language as the visit reads it from the settings.
    auto set = hub.jsonData.find("text");
    const std::string lan = set != hub.jsonData.end() && set->is_string() ? set->get<std::string>() : hub.texts.deviceLan;
    insertText::textAhead(hub, hub.book.bookGaps[b], k, lan, frame);
}

}  // namespace fablorin::codes
