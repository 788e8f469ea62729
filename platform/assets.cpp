/*
 * Reads packaged files whole, as bytes, from one process-wide folder that starts as a relative
 * path and can be replaced.
 */
#include "platform/assets.h"

#include <fstream>
#include <sstream>

namespace tessaly {

namespace {
std::filesystem::path& folder() {
    static std::filesystem::path f = "assets";
    return f;
}
} // namespace

std::filesystem::path assets_folder() {
    return folder();
}

void set_assets_folder(std::filesystem::path f) {
    folder() = std::move(f);
}

std::optional<std::string> read_asset(const std::string& relativePath) {
    std::ifstream in(folder() / std::filesystem::path(relativePath), std::ios::binary);
    if (!in) return std::nullopt;
    // An empty file yields an empty text, not nullopt: only the input stream's state is tested.
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(buffer).str();
}

} // namespace tessaly
