#include "tests/import/import_test_support.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace tessaly {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> kept_inputs(const std::string& folder) {
    std::vector<fs::path> files;
    for (const auto& file : fs::directory_iterator(test::import_data_path(folder)))
        if (file.is_regular_file() && file.path().filename() != "README.md") files.push_back(file.path());
    std::sort(files.begin(), files.end());
    return files;
}

// A test row named after its file: "invalid-utf8-in-cell.xlsx" runs as invalid_utf8_in_cell_xlsx.
std::string row_name(const ::testing::TestParamInfo<fs::path>& info) {
    std::string name = info.param.filename().string();
    std::replace_if(
        name.begin(), name.end(), [](unsigned char c) { return !std::isalnum(c); }, '_');
    return name;
}

// Every seed of the fuzz corpus and every input that ever broke the reader, run once more, each on
// its own.
class FuzzInput : public ::testing::TestWithParam<fs::path> {};

TEST_P(FuzzInput, IsReadOrRefused) {
    const std::string bytes = test::read_bytes(GetParam());
    EXPECT_NO_THROW(
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

INSTANTIATE_TEST_SUITE_P(Seed, FuzzInput, ::testing::ValuesIn(kept_inputs("fuzz-seeds")), row_name);
INSTANTIATE_TEST_SUITE_P(Regression, FuzzInput, ::testing::ValuesIn(kept_inputs("fuzz-regressions")),
                         row_name);

TEST(FuzzInputs, BothFoldersHoldInputs) {
    EXPECT_FALSE(kept_inputs("fuzz-seeds").empty());
    EXPECT_FALSE(kept_inputs("fuzz-regressions").empty());
}

} // namespace
} // namespace tessaly
