// The retell rows of every book's retell page (its second-to-last page).
#pragma once
#include <vector>

namespace fablorin {

// One retell row: the clips of sentences startPoint to endPoint of page k of the book.
struct RetellRow {
    int k = 0;
    int startPoint = 1, endPoint = 1;
};

// The rows of book 1 to 40, 6 to 12 each; empty for any other number. Not
// sorted: a row may read an earlier page than the row before it.
const std::vector<RetellRow>& retellRows(int book);

}  // namespace fablorin
