#include "tests/import/import_test_support.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace tessaly {
namespace {

// Every seed of the fuzz corpus and every input that ever broke the reader, run once more.
TEST(FuzzRegressions, EveryKeptInputIsReadOrRefused) {
    std::size_t files = 0;
    for (const char* folder : {"fuzz-seeds", "fuzz-regressions"}) {
        for (const auto& file : std::filesystem::directory_iterator(test::import_data_path(folder))) {
            if (!file.is_regular_file() || file.path().filename() == "README.md") continue;
            const std::string bytes = test::read_bytes(file.path());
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
