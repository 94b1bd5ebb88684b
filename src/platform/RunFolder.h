// The temporary folder of a run: "<app>-<mark>-XXXXXX" under the temporary root, made by
// mkdtemp (0700), with a file ".run" inside that holds "<app> <mark>". A later start removes
// the folders of runs now gone (killed with their downloads in them), and only folders of
// this user that are so named and so marked, or so named and empty (a run killed as it made
// one, before its mark): a folder that just looks alike ("<app>-20261230-backup" holding a
// user's files) is never touched.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace engine::runFolder {

inline constexpr const char* kMarkFile = ".run";

// The mark (ProcessIdentity.h) a run folder's name holds, or none when the name is not one.
std::optional<std::string> markOfName(const std::string& name, const std::string& appName);

// Makes this process's run folder under root; empty when it cannot be made.
std::string make(const std::string& root, const std::string& appName);

// Removes the run folders under root that processes now gone made; returns their paths, each
// with the reason where it could not be removed, for a line.
struct Removal {
    std::string path, error;  // error empty: removed
};
std::vector<Removal> removeLeft(const std::string& root, const std::string& appName);

}  // namespace engine::runFolder
