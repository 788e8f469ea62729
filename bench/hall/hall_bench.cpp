// The dashboard (four tiles and two lists) and each report drawn from a large store: 20,000
// bookings, 40,000 payments and 20,000 event costs, dated around today.
#include "records/app_controller.h"
#include "records/hall/booking_rules.h"
#include "records/hall/hall_definition.h"
#include "records/money_formatter.h"
#include "records/record_store.h"

#include <benchmark/benchmark.h>
#include <random>

using namespace tessaly;

namespace {

constexpr Date benchToday{std::chrono::year{2026}, std::chrono::March, std::chrono::day{5}};

const RecordStore& large_store() {
    static const RecordStore store = [] {
        RecordStore s;
        std::mt19937 random(20260305);
        std::vector<std::string> halls;
        for (const char* name : {"Royal Marquee", "Crystal Hall", "Garden Lawn"})
            halls.push_back(
                seed_insert_record(s, "halls", {{"name", name}, {"capacity", 800}}, std::nullopt).id);
        const char* statuses[] = {"Confirmed", "Confirmed", "Tentative", "Completed", "Cancelled"};
        const char* slotNames[] = {"Lunch", "Dinner", "Full day"};
        std::vector<std::string> bookings;
        for (int i = 0; i < 20000; ++i) {
            int offset = int(random() % 730) - 365;
            json::object values{{"customer", "Customer " + std::to_string(i)},
                                {"phone", "+92 300 " + std::to_string(1000000 + i)},
                                {"hall", halls[random() % halls.size()]},
                                {"date", date_key(add_days(benchToday, offset))},
                                {"slot", slotNames[random() % 3]},
                                {"event", "Wedding"},
                                {"guests", 100 + int(random() % 700)},
                                {"rate", 1800.0 + double(random() % 900)},
                                {"hallcharge", 60000.0},
                                {"extras", 40000},
                                {"discount", 0},
                                {"status", statuses[random() % 5]}};
            bookings.push_back(seed_insert_record(s, "bookings", values, "BK-").id);
        }
        for (int i = 0; i < 40000; ++i) {
            const std::string& b = bookings[random() % bookings.size()];
            json::object values{{"booking", b},
                                {"date", date_key(add_days(benchToday, -int(random() % 400)))},
                                {"kind", "Advance"},
                                {"amount", double(random() % 50000000) / 100.0},
                                {"method", "Bank transfer"}};
            seed_insert_record(s, "payments", values, "PR-");
        }
        for (int i = 0; i < 20000; ++i) {
            const std::string& b = bookings[random() % bookings.size()];
            json::object values{{"booking", b},
                                {"date", date_key(add_days(benchToday, -int(random() % 400)))},
                                {"category", "Food and ingredients"},
                                {"amount", double(random() % 100000) * 5.5}};
            seed_insert_record(s, "expenses", values, std::nullopt);
        }
        // Laid out in memory as loading the data files lays it out: every table written as its
        // file's text and read back.
        RecordStore loaded;
        for (const char* key : {"halls", "bookings", "payments", "expenses"}) {
            json::value file = *parse_json_text(table_json_text(s.tableRecords(key)));
            RecordTable& records = loaded.tableRecords(key);
            for (json::value& element : file.as_array()) {
                json::object& object = element.as_object();
                std::string id(object.at("id").as_string());
                object.stable_erase(object.find("id"));
                records.put(Record{key, std::move(id), std::move(object)});
            }
        }
        return loaded;
    }();
    return store;
}

void BM_Dashboard(benchmark::State& state) {
    const RecordStore& store = large_store();
    const AppDefinition& def = hall_definition();
    MoneyFormatter formatter;
    std::size_t rows = 0;
    for (auto _ : state) {
        for (const DashboardTile& tile : def.dashboardTiles)
            benchmark::DoNotOptimize(tile.value(store, formatter));
        rows = 0;
        for (const DashboardList& list : def.dashboardLists)
            rows += list.rows(store).size();
    }
    state.counters["list rows"] = double(rows);
}
BENCHMARK(BM_Dashboard)->Unit(benchmark::kMillisecond);

void BM_Tile(benchmark::State& state) {
    const RecordStore& store = large_store();
    const DashboardTile& tile = hall_definition().dashboardTiles.at(std::size_t(state.range(0)));
    state.SetLabel(tile.title);
    MoneyFormatter formatter;
    for (auto _ : state)
        benchmark::DoNotOptimize(tile.value(store, formatter));
}
BENCHMARK(BM_Tile)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_Report(benchmark::State& state) {
    const RecordStore& store = large_store();
    const ReportDefinition& report = hall_definition().reports.at(std::size_t(state.range(0)));
    state.SetLabel(report.title);
    std::size_t rows = 0;
    for (auto _ : state)
        rows = report.build(store).rows.size();
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_Report)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    set_app_clock(std::make_shared<FixedClock>(benchToday));
    large_store();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
