// The dashboard (four tiles and two lists), each report and the bookings' CSV export from a large
// store: 20,000 bookings, 40,000 payments and 20,000 event costs, dated around today, loaded from
// data files as the program loads them at start-up.
#include "exchange/csv_export.h"
#include "platform/secure_storage.h"
#include "records/app_controller.h"
#include "records/hall/hall_definition.h"
#include "records/money_formatter.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>

using namespace tessaly;
namespace fs = std::filesystem;

namespace {

// Other work on the machine only ever slows a run down: the fastest of several repetitions is
// the figure to compare (--benchmark_repetitions=10).
double fastest(const std::vector<double>& times) {
    // Needs at least one time, since the result of min_element is dereferenced. The library
    // computes statistics only from two repetitions upwards, so a single run shows no "min" line.
    return *std::min_element(times.begin(), times.end());
}

// Both the generated dates and the controller's clock use this day, so what counts as past or
// upcoming is the same whenever the benchmark runs.
constexpr Date benchToday{std::chrono::year{2026}, std::chrono::March, std::chrono::day{5}};

// The text of a data file: one JSON object per record, "id" first.
class TableText {
public:
    void add(const std::string& id, json::object values) {
        // The first record opens the array and each later one is preceded by a comma. The id is
        // put in before the values, and emplace leaves an existing key alone, so an "id" among the
        // values would not replace it.
        text_ += text_.empty() ? "[" : ",";
        json::object record{{"id", id}};
        for (const auto& kv : values)
            record.emplace(kv.key(), kv.value());
        append_json_text(text_, record);
    }
    // Closes a copy of the text, so the table itself stays open for more records; a table without
    // records still gives a valid empty array.
    std::string finish() const { return text_.empty() ? "[]" : text_ + "]"; }

private:
    std::string text_;
};

void write_data_files(const fs::path& folder) {
    // The fixed seed and plain remainders, rather than the library's distributions, give the same
    // records on each run. The draws share one sequence: adding, removing or moving one changes
    // the records after it.
    std::mt19937 random(20260305);
    // Starting at 100000 keeps the numeric part at six digits: bookings run from b100000 to
    // b119999. Payments and costs build their booking's id with the same function, so their
    // references match.
    auto id = [](const char* table, int i) { return std::string(table) + std::to_string(100000 + i); };
    TableText halls, bookings, payments, expenses;
    const char* hallNames[] = {"Royal Marquee", "Crystal Hall", "Garden Lawn"};
    for (int i = 0; i < 3; ++i)
        halls.add(id("h", i), {{"name", hallNames[i]}, {"capacity", 800}, {"charge", 60000}});
    // Confirmed stands twice among the five, so about two fifths of the bookings get it.
    const char* statuses[] = {"Confirmed", "Confirmed", "Tentative", "Completed", "Cancelled"};
    const char* slotNames[] = {"Lunch", "Dinner", "Full day"};
    for (int i = 0; i < 20000; ++i) {
        // The remainder is 0 to 729, so the offset runs from -365 to 364 days. It is cast to int
        // before the subtraction because the generator's numbers are unsigned and would wrap below
        // zero.
        int offset = int(random() % 730) - 365;
        bookings.add(id("b", i), {{"customer", "Customer " + std::to_string(i)},
                                  {"phone", "+92 300 " + std::to_string(1000000 + i)},
                                  {"hall", id("h", int(random() % 3))},
                                  {"date", date_key(add_days(benchToday, offset))},
                                  {"slot", slotNames[random() % 3]},
                                  {"event", "Wedding"},
                                  {"guests", 100 + int(random() % 700)},
                                  {"menu", "m100001"},
                                  {"rate", 1800.0 + double(random() % 900)},
                                  {"hallcharge", 60000.0},
                                  {"extras", 40000},
                                  {"discount", 0},
                                  {"status", statuses[random() % 5]},
                                  {"number", "BK-" + std::to_string(10001 + i)}});
    }
    // Bookings are drawn at random: on average each has two payments, but some have none and
    // others several. Dates lie 0 to 399 days back, and dividing by 100 gives amounts with cents,
    // up to 499,999.99.
    for (int i = 0; i < 40000; ++i)
        payments.add(id("p", i), {{"booking", id("b", int(random() % 20000))},
                                  {"date", date_key(add_days(benchToday, -int(random() % 400)))},
                                  {"kind", "Advance"},
                                  {"amount", double(random() % 50000000) / 100.0},
                                  {"method", "Bank transfer"},
                                  {"number", "PR-" + std::to_string(10001 + i)}});
    for (int i = 0; i < 20000; ++i)
        expenses.add(id("e", i), {{"booking", id("b", int(random() % 20000))},
                                  {"date", date_key(add_days(benchToday, -int(random() % 400)))},
                                  {"category", "Food and ingredients"},
                                  {"amount", double(random() % 100000) * 5.5},
                                  {"notes", ""}});
    fs::create_directories(folder);
    // Each stream is a temporary that is flushed and closed at the end of its statement, so the
    // files are complete before main starts loading them.
    std::ofstream(folder / "halls.json.json") << halls.finish();
    std::ofstream(folder / "bookings.json.json") << bookings.finish();
    std::ofstream(folder / "payments.json.json") << payments.finish();
    std::ofstream(folder / "expenses.json.json") << expenses.finish();
}

// Loaded once in main, before the benchmarks run.
const RecordStore* loadedStore = nullptr;
// Both pointers lead into the controller that is local to main, so they hold only while main runs,
// and the benchmarks use them without a null check.
const AppController* loadedController = nullptr;

const RecordStore& large_store() {
    return *loadedStore;
}

void BM_Dashboard(benchmark::State& state) {
    const RecordStore& store = large_store();
    const AppDefinition& def = hall_definition();
    MoneyFormatter formatter;
    std::size_t rows = 0;
    for (auto _ : state) {
        for (const DashboardTile& tile : def.dashboardTiles)
            benchmark::DoNotOptimize(tile.value(store, formatter));
        // Reset on each pass, so the counter gives the rows of one dashboard instead of a sum over
        // the iterations.
        rows = 0;
        for (const DashboardList& list : def.dashboardLists)
            rows += list.rows(store).size();
    }
    state.counters["list rows"] = double(rows);
}
BENCHMARK(BM_Dashboard)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

void BM_Tile(benchmark::State& state) {
    const RecordStore& store = large_store();
    // The benchmark's argument is the tile's index; at() throws if the definition has fewer tiles
    // than the registered range expects.
    const DashboardTile& tile = hall_definition().dashboardTiles.at(std::size_t(state.range(0)));
    state.SetLabel(tile.title);
    MoneyFormatter formatter;
    for (auto _ : state)
        benchmark::DoNotOptimize(tile.value(store, formatter));
}
// DenseRange includes both ends: 0 to 3 registers four benchmarks, one for each tile.
BENCHMARK(BM_Tile)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

void BM_Report(benchmark::State& state) {
    const RecordStore& store = large_store();
    const ReportDefinition& report = hall_definition().reports.at(std::size_t(state.range(0)));
    state.SetLabel(report.title);
    std::size_t rows = 0;
    // The row count is read after the loop for the counter, so the built report is not unused
    // work.
    for (auto _ : state)
        rows = report.build(store).rows.size();
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_Report)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

// The bookings as a CSV export: the sums of each booking's payments and costs grouped once, every
// row made and written. At most 300 ms.
void BM_ExportBookings(benchmark::State& state) {
    // The lookup's result is dereferenced unchecked: the definition must have a table of this
    // name.
    const TableDefinition& bookings = *hall_definition().table("bookings");
    std::size_t bytes = 0;
    for (auto _ : state)
        bytes = export_table_rows(*loadedController, bookings).size();
    // Decimal megabytes: 2,500,000 bytes show as 2.5.
    state.counters["MB"] = double(bytes) / 1e6;
}
BENCHMARK(BM_ExportBookings)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

// The part of that export which the interface thread does before the rows are made on another
// thread (taking what the rows need from the store), and the whole export as the window awaits it.
void BM_ExportBookingsInBackground(benchmark::State& state) {
    const TableDefinition& bookings = *hall_definition().table("bookings");
    double interfaceSeconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        // The task starts running at the call and returns at its first suspension, so the time up
        // to the next line is what the calling thread spends before it is free again. The wait for
        // the result is left out of this figure but is part of the iteration's time.
        QCoro::Task<std::string> making = export_table_rows_in_background(*loadedController, bookings);
        interfaceSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(QCoro::waitFor(std::move(making)));
    }
    // The sum in seconds becomes milliseconds and is divided by the iterations: 0.5 s over 100
    // iterations shows as 5.
    state.counters["interface thread ms"] =
        benchmark::Counter(1000 * interfaceSeconds, benchmark::Counter::kAvgIterations);
}
// Real time is needed because the rows are made on another thread, whose work the main thread's
// CPU time would not include.
BENCHMARK(BM_ExportBookingsInBackground)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", fastest);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The in-memory storage and the fixed clock are installed before the controller exists, so it
    // finds them from its construction on.
    set_secure_storage(std::make_shared<MemorySecureStorage>());
    set_app_clock(std::make_shared<FixedClock>(benchToday));
    // Declared before the controller and so destroyed after it: the folder is removed only once
    // the controller is gone.
    QTemporaryDir dir;
    fs::path base = path_from_utf8(dir.path().toStdString());
    write_data_files(base / "tessaly");
    AppController controller(hall_definition(), base);
    // Blocks until the load has ended, so the pointers set next lead to a filled store.
    QCoro::waitFor(controller.loadAll());
    loadedStore = &controller.store();
    loadedController = &controller;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
