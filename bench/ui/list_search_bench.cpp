// One keystroke in the search box of a list of 20,000 bookings: the visible records worked out
// again and the list model brought up to date under a view, as the screen does it.
#include "platform/clock.h"
#include "records/app_controller.h"
#include "records/hall/hall_definition.h"
#include "records/hall/sample_data.h"
#include "ui/records/record_list_model.h"
#include "ui/records/record_list_search.h"
#include "ui/records/record_list_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>

using namespace tessaly;

namespace {

constexpr int bookings = 20'000;

// A store with 20,000 bookings (and their halls, menus, payments and costs), never written.
struct Data {
    QTemporaryDir dir;
    AppController controller{hall_definition(), dir.path().toStdString()};
    const TableDefinition& table = *hall_definition().table("bookings");

    Data() {
        set_app_clock(std::make_shared<FixedClock>(
            Date{std::chrono::year{2026}, std::chrono::month{3}, std::chrono::day{5}}));
        while (controller.store().tableRecords("bookings").size() < std::size_t(bookings))
            load_sample_data(controller.store());
        controller.store().dirtyTables.clear();
    }
};

Data& data() {
    static Data d;
    return d;
}

// The words typed, one keystroke after another from the empty box to the whole word: a name
// that some bookings hold, text that none holds (every text of every record is compared), and
// one letter that most hold.
const char* const words[] = {"qureshi", "xqzv", "a"};

void prepare_all(RecordListSearch& search) {
    while (!search.prepare(std::chrono::microseconds(1'000'000))) {
    }
}

// The visible records alone, with every record's texts made beforehand (as the idle steps do).
void BM_VisibleRecords(benchmark::State& state) {
    Data& d = data();
    RecordListSearch search(d.controller, d.table);
    prepare_all(search);
    const QString word = QString::fromLatin1(words[state.range(0)]);
    std::size_t visible = 0;
    int typed = 1;
    for (auto _ : state) {
        VisibleRecords records = search.visible(word.left(typed), {});
        visible = records.ids.size();
        benchmark::DoNotOptimize(records);
        typed = (typed + 1) % int(word.size() + 1);
    }
    state.SetLabel(words[state.range(0)]);
    state.counters["last_visible"] = double(visible);
}
BENCHMARK(BM_VisibleRecords)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// A keystroke as the screen handles it: the model under a shown list view takes the new text
// and applies the rows that came and went.
void BM_KeystrokeInModel(benchmark::State& state) {
    Data& d = data();
    RecordListModel model(d.controller, d.table);
    RecordListView view;
    view.setRecordModel(&model);
    view.resize(1000, 600);
    view.show();
    // Lets the idle steps make every record's texts (about 35 steps of 4 ms).
    QElapsedTimer idle;
    idle.start();
    while (idle.elapsed() < 2000)
        QCoreApplication::processEvents();
    const QString word = QString::fromLatin1(words[state.range(0)]);
    int typed = 1;
    for (auto _ : state) {
        model.setSearchText(word.left(typed));
        typed = (typed + 1) % int(word.size() + 1);
    }
    state.SetLabel(words[state.range(0)]);
}
BENCHMARK(BM_KeystrokeInModel)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The first keystroke right after a change, before any idle step has run: every text the
// search reaches is made on the spot.
void BM_FirstKeystrokeAfterChange(benchmark::State& state) {
    Data& d = data();
    RecordListSearch search(d.controller, d.table);
    const QString word = QString::fromLatin1(words[state.range(0)]);
    for (auto _ : state) {
        state.PauseTiming();
        search.invalidate();
        state.ResumeTiming();
        benchmark::DoNotOptimize(search.visible(word, {}));
    }
    state.SetLabel(words[state.range(0)]);
}
BENCHMARK(BM_FirstKeystrokeAfterChange)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// All the idle work after a change: every record's texts, made in steps of 4 ms.
void BM_PrepareAllTexts(benchmark::State& state) {
    Data& d = data();
    RecordListSearch search(d.controller, d.table);
    for (auto _ : state) {
        search.invalidate();
        prepare_all(search);
    }
}
BENCHMARK(BM_PrepareAllTexts)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
