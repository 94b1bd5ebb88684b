// `useJson`: the settings store, the only code that touches the settings file
// "jsonDataFile.json" in the documents folder.
//
// Writes go through the hub's mirror `jsonData`; after every write the mirror
// holds every key of the file. A write replaces the file atomically and only
// when its content changes; reading never writes. The disk is read again only
// when the file's stamp there (inode, size, times) changed since it was last
// read, and decoded only when its text differs from what was last read or
// written here. Each known key is checked
// for its form wherever the file is decoded: a bad value takes its default
// (a line is printed). A file that does not decode is kept aside as
// "jsonDataFile.json.bad" and the store starts again from an empty object.
// A write that fails for want of room is owed: the store reads as if it had
// landed, the reader is told ("space_alert") and it is written again once
// the disk has room.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace fablorin {
struct Hub;
}

namespace fablorin::useJson {

using Json = nlohmann::ordered_json;

inline constexpr const char* settingsFile = "jsonDataFile.json";
inline constexpr const char* markerFile = "startJsonCheck.txt";

// Merges the file into the mirror (the file's values win, keys only the
// mirror holds stay), sets key (a null value removes it) and writes the
// mirror as the whole file. Returns the JSON text of the mirror.
std::string put(Hub& hub, const std::string& key, const Json& value);
// Sets key in the mirror and writes the mirror as the whole file, without reading it.
std::string putFirst(Hub& hub, const std::string& key, const Json& value);
// First-run check: without the marker, writes a settings file holding only
// "page_1" (unless a decodable settings file is there, which is kept) and the marker.
void plan(Hub& hub);
// Removes the temp files that writes killed mid-way left beside the settings
// file and the first-run marker (start-up, before anything is written).
void removeStaleTemps(Hub& hub);
// The decoded file, a new object each time (empty when missing or undecodable).
Json read(Hub& hub);
// Replaces the file's content with an empty object.
void away(Hub& hub);

// How every reader reads: writes key = value first, then reads.
Json readAfter(Hub& hub, const std::string& key, const std::string& value);

// The settings start-up writes when missing, in the order it writes them.
std::vector<std::pair<std::string, Json>> defaults(const Hub& hub);
// Start-up: puts every default that reading (the settings as read once)
// lacks, in order; each costs one write.
void writeDefaults(Hub& hub, const Json& reading);

// Whether value has the form of key's setting (unknown keys: any form).
bool hasForm(const std::string& key, const Json& value);

}  // namespace fablorin::useJson
