// Reading import files as large as the limits allow: a CSV of 200,000 data rows x 10 columns and an
// XLSX workbook whose first worksheet comes close to the 32 MiB part limit. Reports time, cells per
// second, MB/s and the peak memory the read adds, also as a multiple of the uncompressed input.
// Then hostile files within the limits: a small workbook whose one long shared string 200,000 cells
// show, and CSV header rows of a million headings and of 15 million empty cells.
// Last the rows made into records: 20,000 booking rows checked against the booking rules in a store
// of 10,000 bookings, and the long shared string taken into the notes of every row.

#include "exchange/import/import_reader.h"
#include "exchange/import_rows.h"
#include "platform/secure_storage.h"
#include "records/app_controller.h"
#include "records/errors.h"
#include "records/hall/hall_definition.h"
#include "tests/import/zip_builder.h"
#include "tests/support/async.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <fstream>
#include <malloc.h>
#include <stdexcept>
#include <string>

namespace {

using namespace tessaly;

constexpr std::size_t csv_rows = 200'000;
constexpr std::size_t sheet_limit = 32 * 1024 * 1024;

const char* const names[] = {"Anna Iyer", "Bo Lee",    "C. Rao",   "Dev Jain", "Esha Khan",
                             "F. Shah",   "Gita Nair", "Hari Das", "Isha Sen", "Jai Verma"};
const char* const halls[] = {"Grand", "Lotus", "Garden", "Terrace"};
const char* const statuses[] = {"Confirmed", "Tentative", "Completed", "Cancelled"};

std::string csv_file() {
    std::string csv = "Number,Customer name,Phone,Hall,Event date,Slot,Guests,Total,Status,Notes\r\n";
    csv.reserve(max_import_file_size);
    const auto field = [&](const std::string& text, char end = ',') {
        csv += text;
        csv += end;
    };
    for (std::size_t i = 0; i < csv_rows; ++i) {
        field(std::to_string(100000 + i));
        field(i % 7 == 0 ? "\"Lee, Bo\"" : names[i % 10]);
        field(std::to_string(90000000 + i * 37 % 9000000));
        field(halls[i % 4]);
        field(std::to_string(1 + i % 28) + "/" + std::to_string(1 + i % 12) + "/2025");
        field(i % 2 ? "Evening" : "Day");
        field(std::to_string(50 + i % 450));
        field(i % 5 ? std::to_string(1000 + i % 9000) + ".50" : "\"1,500\"");
        field(statuses[i % 4]);
        field(i % 3 ? "" : "\"stage, lights\"", '\n');
    }
    if (csv.size() > max_import_file_size) throw std::runtime_error("the generated CSV is too large");
    return csv;
}

struct Workbook {
    std::string file;
    std::size_t uncompressed = 0;
    std::size_t cells = 0;
};

std::string column_name(std::size_t column) {
    return std::string(1, static_cast<char>('A' + column));
}

Workbook xlsx_file() {
    std::vector<std::string> strings(std::begin(names), std::end(names));
    for (int i = 0; i < 5000; ++i)
        strings.push_back("Customer " + std::to_string(i));
    const std::vector<std::string> headers{"Number", "Customer", "Hall",    "Event date", "Slot",
                                           "Guests", "Total",    "Advance", "Paid",       "Status"};
    const std::size_t header_base = strings.size();
    strings.insert(strings.end(), headers.begin(), headers.end());
    const std::size_t hall_base = strings.size();
    strings.insert(strings.end(), std::begin(halls), std::end(halls));

    std::string rows = "<row r=\"1\">";
    for (std::size_t c = 0; c < headers.size(); ++c)
        rows += "<c r=\"" + column_name(c) + "1\" t=\"s\"><v>" + std::to_string(header_base + c) + "</v></c>";
    rows += "</row>";
    std::size_t cells = headers.size();
    const std::string closing = "</sheetData></worksheet>";
    for (std::size_t r = 2;; ++r) {
        const std::string n = std::to_string(r);
        const auto cell = [&](std::size_t c, const std::string& attributes, const std::string& value) {
            return "<c r=\"" + column_name(c) + n + "\"" + attributes + "><v>" + value + "</v></c>";
        };
        std::string row = "<row r=\"" + n + "\">";
        row += cell(0, "", n);
        row += cell(1, " t=\"s\"", std::to_string(r % 5010));
        row += cell(2, " t=\"s\"", std::to_string(hall_base + r % 4));
        row += cell(3, " s=\"1\"", std::to_string(45000 + r % 700));
        row += "<c r=\"" + column_name(4) + n + "\" t=\"inlineStr\"><is><t>" +
               (r % 2 ? "Evening" : "Full day") + "</t></is></c>";
        row += cell(5, "", std::to_string(50 + r % 450));
        row += cell(6, "", std::to_string(100000 + r % 90000) + ".5");
        row += cell(7, "", std::to_string(r % 50000));
        row += cell(8, " t=\"b\"", r % 3 ? "1" : "0");
        row += cell(9, " t=\"s\"", std::to_string(r % 10));
        row += "</row>";
        if (rows.size() + row.size() + closing.size() + 200 > sheet_limit) break;
        rows += row;
        cells += headers.size();
    }

    const std::string styles =
        "<styleSheet><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs></styleSheet>";
    std::map<std::string, std::string> parts{{"xl/worksheets/sheet1.xml", test::sheet_xml(rows)},
                                             {"xl/sharedStrings.xml", test::shared_strings_xml(strings)},
                                             {"xl/styles.xml", styles}};
    Workbook workbook;
    for (const auto& [name, xml] : parts)
        workbook.uncompressed += xml.size();
    workbook.uncompressed += 600; // the default workbook part and its relationships
    workbook.cells = cells;
    workbook.file = test::make_workbook(std::move(parts));
    if (workbook.file.size() > max_import_file_size)
        throw std::runtime_error("the generated XLSX is too large");
    return workbook;
}

long status_kilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    const std::string prefix = std::string(field) + ":";
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(prefix)) return std::stol(line.substr(prefix.size()));
    return -1;
}

