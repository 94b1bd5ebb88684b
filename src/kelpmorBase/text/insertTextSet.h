// The line-style sets (rooms) by name, read from the resource file
// "text/insertTextSet.json" into hub.insertTextSet once at start-up.
#pragma once
#include <map>
#include <memory>
#include <string>

#include "kelpmorBase/services/Services.h"
#include "kelpmorBase/shell/textRoom.h"

namespace fablorin::insertTextSet {

constexpr const char* kFile = "text/insertTextSet.json";

// The sets of the file at path; a broken file or set is printed and gives none.
std::map<std::string, TextRoom> load(const std::string& path);

// The start-up module: its prepare replaces hub.insertTextSet.
std::shared_ptr<services::HubModule> module();

}  // namespace fablorin::insertTextSet
