#pragma once

#include <QTemporaryDir>
#include <filesystem>
#include <memory>
#include <string>

namespace tessaly::test {

// Points the per-user data folder (XDG_DATA_HOME) at a fresh temporary folder while it lives.
class TempDataHome {
public:
    TempDataHome();
    ~TempDataHome();
    std::filesystem::path root() const;
    // The data folder of a store slug ("tessaly").
    std::filesystem::path dataFolder(const std::string& slug = "tessaly") const;

private:
    QTemporaryDir dir_;
    std::string previous_;
    bool hadPrevious_ = false;
};

// Whole-file helpers for fixtures.
std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& bytes);
std::filesystem::path source_path(const std::string& relative);

} // namespace tessaly::test
