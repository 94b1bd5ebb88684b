// What every fuzz target shares: quiet logging, a scratch folder of its own
// and one headless runtime for readers that need the app's services.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {
class Runtime;
}

namespace fuzzsupport {

// The input as text.
inline std::string_view text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// A folder of this process, in memory when it can be (made on first use, removed at exit).
const std::string& scratch();
// Writes data to scratch()/name and returns its path.
std::string writeScratch(const std::string& name, std::string_view data);
// Removes everything under path, keeping path itself.
void emptyFolder(const std::string& path);

// A headless runtime whose documents and temporary folders are under scratch().
engine::Runtime& runtime();

}  // namespace fuzzsupport
