// Removing an installed book's content from the documents folder, asked from
// the home page's delete mode, and the file test the whole app uses.
//
// The book is the open book at the reader's OK. The pass removes its marker
// clip "effect/<id>/p3_en_1.mp3" first (so the book counts as not installed
// from then on; when it cannot be removed nothing else is, and the book stays
// whole and installed), then everything under "effect/<id>/", then every page
// picture "images/p<N>_*.png" of the book's pages; recordings stay.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/Files.h"

namespace fablorin {

struct Hub;

// Whether the file opens for reading. Without a name: a printed line and false.
bool fileExists(const engine::Files& files, const std::string& name,
                engine::Folder folder = engine::Folder::Resource);

// Book id to its page pictures' names ("p" + page + "_" + name, without
// folder and ending), page by page, each page's names in name order: every
// page's "pagein", preceded on the retell page by its three text frames and
// its retell pictures and arrows.
std::map<std::string, std::vector<std::string>> bookImageList(const Hub& hub);

// The question for the open book (OK and Cancel); OK starts the pass 500 ms later.
void delete_ask(Hub& hub);
// The book has nothing to delete (one OK).
void delete_not(Hub& hub);
// The deleting message (no button).
void delete_ing(Hub& hub);
// Refreshes the home page and shows the done message (one OK).
void delete_done(Hub& hub);
// The book's marker could not be removed, so nothing was (one OK).
void delete_fail(Hub& hub);
// The removal pass for the book with this id; the done message (or the failure's)
// follows 500 ms later.
void fileDelete(Hub& hub, const std::string& bookId);

}  // namespace fablorin
