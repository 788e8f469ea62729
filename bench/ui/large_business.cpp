/*
 * Seeds a hall business in memory, once for the whole process, and runs the benchmarks that draw
 * its pages. The runner settles the platform, assets, storage and clock first, because the
 * controller is built only when a benchmark first asks for the data. Halls come before bookings,
 * and bookings before payments and costs, since later records refer to earlier ones by id. A fixed
 * seed and a fixed today keep the data the same from run to run.
 */
#include "bench/ui/large_business.h"

#include "platform/assets.h"
#include "platform/clock.h"
#include "platform/secure_storage.h"
#include "records/hall/booking_rules.h"
#include "records/hall/hall_definition.h"

#include <QApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <vector>

namespace tessaly::bench {

namespace {
// Both the seeded dates and the clock of the run hang on this day. The dates written out below as
// 2026-03-01 lie four days before it and don't move with it.
constexpr Date benchToday{std::chrono::year{2026}, std::chrono::March, std::chrono::day{5}};
}

LargeBusiness& large_business() {
    // The lambda runs on the first call only. The benchmarks make that call ahead of their timed
    // loops, so the seeding isn't measured.
    static LargeBusiness b = [] {
        LargeBusiness out;
        out.controller = std::make_unique<AppController>(hall_definition(),
                                                         std::filesystem::path(out.dir.path().toStdString()));
        RecordStore& store = out.controller->store();
        // The standard fixes the numbers mt19937 gives for a seed; % stands in for the library's
        // distributions, whose results may differ between libraries. One draw more or less shifts
        // every value drawn after it.
        std::mt19937 random(20260305);
        std::vector<std::string> halls, bookings;
        for (const char* name : {"Royal Marquee", "Crystal Hall", "Garden Lawn"})
            halls.push_back(seed_insert_record(store, "halls",
                                               {{"name", name}, {"capacity", 800}, {"charge", 60000}},
                                               std::nullopt)
                                .id);
        // Confirmed stands twice, so about two bookings in five get it.
        const char* statuses[] = {"Confirmed", "Confirmed", "Tentative", "Completed", "Cancelled"};
        const char* slotNames[] = {"Lunch", "Dinner", "Full day"};
        // i is also the booking's index in bookings. Of 0 to 19,999, 6,667 are multiples of 3, and
        // 167 of those lie under 500: the first hall gets 500 + 6,500.
        for (int i = 0; i < 20000; ++i) {
            // The first hall takes the first 500 and every third after them: 7,000 in all.
            const std::string& hall = i < 500 ? halls[0] : halls[std::size_t(i % 3)];
            // From 365 days before today (a draw of 0) to 364 days after it (a draw of 729).
            int offset = int(random() % 730) - 365;
            bookings.push_back(seed_insert_record(store, "bookings",
                                                  {{"customer", "Customer " + std::to_string(i)},
                                                   {"phone", "+92 300 " + std::to_string(1000000 + i)},
                                                   {"hall", hall},
                                                   {"date", date_key(add_days(benchToday, offset))},
                                                   {"slot", slotNames[random() % 3]},
                                                   {"event", "Wedding"},
                                                   {"guests", 100 + int(random() % 700)},
                                                   {"rate", 1800.0 + double(random() % 900)},
                                                   {"hallcharge", 60000.0},
                                                   {"extras", 40000},
                                                   {"status", statuses[random() % 5]}},
                                                  "BK-")
                                   .id);
        }
        // The bookings are drawn at random, so one may have several payments and another none. The
        // amount is drawn in hundredths: 1,234,567 gives 12,345.67.
        for (int i = 0; i < 40000; ++i)
            seed_insert_record(store, "payments",
                               {{"booking", bookings[random() % bookings.size()]},
                                {"date", date_key(add_days(benchToday, -int(random() % 400)))},
                                {"kind", "Advance"},
                                {"amount", double(random() % 50000000) / 100.0},
                                {"method", "Bank transfer"}},
                               "PR-");
        for (int i = 0; i < 20000; ++i)
            seed_insert_record(store, "expenses",
                               {{"booking", bookings[random() % bookings.size()]},
                                {"date", date_key(add_days(benchToday, -int(random() % 400)))},
                                {"category", "Cleaning"},
                                {"amount", double(random() % 100000) * 5.5}},
                               std::nullopt);
        // A booking of the big hall with two payments and a cost of its own.
        out.bigHall = halls[0];
        out.booking = bookings[12345]; // 12,345 is a multiple of 3: the first hall's
        // These come on top of any random payments that fell on the same booking, so two is the
        // least it has.
        for (int i = 0; i < 2; ++i)
            seed_insert_record(store, "payments",
                               {{"booking", out.booking},
                                {"date", "2026-03-01"},
                                {"kind", "Part payment"},
                                {"amount", 10000},
                                {"method", "Cash"}},
                               "PR-");
        seed_insert_record(
            store, "expenses",
            {{"booking", out.booking}, {"date", "2026-03-01"}, {"category", "Cleaning"}, {"amount", 3000}},
            std::nullopt);
        // Has to follow the last insert, so that no seeded table is left marked as changed.
        store.dirtyTables.clear();
        return out;
    }();
    return b;
}

// Needs at least one time: an empty list has no smallest element to read.
double fastest(const std::vector<double>& times) {
    return *std::min_element(times.begin(), times.end());
}

int run_ui_benchmarks(int argc, char** argv) {
    // QApplication picks its platform plugin as it is constructed, so this comes first. A value
    // already set is kept, which lets a run use a real screen.
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    set_assets_folder(std::filesystem::path(TESSALY_SOURCE_DIR) / "assets");
    set_secure_storage(std::make_shared<MemorySecureStorage>());
    // The same day the records were seeded around, so what counts as past or upcoming doesn't
    // drift with the real date.
    set_app_clock(std::make_shared<FixedClock>(benchToday));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace tessaly::bench
