#pragma once

// The inputs kept beside a fuzz target (its seeds and the inputs that once broke its reader), fed
// to the target once more by the ordinary tests. A test program links one target.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace tessaly::test {

// The files of a folder of kept inputs, in name order; its README is none of them.
inline std::vector<std::filesystem::path> kept_fuzz_inputs(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    for (const auto& file : std::filesystem::directory_iterator(folder))
        if (file.is_regular_file() && file.path().filename() != "README.md") files.push_back(file.path());
    std::sort(files.begin(), files.end());
    return files;
}

inline void feed_fuzz_target(const std::string& bytes) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

} // namespace tessaly::test
