#pragma once

#include "exchange/import/import_exception.h"
#include "exchange/import/import_table.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace tessaly::test {

inline std::filesystem::path import_data_path(const std::string& relative) {
    return std::filesystem::path(TESSALY_SOURCE_DIR) / "tests/import/data" / relative;
}

inline std::string read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

using Rows = std::vector<std::vector<std::string>>;

inline Rows dense(const std::vector<SheetRow>& rows) {
    Rows out;
    for (const SheetRow& row : rows)
        out.push_back(row.texts());
    return out;
}

// Every data row as the values of the table's headers, in header order.
inline Rows table_values(const ImportTable& table) {
    Rows out;
    for (const ImportRow& row : table.rows) {
        std::vector<std::string> values;
        for (const std::string& header : table.headers)
            values.push_back(row.value(header));
        out.push_back(std::move(values));
    }
    return out;
}

// The sentence of the ImportException that `action` throws, or a note that it threw none.
template <typename Action> std::string refusal_of(Action&& action) {
    try {
        action();
    } catch (const ImportException& e) {
        return e.message();
    }
    return "(no refusal)";
}

} // namespace tessaly::test
