// Loading a data folder whose table files are close to the 8 MiB limit, and saving one
// changed record in it (which rewrites that table's whole file).
#include "platform/secure_storage.h"
#include "records/app_controller.h"
#include "records/backup.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace tessaly;
namespace fs = std::filesystem;

namespace {

// Built once, on the first call, and then shared by reference, so every benchmark works with the
// same five text-only tables.
const AppDefinition& bench_definition() {
    static const AppDefinition def = [] {
        AppDefinition d;
        d.slug = "tessaly";
        d.title = "Tessaly";
        // BM_LoadAll has the number of these tables written in as 5, so a key added or removed
        // here must be matched there or its MB and throughput figures go wrong.
        for (const char* key : {"bookings", "halls", "menus", "payments", "expenses"}) {
            TableDefinition t;
            t.key = key;
            t.pluralLabel = t.singularLabel = key;
            t.numberPrefix = "BK-";
            // Same keys as the values that make_table writes, apart from id and number, so a
            // change to one list belongs in the other too.
            for (const char* f : {"customer", "phone", "hall", "date", "slot", "event", "guests", "menu",
                                  "rate", "hallcharge", "extras", "discount", "status", "notes"})
                t.fields.push_back({f, f, FieldKind::text});
            d.tables.push_back(t);
        }
        return d;
    }();
    return def;
}

// A table file of booking-like records, just under the limit.
std::string make_table(std::size_t limit) {
    std::string out = "[";
    for (int i = 0;; ++i) {
        // The modulo keeps the day at two digits and within March: i = 17 gives 2026-03-27 and i =
        // 18 starts again at 2026-03-10.
        std::string rec =
            "{\"id\":\"mk2x9a" + std::to_string(100000 + i) + "\",\"customer\":\"Customer " +
            std::to_string(i) + " (Walima)\",\"phone\":\"+92 300 888" + std::to_string(i % 10000) +
            "\",\"hall\":\"mk2x9ahall1\",\"date\":\"2026-03-" + std::to_string(10 + i % 18) +
            "\",\"slot\":\"Dinner\",\"event\":\"Wedding\",\"guests\":" + std::to_string(100 + i % 700) +
            ",\"menu\":\"mk2x9amenu2\",\"rate\":2600.0,\"hallcharge\":150000.0,\"extras\":40000,"
            "\"discount\":0,\"status\":\"Confirmed\",\"notes\":\"Stage with flowers, sound system, "
            "\\\"gold\\\" theme\",\"number\":\"BK-" +
            std::to_string(i + 1) + "\"}";
        // The 2 leaves room for the comma before this record and the closing bracket, so the text
        // never exceeds the limit. A limit too small for even one record gives "[]".
        if (out.size() + rec.size() + 2 > limit) break;
        if (i) out += ",";
        out += rec;
    }
    return out + "]";
}

// Runs the Qt event loop until the task is done, which needs the QCoreApplication made in main.
// The task's result is dropped.
template <typename T> void wait(QCoro::Task<T> task) {
    QCoro::waitFor(std::move(task));
}

struct Folder {
    // Deletes the folder from disk when destroyed, so a Folder is declared before the controller
    // that uses it and outlives it.
    QTemporaryDir dir;
    fs::path base() const { return path_from_utf8(dir.path().toStdString()); }
    Folder() {
        fs::path folder = base() / "tessaly";
        fs::create_directories(folder);
        std::string table = make_table(maxDocumentSize - 1024);
        // One text serves all tables, so the same ids occur in each. The stream is a temporary,
        // closed at the end of the statement, so each file is complete before a controller reads
        // it.
        for (const auto& t : bench_definition().tables)
            std::ofstream(folder / (t.key + ".json.json")) << table;
        std::ofstream(folder / "counters.json.json") << R"({"bookings":25000})";
    }
};

void BM_LoadAll(benchmark::State& state) {
    Folder folder;
    std::size_t records = 0;
    for (auto _ : state) {
        // A new controller for each pass, so that every load starts from an empty store; making
        // and destroying it is part of the measured time.
        AppController controller(bench_definition(), folder.base());
        wait(controller.loadAll());
        records = 0;
        for (const auto& t : controller.definition().tables)
            records += controller.store().tableRecords(t.key).size();
    }
    state.counters["records"] = double(records);
    // Counts each file at the full limit although it is at least 1 KiB shorter: 5 x 8 MiB shows as
    // about 41.9 MB.
    state.counters["MB"] = 5 * double(maxDocumentSize) / 1e6;
    state.SetBytesProcessed(state.iterations() * 5 * std::int64_t(maxDocumentSize));
}
BENCHMARK(BM_LoadAll)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveOneChangedRecord(benchmark::State& state) {
    Folder folder;
    AppController controller(bench_definition(), folder.base());
    wait(controller.loadAll());
    // A copy, so that the edits below reach the store only through saveRecord.
    Record record = *controller.store().tableRecords("bookings").begin();
    int n = 0;
    for (auto _ : state) {
        // Runs from 100 to 149 and then starts over, so two saves in a row never carry the same
        // value.
        record.values["guests"] = 100 + (n++ % 50);
        wait(controller.saveRecord(record));
    }
}
BENCHMARK(BM_SaveOneChangedRecord)->Unit(benchmark::kMillisecond)->UseRealTime();

// A backup of a full data folder (five tables near their limit), made and then restored: each
// within a second.
void BM_BuildBackup(benchmark::State& state) {
    Folder folder;
    AppController controller(bench_definition(), folder.base());
    wait(controller.loadAll());
    std::size_t bytes = 0;
    for (auto _ : state)
        bytes = build_backup_json(controller).size();
    state.counters["MB"] = double(bytes) / 1e6;
}
BENCHMARK(BM_BuildBackup)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RestoreBackup(benchmark::State& state) {
    Folder folder;
    AppController controller(bench_definition(), folder.base());
    wait(controller.loadAll());
    // Made once outside the loop, so only the restore is timed. Each pass puts back the data the
    // backup was made from, which keeps the passes alike.
    const std::string backup = build_backup_json(controller);
    for (auto _ : state)
        wait(controller.restoreBackup(backup)); // reading, checking, and writing every file
    state.counters["MB"] = double(backup.size()) / 1e6;
}
BENCHMARK(BM_RestoreBackup)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reading and checking part of a restore alone.
void BM_ReadBackup(benchmark::State& state) {
    Folder folder;
    AppController controller(bench_definition(), folder.base());
    wait(controller.loadAll());
    const std::string backup = build_backup_json(controller);
    // The controller serves only to make the backup and supply the definition; the loop leaves its
    // store alone.
    for (auto _ : state)
        benchmark::DoNotOptimize(read_backup(controller.definition(), backup));
}
BENCHMARK(BM_ReadBackup)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName("Velmora");
    QCoreApplication::setApplicationName("Tessaly");
    // Set before any benchmark creates a controller, so that secrets stay in memory.
    set_secure_storage(std::make_shared<MemorySecureStorage>());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
