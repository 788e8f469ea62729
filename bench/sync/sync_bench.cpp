// A sync cycle over 20,000 records of which none changed (the work that every periodic sync
// does), the reading of the largest answer the client takes, and the derivation of the sync keys
// against OpenSSL's own PBKDF2.
#include "platform/crypto.h"
#include "platform/secure_storage.h"
#include "records/file_store.h"
#include "records/record_store.h"
#include "records/sync_engine.h"
#include "sync/sync_client.h"
#include "sync/sync_http_api.h"
#include "sync/sync_keys.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <malloc.h>

using namespace tessaly;

namespace {

template <typename T> T wait(QCoro::Task<T> task) {
    return QCoro::waitFor(std::move(task));
}

const AppDefinition& bench_definition() {
    static const AppDefinition def = [] {
        AppDefinition d;
        d.slug = "tessaly";
        for (const char* key : {"bookings", "halls", "payments"}) {
            TableDefinition t;
            t.key = key;
            t.fields = {{"customer", "Customer", FieldKind::text}};
            d.tables.push_back(t);
        }
        return d;
    }();
    return def;
}

// Booking-like records: a dozen values of every kind.
void fill(RecordStore& store, int count) {
    for (int i = 0; i < count; ++i) {
        const char* table = i % 10 < 7 ? "bookings" : i % 10 < 9 ? "payments" : "halls";
        store.putRecord(Record{table,
                               "mk2x9a" + std::to_string(100000 + i),
                               {{"customer", "Customer " + std::to_string(i) + " (Walima)"},
                                {"phone", "+92 300 888" + std::to_string(i % 10000)},
                                {"hall", "mk2x9ahall1"},
                                {"date", "2026-03-" + std::to_string(10 + i % 18)},
                                {"slot", "Dinner"},
                                {"guests", 100 + i % 700},
                                {"rate", 2600.0},
                                {"hallcharge", 150000.0},
                                {"extras", 40000},
                                {"status", "Confirmed"},
                                {"notes", "Stage with flowers, sound system, \"gold\" theme"},
                                {"number", "BK-" + std::to_string(i + 1)}}});
    }
}

// A service that has nothing new and takes everything.
class QuietService : public SyncTransport {
public:
    QCoro::Task<SyncHttpAnswer> post(std::string address, std::string body) override {
        if (address.ends_with("/push")) {
            std::optional<json::value> request = parse_json_text(body);
            json::array accepted;
            for (const json::value& item : request->at("items").as_array())
                accepted.push_back(item.at("k"));
            seq += std::int64_t(accepted.size());
            co_return SyncHttpAnswer{200, to_json_text(json::object{{"accepted", accepted}, {"seq", seq}})};
        }
        co_return SyncHttpAnswer{
            200, to_json_text(json::object{{"verifier", "V"}, {"items", json::array()}, {"seq", seq}})};
    }
    std::int64_t seq = 0;
};

void BM_UnchangedCycle(benchmark::State& state) {
    QTemporaryDir dir;
    FileStore files = FileStore::forApp("tessaly", dir.path().toStdString());
    auto storage = std::make_shared<MemorySecureStorage>();
    storage->values["vm.account.v1"] = "bench@example.com";
    storage->values["vm.sync.v1"] =
        R"({"k":"AQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQE=","m":"AgICAgICAgICAgICAgICAgICAgICAgICAgICAgICAgI="})";
    wait(write_json_document_atomically(files, "sync-state.json",
                                        R"({"on":true,"v":"V","cursor":0,"shadow":{}})"));
    SyncClientSetup setup;
    setup.transport = std::make_shared<QuietService>();
    setup.baseAddress = "https://sync.test/api/sync/";
    setup.checkText = "tessaly-bench-check-1";
    setup.secureStorage = storage;
    SyncClient client(files, std::move(setup));
    RecordStore store;
    fill(store, int(state.range(0)));
    SyncLocalData local(bench_definition(), store);
    wait(client.runCycle(local)); // the first cycle pushes everything and fills the shadow
    for (auto _ : state) {
        int applied = wait(client.runCycle(local));
        benchmark::DoNotOptimize(applied);
    }
    state.counters["records"] = double(state.range(0));
}
BENCHMARK(BM_UnchangedCycle)->Arg(20'000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Bytes of the heap in use.
std::size_t heap_in_use() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Decodes and checks a pull answer as the client does it, and tells the memory of a sync that
// reads it: the answer as it came, and what it decodes to.
void decode_pull_answer(benchmark::State& state, const SyncHttpAnswer& answer) {
    double decoded = 0;
    for (auto _ : state) {
        const std::size_t before = heap_in_use();
        json::object object = read_sync_answer(answer);
        check_sync_answer("pull", object);
        decoded = std::max(decoded, double(heap_in_use() - std::min(before, heap_in_use())));
        benchmark::DoNotOptimize(object);
    }
    state.counters["answer_MiB"] = double(answer.body.size()) / (1024 * 1024);
    state.counters["decoded_MiB"] = decoded / (1024 * 1024);
}

// A pull page of 150 items whose blobs fill the answer up to the size bound.
void BM_LargestAnswer(benchmark::State& state) {
    constexpr std::size_t items = 150;
    const std::size_t blobSize = (maxSyncAnswerSize - 1024) / items - 160; // what the members around it leave
    json::array list;
    for (std::size_t i = 0; i < items; ++i)
        list.push_back(json::object{{"k", std::string(64, 'a')},
                                    {"rev", 1},
                                    {"del", false},
                                    {"blob", std::string(blobSize, char('A' + i % 26))}});
    const SyncHttpAnswer answer{200,
                                to_json_text(json::object{{"items", list}, {"seq", 150}, {"more", false}})};
    list = {};
    decode_pull_answer(state, answer);
}
BENCHMARK(BM_LargestAnswer)->Unit(benchmark::kMillisecond)->UseRealTime();

// The answer that decodes to the most memory for its size: as many values as the client takes.
void BM_DensestAnswer(benchmark::State& state) {
    std::string text = R"({"items":[)";
    for (std::size_t i = 0; i + 4 < maxSyncAnswerValues; ++i)
        text += "0,";
    decode_pull_answer(state, SyncHttpAnswer{200, text + "0]}"});
}
BENCHMARK(BM_DensestAnswer)->Unit(benchmark::kMillisecond)->UseRealTime();

const Bytes salt(16, 0x5a);

void BM_DeriveSyncKey(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(wait(derive_sync_key(platform_crypto(), "correct horse battery", salt)));
}
BENCHMARK(BM_DeriveSyncKey)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same loop without its pauses: what the pauses cost is the difference.
void BM_DeriveSyncKeyWithoutPauses(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(wait(pbkdf2_hmac_yielding(platform_crypto(), "correct horse battery", salt,
                                                           syncKeyIterations, 64, Pbkdf2Pauses{0})));
}
BENCHMARK(BM_DeriveSyncKeyWithoutPauses)->Unit(benchmark::kMillisecond)->UseRealTime();

// The derivation yielding to the event loop at the same places but without sleeping.
void BM_DeriveSyncKeyYieldingWithoutSleeping(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(
            wait(pbkdf2_hmac_yielding(platform_crypto(), "correct horse battery", salt, syncKeyIterations, 64,
                                      Pbkdf2Pauses{2000, std::chrono::milliseconds(0)})));
}
BENCHMARK(BM_DeriveSyncKeyYieldingWithoutSleeping)->Unit(benchmark::kMillisecond)->UseRealTime();

// The 58 pauses alone, as the derivation makes them.
void BM_FiftyEightPauses(benchmark::State& state) {
    auto pauses = []() -> QCoro::Task<void> {
        for (int i = 0; i < 58; ++i) {
            QTimer pause;
            pause.setTimerType(Qt::PreciseTimer);
            pause.setSingleShot(true);
            pause.start(1);
            co_await pause;
        }
    };
    for (auto _ : state)
        wait(pauses());
}
BENCHMARK(BM_FiftyEightPauses)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenSslPbkdf2(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(platform_crypto().pbkdf2HmacSha256(as_bytes("correct horse battery"), salt,
                                                                    syncKeyIterations, 64));
}
BENCHMARK(BM_OpenSslPbkdf2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    set_secure_storage(std::make_shared<MemorySecureStorage>());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
