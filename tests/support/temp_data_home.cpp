/*
 * Turns a temporary directory into the paths that tests use, and reads and writes whole fixture
 * files as raw bytes.
 */
#include "tests/support/temp_data_home.h"

#include "records/text_utils.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tessaly::test {

std::filesystem::path TempDataHome::root() const {
    return path_from_utf8(dir_.path().toStdString());
}

std::filesystem::path TempDataHome::dataFolder(const std::string& slug) const {
    return root() / path_from_utf8(slug);
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    // A file that could not be opened adds nothing here, so it reads as an empty string.
    s << in.rdbuf();
    return s.str();
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
    // Without its parent folders the stream below would fail to open.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::filesystem::path source_path(const std::string& relative) {
    return std::filesystem::path(TESSALY_SOURCE_DIR) / relative;
}

} // namespace tessaly::test