// The resident memory a read adds on top of what the process held before it (the input included).
class PeakMemory {
public:
    PeakMemory() {
        malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5"; // resets the high-water mark
        baseline_ = status_kilobytes("VmRSS");
    }
    double megabytes() const { return static_cast<double>(status_kilobytes("VmHWM") - baseline_) / 1024.0; }

private:
    long baseline_ = 0;
};

// `uncompressed`: the text read, which for a workbook is the sum of its XML parts.
void report(benchmark::State& state, const PeakMemory& peak, std::size_t cells, std::size_t uncompressed) {
    const auto iterations = static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(uncompressed) * state.iterations());
    state.counters["cells"] = static_cast<double>(cells);
    state.counters["cells/s"] =
        benchmark::Counter(static_cast<double>(cells) * iterations, benchmark::Counter::kIsRate);
    state.counters["text_MB"] = static_cast<double>(uncompressed) / 1e6;
    state.counters["peak_MB"] = peak.megabytes() * 1024 * 1024 / 1e6;
    state.counters["peak_x"] = peak.megabytes() * 1024 * 1024 / static_cast<double>(uncompressed);
}

void BM_ReadCsv(benchmark::State& state) {
    const std::string file = csv_file();
    const PeakMemory peak;
    std::size_t cells = 0;
    for (auto _ : state) {
        const ImportTable table = read_import_file(file, "bookings.csv");
        cells = (table.rows().size() + 1) * table.headers().size();
        benchmark::DoNotOptimize(table.rows().data());
    }
    report(state, peak, cells, file.size());
}

