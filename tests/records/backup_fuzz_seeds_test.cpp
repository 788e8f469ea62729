#include "tests/support/temp_data_home.h"

#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace tessaly {
namespace {

// Every seed of the backup fuzz corpus and every backup that ever broke the reading, once more.
TEST(BackupFuzzInputs, EveryKeptInputIsRestoredOrRefused) {
    std::size_t files = 0;
    for (const char* folder : {"backup-fuzz-seeds", "backup-fuzz-regressions"}) {
        for (const auto& file :
             std::filesystem::directory_iterator(test::source_path("tests/records/data") / folder)) {
            if (!file.is_regular_file() || file.path().filename() == "README.md") continue;
            const std::string bytes = test::read_file(file.path());
            EXPECT_NO_THROW(
                LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()))
                << file.path();
            ++files;
        }
    }
    EXPECT_GT(files, 0u);
}

} // namespace
} // namespace tessaly
