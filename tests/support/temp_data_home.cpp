#include "tests/support/temp_data_home.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tessaly::test {

TempDataHome::TempDataHome() {
    if (const char* p = std::getenv("XDG_DATA_HOME")) {
        hadPrevious_ = true;
        previous_ = p;
    }
    ::setenv("XDG_DATA_HOME", dir_.path().toStdString().c_str(), 1);
}

TempDataHome::~TempDataHome() {
    if (hadPrevious_)
        ::setenv("XDG_DATA_HOME", previous_.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}

std::filesystem::path TempDataHome::root() const {
    return dir_.path().toStdString();
}

std::filesystem::path TempDataHome::dataFolder(const std::string& slug) const {
    return root() / "Velmora" / "Tessaly" / slug;
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::filesystem::path source_path(const std::string& relative) {
    return std::filesystem::path(TESSALY_SOURCE_DIR) / relative;
}

} // namespace tessaly::test
