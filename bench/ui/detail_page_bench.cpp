// Opening a record's detail page in a large business (see large_business.h): a booking with its
// own payments and costs, and the hall that 7,000 of the 20,000 bookings are in. Offscreen.
#include "bench/ui/large_business.h"
#include "records/hall/booking_rules.h"
#include "ui/records/record_detail_page.h"
#include "ui/records/record_pages.h"
#include "ui/shell/page_stack.h"

#include <QApplication>
#include <benchmark/benchmark.h>

using namespace tessaly;
using tessaly::bench::fastest;
using tessaly::bench::large_business;

namespace {

struct Opened {
    const char* table;
    const std::string& (*id)();
};

const std::string& booking_id() {
    return large_business().booking;
}
const std::string& hall_id() {
    return large_business().bigHall;
}
const Opened pages[] = {{"bookings", booking_id}, {"halls", hall_id}};

// From the tap on the row to the page drawn: built with its related lists and laid out.
void BM_OpenDetailPage(benchmark::State& state) {
    const Opened& opened = pages[state.range(0)];
    AppController& controller = *large_business().controller;
    state.SetLabel(opened.table);
    QWidget window;
    window.resize(1280, 720);
    window.show();
    for (auto _ : state) {
        open_record_detail(&window, controller, opened.table, opened.id());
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
BENCHMARK(BM_OpenDetailPage)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", fastest);

// A redraw after a change, as every save of the controller causes.
void BM_RedrawDetailPage(benchmark::State& state) {
    const Opened& opened = pages[state.range(0)];
    AppController& controller = *large_business().controller;
    state.SetLabel(opened.table);
    QWidget window;
    window.resize(1280, 720);
    window.show();
    open_record_detail(&window, controller, opened.table, opened.id());
    auto* page = dynamic_cast<RecordDetailPage*>(PageStack::find(&window)->top());
    for (auto _ : state) {
        page->rebuild();
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        benchmark::DoNotOptimize(page->grab());
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    page->finish(false);
}
BENCHMARK(BM_RedrawDetailPage)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", fastest);

// The store's part of a booking's drawing: every figure, badge and test of the page, and its
// related lists.
void BM_BookingPageFigures(benchmark::State& state) {
    AppController& controller = *large_business().controller;
    const RecordStore& store = controller.store();
    const TableDefinition& bookings = *controller.definition().table("bookings");
    const Record& booking = *store.recordById("bookings", booking_id());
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
        for (const TableDefinition* related : related_tables(controller.definition(), "bookings"))
            sum += double(related_records(store, *related, booking.id).size());
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_BookingPageFigures)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

} // namespace
