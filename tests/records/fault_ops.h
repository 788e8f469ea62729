#pragma once

#include "records/file_store.h"

#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace tessaly::test {

// File operations that record what they replace and can fail part-way, like a full disk
// (after N bytes of the temporary file, or at the Nth write), a rename that is refused (of one
// file, or the Nth), a file that another program
// holds (its read fails) or one that can't be kept aside.
class FaultOps : public FileSystemOps {
public:
    void writeFile(const std::filesystem::path& path, std::string_view bytes) override {
        std::lock_guard lock(mutex);
        if (failWriteNumber && ++writes == *failWriteNumber) {
            FileSystemOps::writeFile(path, bytes.substr(0, bytes.size() / 2));
            throw std::runtime_error("No space left on the device.");
        }
        if (failAfterBytes && bytes.size() > *failAfterBytes) {
            FileSystemOps::writeFile(path, bytes.substr(0, *failAfterBytes));
            throw std::runtime_error("No space left on the device.");
        }
        FileSystemOps::writeFile(path, bytes);
    }
    void replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) override {
        std::lock_guard lock(mutex);
        if (failRenameOf && to.filename() == *failRenameOf) throw std::runtime_error("The file is in use.");
        if (failRenameNumber &&
            (++renames == *failRenameNumber || (failLaterRenames && renames > *failRenameNumber)))
            throw std::runtime_error("The file is in use.");
        FileSystemOps::replaceFile(from, to);
        written.push_back(to.filename().string());
    }
    std::string readFile(const std::filesystem::path& path) override {
        {
            std::lock_guard lock(mutex);
            if (failReadOf && path.filename() == *failReadOf)
                throw std::runtime_error("The file is being used by another process.");
        }
        return FileSystemOps::readFile(path);
    }
    void keepAside(const std::filesystem::path& from, const std::filesystem::path& to) override {
        {
            std::lock_guard lock(mutex);
            if (failKeepOf && from.filename() == *failKeepOf) throw std::runtime_error("Access is denied.");
        }
        FileSystemOps::keepAside(from, to);
    }
    std::vector<std::string> writtenFiles() {
        std::lock_guard lock(mutex);
        return written;
    }

    std::mutex mutex;
    std::optional<std::size_t> failAfterBytes;
    std::optional<std::string> failRenameOf;
    std::optional<std::string> failReadOf;
    std::optional<std::string> failKeepOf;
    // The write or rename of that number fails (counting from 1 since it was set); with
    // failLaterRenames every rename after it too.
    std::optional<int> failWriteNumber;
    std::optional<int> failRenameNumber;
    bool failLaterRenames = false;
    int writes = 0;
    int renames = 0;
    std::vector<std::string> written;
};

} // namespace tessaly::test
