// The text-source builder: lays a page's text source out on the page's
// frames as the text pack of one language.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "kelpmorBase/text/textData.h"

namespace fablorin::insertTextIn {

// A text frame's centre and size on the 1280 x 800 screen.
struct FrameBox {
    float x = 0, y = 0, width = 0, height = 0;
    bool operator==(const FrameBox&) const = default;
};

// The pack of language lan; its sentences are named in textLan, the language
// the page shows. frames[k - 1] is frame k's box (absent: the page lacks it,
// and the frame's lines are placed from zero). commonFontSize: the reference
// size of vertical centring.
textData::TextPack buildPack(const textData::TextSource& source, const std::string& lan, const std::string& textLan,
                             const std::vector<std::optional<FrameBox>>& frames, float commonFontSize);

}  // namespace fablorin::insertTextIn
