// Opening a booking's detail page in a large business: 20,000 bookings, 40,000 payments and
// 20,000 event costs, the booking with its own payments and costs among them. Offscreen.
#include "platform/assets.h"
#include "platform/clock.h"
#include "platform/secure_storage.h"
#include "records/app_controller.h"
#include "records/hall/booking_rules.h"
#include "records/hall/hall_definition.h"
#include "ui/records/record_detail_page.h"
#include "ui/records/record_pages.h"
#include "ui/root/root_app.h"
#include "ui/shell/page_stack.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <memory>

using namespace tessaly;

namespace {

struct Business {
    QTemporaryDir dir;
    std::unique_ptr<AppController> controller;
    std::string booking;
};

Business& business() {
    static Business b = [] {
        Business out;
        out.controller = std::make_unique<AppController>(hall_definition(),
                                                         std::filesystem::path(out.dir.path().toStdString()));
        RecordStore& store = out.controller->store();
        std::vector<std::string> halls, bookings;
        for (int i = 0; i < 6; ++i)
            halls.push_back(seed_insert_record(store, "halls",
                                               {{"name", "Hall " + std::to_string(i)}, {"capacity", 500}},
                                               std::nullopt)
                                .id);
        for (int i = 0; i < 20000; ++i) {
            char date[11];
            std::snprintf(date, sizeof date, "20%02d-%02d-%02d", 20 + i % 8, 1 + i % 12, 1 + i % 28);
            bookings.push_back(seed_insert_record(store, "bookings",
                                                  {{"customer", "Customer " + std::to_string(i)},
                                                   {"phone", "0300 0000000"},
                                                   {"hall", halls[std::size_t(i) % halls.size()]},
                                                   {"date", date},
                                                   {"slot", "Dinner"},
                                                   {"guests", 100 + i % 300},
                                                   {"rate", 1500},
                                                   {"hallcharge", 50000},
                                                   {"status", "Confirmed"}},
                                                  "BK-")
                                   .id);
        }
        for (int i = 0; i < 40000; ++i)
            seed_insert_record(store, "payments",
                               {{"booking", bookings[std::size_t(i) % bookings.size()]},
                                {"date", "2026-03-01"},
                                {"kind", "Part payment"},
                                {"amount", 10000},
                                {"method", "Cash"}},
                               "PR-");
        for (int i = 0; i < 20000; ++i)
            seed_insert_record(store, "expenses",
                               {{"booking", bookings[std::size_t(i) % bookings.size()]},
                                {"date", "2026-03-01"},
                                {"category", "Cleaning"},
                                {"amount", 3000}},
                               std::nullopt);
        store.dirtyTables.clear();
        out.booking = bookings[12345];
        return out;
    }();
    return b;
}

// From the tap on the row to the page drawn: built with its related lists and laid out.
void BM_OpenBookingDetailPage(benchmark::State& state) {
    Business& b = business();
    QWidget window;
    window.resize(1280, 720);
    window.show();
    for (auto _ : state) {
        open_record_detail(&window, *b.controller, "bookings", b.booking);
        PageStack* stack = PageStack::find(&window);
        auto* page = dynamic_cast<RecordDetailPage*>(stack->top());
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        benchmark::DoNotOptimize(page->grab());
        state.PauseTiming();
        page->finish(false);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenBookingDetailPage)->Unit(benchmark::kMillisecond);

// A redraw after a change, as every save of the controller causes.
void BM_RedrawBookingDetailPage(benchmark::State& state) {
    Business& b = business();
    QWidget window;
    window.resize(1280, 720);
    window.show();
    open_record_detail(&window, *b.controller, "bookings", b.booking);
    auto* page = dynamic_cast<RecordDetailPage*>(PageStack::find(&window)->top());
    for (auto _ : state) {
        page->rebuild();
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        benchmark::DoNotOptimize(page->grab());
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    page->finish(false);
}
BENCHMARK(BM_RedrawBookingDetailPage)->Unit(benchmark::kMillisecond);

// The store's part of a drawing: every figure, badge and test of the page, and its related lists.
void BM_BookingPageFigures(benchmark::State& state) {
    Business& b = business();
    const RecordStore& store = b.controller->store();
    const TableDefinition& bookings = *b.controller->definition().table("bookings");
    const Record& booking = *store.recordById("bookings", b.booking);
    for (auto _ : state) {
        RememberedQueries remember(store); // as the page draws
        double sum = 0;
        for (const ComputedValue& v : bookings.computedValues) {
            sum += v.compute(booking, store);
            if (v.colour) sum += v.colour(booking, store).rgb;
        }
        for (const RecordAction& a : bookings.actions)
            sum += a.isApplicable(booking, store);
        if (bookings.statusBadge) benchmark::DoNotOptimize(bookings.statusBadge(booking, store));
        for (const TableDefinition* related : related_tables(b.controller->definition(), "bookings"))
            sum += double(related_records(store, *related, booking.id).size());
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_BookingPageFigures)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    set_assets_folder(std::filesystem::path(TESSALY_SOURCE_DIR) / "assets");
    set_secure_storage(std::make_shared<MemorySecureStorage>());
    set_app_clock(std::make_shared<FixedClock>(
        Date{std::chrono::year{2026}, std::chrono::month{3}, std::chrono::day{5}}));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
