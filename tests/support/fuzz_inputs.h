#pragma once

// The inputs kept beside a fuzz target (its seeds and the inputs that once broke its reader), fed
// to the target once more by the ordinary tests. A test program links one target.

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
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

// A test row named after its input's file: "invalid-utf8-in-cell.xlsx" runs as invalid_utf8_in_cell_xlsx.
inline std::string kept_input_row_name(const ::testing::TestParamInfo<std::filesystem::path>& row) {
    std::string name = row.param.filename().string();
    std::replace_if(
        name.begin(), name.end(), [](unsigned char c) { return !std::isalnum(c); }, '_');
    return name;
}

inline void feed_fuzz_target(const std::string& bytes) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

} // namespace tessaly::test
