// The PDF bytes of printed documents, with the fonts already loaded (a print after the first):
// a one-page booking confirmation, and report documents that grow with their rows.
#include "exchange/document_layout.h"
#include "exchange/pdf_fonts.h"
#include "exchange/record_pdf.h"
#include "platform/assets.h"

#include <QCoroTask>
#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>

using namespace tessaly;

namespace {

// The local static loads the fonts on the first call, blocking until the coroutine ends, and later
// calls copy the kept result. A failed load is kept as well, so the application object and the
// assets folder must be in place before the first call.
std::optional<PdfFontSet> fonts() {
    static std::optional<PdfFontSet> set = QCoro::waitFor(load_pdf_fonts());
    return set;
}

const DocumentBusinessDetails business{"Velmora Halls", "12 Canal Road, Gulberg III, Lahore",
                                       "+92 42 3571 0000",
                                       "Advances are not refundable within 30 days of the event."};

// What build_confirmation_document gives for a booking with two payments.
PrintableDocument confirmation() {
    PrintableDocument doc;
    doc.title = "Booking confirmation";
    doc.number = "BK-0042";
    doc.issuedOn = "05 Mar 2026";
    doc.details = {{"Customer", "Orbit Expo House \u00B7 +92 300 8880013"},
                   {"Event", "Conference \u00B7 10 Mar 2026 \u00B7 Full day"},
                   {"Hall", "Crystal Hall"},
                   {"Guests", "250"},
                   {"Menu", "Royal: Chicken biryani, mutton korma, naan, kheer"}};
    // The number in braces that ends each section is the zero-based index of its right-aligned
    // column: 1 and 3 are both Amount. The amounts are ready-made text that must be kept in
    // agreement by hand: 300,000 + 60,000 + 40,000 - 500 gives the total of 399,500.
    doc.sections = {{std::nullopt,
                     {"Item", "Amount"},
                     {{"Food: 250 guests \u00D7 1,200", "300,000"},
                      {"Hall charges", "60,000"},
                      {"Decor, stage and extras", "40,000"},
                      {"Discount", "-500"}},
                     std::nullopt,
                     {1}},
                    {"Payments received",
                     {"Date", "Receipt", "Type", "Amount"},
                     {{"23 Feb 2026", "PR-0002", "Advance", "200,000"},
                      {"04 Mar 2026", "PR-0001", "Part payment", "100,000"}},
                     std::nullopt,
                     {3}}};
    // 399,500 less the payments of 200,000 and 100,000 leaves 99,500.
    doc.totals = {
        {"Total", "Rs 399,500"}, {"Received", "Rs 300,000"}, {"Balance due before the event", "Rs 99,500"}};
    doc.notes = "Stage on the left, flowers in white and gold.";
    doc.signatureLabels = {"Customer", "Hall manager"};
    return doc;
}

// A "Balances to collect" report of n rows and its total row.
PrintableDocument report(int n) {
    PrintableDocument doc;
    doc.title = "Balances to collect";
    doc.issuedOn = "05 Mar 2026";
    DocumentSection section;
    section.columns = {"Date", "Booking", "Customer", "Phone", "Total", "Received", "Balance"};
    section.rightAlignedColumns = {4, 5, 6};
    // Counting from 1 gives BK-1001 for the first row and BK-3000 for the 2,000th, so the number
    // keeps its length at the sizes measured.
    for (int i = 1; i <= n; ++i)
        section.rows.push_back({"10 Mar 2026", "BK-" + std::to_string(1000 + i),
                                "Customer " + std::to_string(i), "+92 300 88" + std::to_string(100000 + i),
                                "Rs 399,600", "Rs 300,000", "Rs 99,600"});
    // Fixed text whatever n is: 120 rows of Rs 399,600 make Rs 47,952,000.
    section.totalRow = DocumentRow{"Total", "", "", "", "Rs 47,952,000", "Rs 36,000,000", "Rs 11,952,000"};
    doc.sections.push_back(section);
    return doc;
}

void BM_ConfirmationPdf(benchmark::State& state) {
    // Document and fonts are prepared before the loop, so only the layout and the writing are
    // timed.
    PrintableDocument doc = confirmation();
    std::optional<PdfFontSet> set = fonts();
    for (auto _ : state) {
        DocumentLayout layout(doc, business, set);
        std::string pdf = write_document_pdf(layout, doc.title);
        benchmark::DoNotOptimize(pdf.data());
        // Assigned, not added up, so the counters show one document's figures however many
        // iterations run.
        state.counters["pages"] = layout.pageCount();
        state.counters["bytes"] = double(pdf.size());
    }
}
BENCHMARK(BM_ConfirmationPdf)->Unit(benchmark::kMillisecond);

void BM_ReportPdf(benchmark::State& state) {
    PrintableDocument doc = report(int(state.range(0)));
    std::optional<PdfFontSet> set = fonts();
    for (auto _ : state) {
        DocumentLayout layout(doc, business, set);
        std::string pdf = write_document_pdf(layout, doc.title);
        benchmark::DoNotOptimize(pdf.data());
        state.counters["pages"] = layout.pageCount();
    }
    // The row count is the N against which the linear fit requested at registration is computed.
    state.SetComplexityN(state.range(0));
}
// Each size is twice the one before, so a linear cost shows as a time that about doubles from step
// to step.
BENCHMARK(BM_ReportPdf)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// The measuring and paginating pass alone, without painting.
void BM_ReportLayout(benchmark::State& state) {
    PrintableDocument doc = report(int(state.range(0)));
    std::optional<PdfFontSet> set = fonts();
    for (auto _ : state) {
        DocumentLayout layout(doc, business, set);
        // Handing over the page count keeps the compiler from dropping the layout as unused.
        benchmark::DoNotOptimize(layout.pageCount());
    }
}
BENCHMARK(BM_ReportLayout)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plug-in when the application object is constructed, so this must come
    // first. A value already set in the environment wins.
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    set_assets_folder(std::filesystem::path(TESSALY_SOURCE_DIR) / "assets");
    // This first call does the loading, which keeps it out of every measured time.
    if (!fonts()) {
        std::fprintf(stderr, "the document fonts could not be loaded\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
