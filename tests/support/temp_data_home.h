#pragma once

#include <QTemporaryDir>
#include <filesystem>
#include <memory>
#include <string>

namespace tessaly::test {

// A fresh temporary folder that tests give to the file store as the base of its data folder.
class TempDataHome {
public:
    // The base folder to hand to AppController or FileStore::forApp.
    std::filesystem::path root() const;
    // The data folder of a store slug ("tessaly").
    std::filesystem::path dataFolder(const std::string& slug = "tessaly") const;

private:
    QTemporaryDir dir_;
};

// Whole-file helpers for fixtures.
std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& bytes);
std::filesystem::path source_path(const std::string& relative);

} // namespace tessaly::test