void BM_ReadXlsx(benchmark::State& state) {
    const Workbook workbook = xlsx_file();
    const PeakMemory peak;
    std::size_t cells = 0;
    for (auto _ : state) {
        const ImportTable table = read_import_file(workbook.file, "bookings.xlsx");
        cells = (table.rows().size() + 1) * table.headers().size();
        benchmark::DoNotOptimize(table.rows().data());
    }
    if (cells != workbook.cells) state.SkipWithError("the workbook did not read back whole");
    state.counters["file_MB"] = static_cast<double>(workbook.file.size()) / 1e6;
    report(state, peak, cells, workbook.uncompressed);
}

// Excel's largest cell text, 32,767 characters, as the one shared string of 200,000 cells.
void BM_ReadSharedStringBomb(benchmark::State& state) {
    std::string rows;
    for (int i = 0; i < 200'000; ++i)
        rows += R"(<row><c t="s"><v>0</v></c></row>)";
    const std::string sheet = test::sheet_xml(rows);
    const std::string strings = test::shared_strings_xml({std::string(32'767, 'x')});
    const std::string file =
        test::make_workbook({{"xl/worksheets/sheet1.xml", sheet}, {"xl/sharedStrings.xml", strings}});
    const PeakMemory peak;
    std::size_t cells = 0;
    for (auto _ : state) {
        const ImportTable table = read_import_file(file, "bomb.xlsx");
        cells = table.rows().size() + 1;
        benchmark::DoNotOptimize(table.rows().data());
    }
    state.counters["file_KB"] = static_cast<double>(file.size()) / 1e3;
    report(state, peak, cells, sheet.size() + strings.size());
}

// The header row alone: `state.range(0)` headings h1, h2 ... or, with range(1), one heading and
// then commas as far as 15 MB go.
void BM_ReadWideCsvHeader(benchmark::State& state) {
    std::string file;
    if (state.range(1)) {
        file = "Name" + std::string(max_import_file_size - 9, ',') + "\n1,2\n";
    } else {
        for (std::int64_t i = 1; i <= state.range(0); ++i) {
            file += i == 1 ? "h" : ",h";
            file += std::to_string(i);
        }
        file += "\n1,2\n";
    }
    const PeakMemory peak;
    std::size_t cells = 0;
    for (auto _ : state) {
        const ImportTable table = read_import_file(file, "wide.csv");
        cells = table.headers().size();
        benchmark::DoNotOptimize(table.rows().data());
    }
    report(state, peak, cells, file.size());
}

// A store with halls and bookings, in a data folder of its own.
class BookingStore {
public:
    static constexpr int halls = 20;
    static constexpr int stored = 10'000;

    BookingStore() {
        RecordStore& store = controller_.store();
        for (int h = 0; h < halls; ++h)
            store.putRecord(
                Record{"halls", "hall" + std::to_string(h), {{"name", "Hall " + std::to_string(h)}}});
        for (int i = 0; i < stored; ++i)
            store.putRecord(Record{"bookings",
                                   "stored" + std::to_string(i),
                                   {{"customer", "Stored " + std::to_string(i)},
                                    {"phone", "0300"},
                                    {"hall", "hall" + std::to_string(i % halls)},
                                    {"date", date_key(first_day + std::chrono::days(i / halls))},
                                    {"slot", "Dinner"},
                                    {"guests", 100},
                                    {"status", "Confirmed"},
                                    {"number", "BK-" + std::to_string(i + 1)}}});
        store.setCounter("bookings", stored);
        before_ = store;
    }
    AppController& controller() { return controller_; }
    void reset() { controller_.store() = before_; }

    static constexpr std::chrono::sys_days first_day = std::chrono::year{2026} / 1 / 1;

private:
    QTemporaryDir dir_;
    AppController controller_{hall_definition(), path_from_utf8(dir_.path().toStdString())};
    RecordStore before_;
};

// 20,000 rows over the halls and days of the stored bookings and beyond. With range(0) 0, every row
// takes a free slot and all are imported and saved; with 1, a quarter of them take a stored
// booking's slot or the whole day and a quarter a slot that a row above took, and about half are.
void BM_ImportBookingRows(benchmark::State& state) {
    const bool collide = state.range(0) != 0;
    BookingStore bookings;
    std::string csv = "Customer name,Phone,Hall,Event date,Slot,Guests,Status,Notes\n";
    for (int i = 0; i < 20'000; ++i) {
        const int day =
            collide ? i / BookingStore::halls % 750 : BookingStore::stored / BookingStore::halls + i;
        const char* slot = i % 4 == 0 ? "Dinner" : i % 8 == 1 ? "Full day" : "Lunch";
        csv += "Customer " + std::to_string(i) + ",0301 " + std::to_string(i) + ",Hall " +
               std::to_string(i % BookingStore::halls) + "," +
               date_key(BookingStore::first_day + std::chrono::days(day)) + "," + slot +
               ",120,Tentative,Stage\n";
    }
    const ImportTable table = read_import_file(csv, "bookings.csv");
    std::size_t imported = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bookings.reset();
        state.ResumeTiming();
        imported = test::run(import_rows(bookings.controller(), *hall_definition().table("bookings"), table))
                       .imported;
    }
    state.counters["rows"] = static_cast<double>(table.rows().size());
    state.counters["imported"] = static_cast<double>(imported);
}

// The small workbook whose one 32,767-character string 199,999 rows show, here as the notes of as
// many bookings on different days: the import stops once the notes pass what the table's file can
// hold, instead of copying 6.5 GB of text.
void BM_ImportSharedStringBomb(benchmark::State& state) {
    BookingStore bookings;
    // Headings, then rows of a number as the customer, a phone, "Hall 0", a date-styled day, the note
    // and the guests.
    std::string rows = "<row><c t=\"s\"><v>2</v></c><c t=\"s\"><v>3</v></c><c t=\"s\"><v>4</v></c>"
                       "<c t=\"s\"><v>5</v></c><c t=\"s\"><v>6</v></c><c t=\"s\"><v>7</v></c></row>";
    for (int i = 0; i < 199'999; ++i)
        rows += "<row><c><v>" + std::to_string(i) +
                "</v></c><c><v>1</v></c><c t=\"s\"><v>1</v></c><c s=\"1\"><v>" + std::to_string(47'000 + i) +
                "</v></c><c t=\"s\"><v>0</v></c><c><v>50</v></c></row>";
    const std::string styles =
        "<styleSheet><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs></styleSheet>";
    const std::string file =
        test::make_workbook({{"xl/worksheets/sheet1.xml", test::sheet_xml(rows)},
                             {"xl/sharedStrings.xml",
                              test::shared_strings_xml({std::string(32'767, 'x'), "Hall 0", "Customer name",
                                                        "Phone", "Hall", "Event date", "Notes", "Guests"})},
                             {"xl/styles.xml", styles}});
    const ImportTable table = read_import_file(file, "bomb.xlsx");
    const PeakMemory peak;
    for (auto _ : state) {
        state.PauseTiming();
        bookings.reset();
        state.ResumeTiming();
        try {
            test::run(import_rows(bookings.controller(), *hall_definition().table("bookings"), table));
            state.SkipWithError("the import was not stopped");
            break;
        } catch (const ValidationError&) {
        }
    }
    state.counters["rows"] = static_cast<double>(table.rows().size());
    state.counters["file_KB"] = static_cast<double>(file.size()) / 1e3;
    state.counters["peak_MB"] = peak.megabytes() * 1024 * 1024 / 1e6;
}

BENCHMARK(BM_ReadCsv)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ReadXlsx)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ReadSharedStringBomb)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ReadWideCsvHeader)
    ->Args({1'000'000, 0})
    ->Args({15'000'000, 1})
    ->ArgNames({"cells", "commas"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_ImportBookingRows)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("collide")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK(BM_ImportSharedStringBomb)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    set_secure_storage(std::make_shared<MemorySecureStorage>());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
