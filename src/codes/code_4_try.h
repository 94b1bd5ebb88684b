// The word-by-word prototype page ("codes.qm_r_b36.code_4_try"): a story page
// of book 36 whose four frames show the pager's passages word by word, with a
// board of the whole text, its Korean translation panel and three test
// buttons ("size", "board", "lan"). No page loads it by number; the scene of
// that name runs it on a layout of its own.
#pragma once
#include <memory>

#include "codes/PageScript.h"

namespace fablorin::codes {

inline constexpr const char* kTryPageScene = "codes.qm_r_b36.code_4_try";
// The passages, per language: a list of texts (sentences split by "||", words by " ").
inline constexpr const char* kTryPassages = "text/pager_passages.json";
// Prefix of the sentence clips among the resources.
inline constexpr const char* kTryClips = "effects/p26_";

std::unique_ptr<PageScript> code_4_try();

}  // namespace fablorin::codes
