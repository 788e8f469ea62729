#include "tests/support/fuzz_inputs.h"
#include "tests/support/temp_data_home.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> kept_inputs(const std::string& folder) {
    return test::kept_fuzz_inputs(test::source_path("tests/records/data") / folder);
}

// Every seed of the backup fuzz corpus and every backup that ever broke the reading, run once
// more, each on its own.
class BackupFuzzInput : public ::testing::TestWithParam<fs::path> {};

TEST_P(BackupFuzzInput, IsRestoredOrRefused) {
    EXPECT_NO_THROW(test::feed_fuzz_target(test::read_file(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(Seed, BackupFuzzInput, ::testing::ValuesIn(kept_inputs("backup-fuzz-seeds")),
                         test::kept_input_row_name);
INSTANTIATE_TEST_SUITE_P(Regression, BackupFuzzInput,
                         ::testing::ValuesIn(kept_inputs("backup-fuzz-regressions")),
                         test::kept_input_row_name);

TEST(BackupFuzzInputs, TheSeedsAreThere) {
    EXPECT_FALSE(kept_inputs("backup-fuzz-seeds").empty());
}

} // namespace
} // namespace tessaly
