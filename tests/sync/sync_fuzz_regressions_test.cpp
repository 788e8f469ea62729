#include "tests/support/fuzz_inputs.h"
#include "tests/support/temp_data_home.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> kept_inputs(const std::string& folder) {
    return test::kept_fuzz_inputs(test::source_path("tests/sync/data") / folder);
}

// Every seed of the sync fuzz corpus and every answer that ever broke the client or one of its
// promises, run once more, each on its own.
class SyncFuzzInput : public ::testing::TestWithParam<fs::path> {};

TEST_P(SyncFuzzInput, IsHandled) {
    EXPECT_NO_THROW(test::feed_fuzz_target(test::read_file(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(Seed, SyncFuzzInput, ::testing::ValuesIn(kept_inputs("fuzz-seeds")),
                         test::kept_input_row_name);
INSTANTIATE_TEST_SUITE_P(Regression, SyncFuzzInput, ::testing::ValuesIn(kept_inputs("fuzz-regressions")),
                         test::kept_input_row_name);

TEST(SyncFuzzInputs, BothFoldersHoldInputs) {
    EXPECT_FALSE(kept_inputs("fuzz-seeds").empty());
    EXPECT_FALSE(kept_inputs("fuzz-regressions").empty());
}

} // namespace
} // namespace tessaly
