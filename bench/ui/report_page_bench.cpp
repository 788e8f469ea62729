// Opening each report's page, with its table, in a large business (see large_business.h).
// Offscreen.
#include "bench/ui/large_business.h"
#include "ui/reports/report_page.h"
#include "ui/reports/report_table.h"
#include "ui/shell/page_stack.h"

#include <QApplication>
#include <benchmark/benchmark.h>

using namespace tessaly;
using tessaly::bench::fastest;
using tessaly::bench::large_business;

namespace {

// From the tap on the report to its page drawn: the result built, the table laid out.
void BM_OpenReportPage(benchmark::State& state) {
    AppController& controller = *large_business().controller;
    const ReportDefinition& report = controller.definition().reports.at(std::size_t(state.range(0)));
    state.SetLabel(report.title);
    QWidget window;
    window.resize(1280, 720);
    window.show();
    std::size_t rows = 0;
    for (auto _ : state) {
        open_report_page(&window, controller, report);
        auto* page = dynamic_cast<ReportPage*>(PageStack::find(&window)->top());
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        benchmark::DoNotOptimize(page->grab());
        state.PauseTiming();
        rows = page->result().rows.size();
        page->finish(false);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_OpenReportPage)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", fastest);

} // namespace

int main(int argc, char** argv) {
    return tessaly::bench::run_ui_benchmarks(argc, argv);
}
