#pragma once

#include "exchange/import/import_exception.h"
#include "exchange/import/import_table.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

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

inline Rows dense(const SheetRows& sheet) {
    Rows out;
    for (const SheetRow& row : sheet.rows)
        out.push_back(row.texts());
    return out;
}

// Every data row as the values of the table's headers, in header order.
inline Rows table_values(const ImportTable& table) {
    Rows out;
    for (const ImportRow& row : table.rows()) {
        std::vector<std::string> values;
        for (const std::string& header : table.headers())
            values.emplace_back(row.value(header));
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

// Whether `action` returns true when run in a child process whose address space may grow by no more
// than `megabytes` beyond what it holds when it starts: what a hostile file makes the reader take,
// held to a bound without timing anything. Running out of memory, or any exception, is a false.
template <typename Action> bool succeeds_within_memory(std::size_t megabytes, Action&& action) {
#if defined(_WIN32)
    // No fork() on Windows: the action runs here, without the bound (Linux checks the bound).
    (void)megabytes;
    try {
        return action();
    } catch (...) {
        return false;
    }
#else
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        std::size_t pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        const auto limit = static_cast<rlim_t>(pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)) +
                                               (megabytes << 20));
        const rlimit bound{limit, limit};
        bool ok = ::setrlimit(RLIMIT_AS, &bound) == 0;
        try {
            ok = ok && action();
        } catch (...) {
            ok = false;
        }
        std::_Exit(ok ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
#endif
}

} // namespace tessaly::test
