// Tells the files a process leaves behind (temps, folders) from those of a live
// one: their names hold the writer's mark, its pid and its start time, so a pid
// the system gave to another program since is not taken for the writer.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace engine::processIdentity {

// This process's mark, "<pid>.<start>" (start: clock ticks after boot, from
// /proc/<pid>/stat); the pid alone where the start cannot be read.
std::string own();

// The start time of a running process; none when there is none.
std::optional<unsigned long long> startOf(long pid);

// Whether text is a mark: "<pid>.<start>" or "<pid>", each a number (the pid 1 to 999999999).
bool isMark(std::string_view text);

// Whether the process a mark names still runs: the same pid started at the same
// time. A mark of the pid alone (names of earlier versions) counts while that pid
// is taken. None when text is no mark.
std::optional<bool> alive(std::string_view mark);

}  // namespace engine::processIdentity
