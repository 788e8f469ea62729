#include "tests/support/fuzz_inputs.h"
#include "tests/support/temp_data_home.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

// Every seed of the sync fuzz corpus and every answer that ever broke the client, run once more.
TEST(SyncFuzzRegressions, EveryKeptInputIsHandled) {
    std::size_t files = 0;
    for (const char* folder : {"fuzz-seeds", "fuzz-regressions"}) {
        for (const auto& path : test::kept_fuzz_inputs(test::source_path("tests/sync/data") / folder)) {
            EXPECT_NO_THROW(test::feed_fuzz_target(test::read_file(path))) << path;
            ++files;
        }
    }
    EXPECT_GT(files, 0u);
}

} // namespace
} // namespace tessaly
