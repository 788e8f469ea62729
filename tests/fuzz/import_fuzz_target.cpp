#include "exchange/import/import_exception.h"
#include "exchange/import/import_reader.h"

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string_view>

// Any bytes, read as the picked file they might be: named as text, and named as a workbook. A refusal
// is a good outcome; anything else that escapes, or a table that breaks its promises, is a finding.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const std::string_view name : {"input.csv", "input.xlsx"}) {
        // Bytes that begin with PK are a workbook under either name.
        if (name == "input.xlsx" && bytes.starts_with("PK") && size >= 5) break;
        try {
            const tessaly::ImportTable table = tessaly::read_import_file(bytes, name);
            const std::set<std::string_view> keys(table.headers.begin(), table.headers.end());
            if (keys.size() != table.headers.size() || table.headers.empty()) std::abort();
            for (const tessaly::ImportRow& row : table.rows) {
                bool any = false;
                for (const std::string& header : table.headers)
                    any = any || !row.value(header).empty();
                if (!any) std::abort(); // blank rows are left out
            }
        } catch (const tessaly::ImportException&) {
        }
    }
    return 0;
}
