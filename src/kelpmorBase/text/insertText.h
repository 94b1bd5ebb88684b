// The page text: a story or retell page's sentence lines, built from the
// page's text file into its frames and text groups, with their touch covers,
// markers, highlight restore and the scrolling of groups taller than their
// frames; and the page's start of reading.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "kelpmorBase/shell/handOver.h"
#include "kelpmorBase/text/insertTextIn.h"
#include "kelpmorBase/text/textData.h"

namespace fablorin {

struct Hub;

namespace insertText {

// "text_data/<book id>/insertText_<k>.json"
std::string textFile(const std::string& bookId, int k);

// The pack of language lan for the page, from its text file, laid out on the
// page's frames; null when the file is missing or refused (one line says why). A pack laid
// out before on the same frames, from the same file, in the same language and common font
// size, is handed again.
std::shared_ptr<const textData::TextPack> loadPack(Hub& hub, PageObjects& pageObjects, const std::string& bookId, int k,
                                                   const std::string& lan);

// The lines the page's text file gives in language lan, handed to the renderer to be drawn
// ahead (the file read and kept for the visit); frame(k): frame k's box, for a text source.
void textAhead(Hub& hub, const std::string& bookId, int k, const std::string& lan,
               const std::function<std::optional<insertTextIn::FrameBox>(int)>& frame);

// Builds every line of frames 1 .. frame_howMany into pageObjects' frames and
// text groups and registers the sentence objects "text_<n>_<lan>"; sets or
// clears hub.narration.commonSounds. N names the title picture of "haveImg" lines.
void prepare_pack(Hub& hub, PageVars& vars, PageObjects& pageObjects, const textData::TextPack& pack,
                  const std::string& lan);

// Numbers the sentence objects from 1 into vars.all_texts (stops at the first gap).
void numberSentences(PageVars& vars, PageObjects& pageObjects, const std::string& lan);

// Lays a touch cover over every line of every sentence, draws the markers and
// installs funcs.hold_texts.
void markTexts(Hub& hub, PageFuncs& funcs, PageVars& vars, PageObjects& pageObjects, int N);

// The whole text build of a page with sentences: pack, lines, numbering, covers.
void build(Hub& hub, PageState& state, PageObjects& pageObjects, int N, const std::string& bookId, int k,
           const std::string& lan);

// The page's private step: fits each text group to its frame (clip, scroll
// track and ball, hint) and in modes "to" and "auto" starts reading 500 ms later.
void pageCont(Hub& hub, PageVars& vars, PageFuncs& funcs, PageObjects& pageObjects, int N, engine::Group& sceneGroup);

// Puts pageCont on the hub.
void install(Hub& hub);

}  // namespace insertText
}  // namespace fablorin
