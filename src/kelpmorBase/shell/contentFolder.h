// Where the app reads its content (page pictures, text data, narration clips,
// sounds, control images): the documents folder, into which the archives
// unpack, or the app's own resources in the demo build, which carries its one
// book and downloads nothing.
#pragma once
#include <string>

#include "platform/Files.h"

namespace fablorin {

struct Hub;

engine::Folder contentFolder(const Hub& hub);

// A content file's absolute path in the content folder.
std::string contentPath(const Hub& hub, const std::string& name);

}  // namespace fablorin
