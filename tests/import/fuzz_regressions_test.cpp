#include "tests/import/import_test_support.h"
#include "tests/support/fuzz_inputs.h"

namespace tessaly {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> kept_inputs(const std::string& folder) {
    return test::kept_fuzz_inputs(test::import_data_path(folder));
}

// Every seed of the fuzz corpus and every input that ever broke the reader, run once more, each on
// its own.
class FuzzInput : public ::testing::TestWithParam<fs::path> {};

TEST_P(FuzzInput, IsReadOrRefused) {
    EXPECT_NO_THROW(test::feed_fuzz_target(test::read_bytes(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(Seed, FuzzInput, ::testing::ValuesIn(kept_inputs("fuzz-seeds")),
                         test::kept_input_row_name);
INSTANTIATE_TEST_SUITE_P(Regression, FuzzInput, ::testing::ValuesIn(kept_inputs("fuzz-regressions")),
                         test::kept_input_row_name);

TEST(FuzzInputs, BothFoldersHoldInputs) {
    EXPECT_FALSE(kept_inputs("fuzz-seeds").empty());
    EXPECT_FALSE(kept_inputs("fuzz-regressions").empty());
}

} // namespace
} // namespace tessaly
