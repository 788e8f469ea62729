// Feeds the sync client with answers of a service that says anything at all: the answers to a
// cycle's pulls and pushes, blobs to open, and single answers with their status.
//
// The first byte chooses what the rest is:
//   0  answers to a whole cycle, separated by a line "==", each optionally starting with a line
//      "status NNN"; a pulled item whose "blob" is a text starting with "plain:" has the rest of
//      that text encrypted under the device's key first, so that the envelopes inside are reached;
//   1  a blob to open under the device's key;
//   2  one answer body, the second byte choosing its status.

#include "platform/crypto.h"
#include "platform/crypto_encoding.h"
#include "platform/secure_storage.h"
#include "records/file_store.h"
#include "records/record_store.h"
#include "records/sync_engine.h"
#include "records/text_utils.h"
#include "sync/sync_client.h"
#include "sync/sync_http_api.h"
#include "sync/sync_keys.h"
#include "tests/support/async.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <string>
#include <string_view>

namespace {

using namespace tessaly;

const Key256 cipherKey = [] {
    Key256 k{};
    for (std::size_t i = 0; i < k.size(); ++i)
        k[i] = std::uint8_t(i * 7 + 1);
    return k;
}();

const AppDefinition& definition() {
    static const AppDefinition d = [] {
        AppDefinition a;
        a.slug = "tessaly";
        TableDefinition halls;
        halls.key = "halls";
        halls.fields = {{"name", "Name", FieldKind::text}};
        TableDefinition bookings;
        bookings.key = "bookings";
        bookings.numberPrefix = "BK-";
        bookings.fields = {{"customer", "Customer", FieldKind::text}};
        a.tables = {halls, bookings};
        return a;
    }();
    return d;
}

class AnswerQueue : public SyncTransport {
public:
    std::deque<SyncHttpAnswer> answers;
    QCoro::Task<SyncHttpAnswer> post(std::string, std::string) override {
        if (answers.empty()) throw std::runtime_error("no more answers");
        SyncHttpAnswer a = std::move(answers.front());
        answers.pop_front();
        co_return a;
    }
};

struct World {
    World() {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "sync_fuzz";
            static char* argv[] = {name, nullptr};
            new QCoreApplication(argc, argv);
        }
        files = std::make_unique<FileStore>(FileStore::forApp("tessaly", dir.path().toStdString()));
        statePath = run(files->dataFolder()) / "sync-state.json.json";
    }
    // A device with sync on, as every input finds it.
    void reset() {
        storage->values.clear();
        storage->values["vm.account.v1"] = "fuzz@example.com";
        storage->values["vm.device.v1"] = "abcdefghijklmnopqrstuvwxyz012345";
        storage->values["vm.sync.v1"] =
            R"({"k":")" + base64_encode(cipherKey) + R"(","m":")" + base64_encode(cipherKey) + R"("})";
        std::ofstream state(statePath, std::ios::binary | std::ios::trunc);
        state << R"({"on":true,"v":"V","cursor":0,"shadow":{"halls/h1":"00"},"joined":true})";
    }
    template <typename T> static T run(QCoro::Task<T> task) { return test::run(std::move(task)); }

    QTemporaryDir dir;
    std::unique_ptr<FileStore> files;
    std::shared_ptr<MemorySecureStorage> storage = std::make_shared<MemorySecureStorage>();
    std::filesystem::path statePath;
};

World& world() {
    static World* w = new World; // kept for the process: its thread and folder serve every input
    return *w;
}

// "plain:" blobs become real ones, so that the fuzzer reaches what lies inside them.
std::string with_real_blobs(std::string_view body) {
    std::optional<json::value> v = parse_json_text(body);
    if (!v || !v->is_object()) return std::string(body);
    json::value* items = v->get_object().if_contains("items");
    if (!items || !items->is_array()) return std::string(body);
    for (json::value& item : items->get_array()) {
        if (!item.is_object()) continue;
        json::value* blob = item.get_object().if_contains("blob");
        if (!blob || !blob->is_string() || !blob->get_string().starts_with("plain:")) continue;
        *blob = encrypt_blob(platform_crypto(), cipherKey, std::string_view(blob->get_string()).substr(6));
    }
    return to_json_text(*v);
}

void check_store(const RecordStore& store) {
    for (const auto& [key, table] : store.tables)
        for (const Record& r : table)
            if (r.values.contains("id") || r.table != key) std::abort();
}

void check_state(const json::object& state) {
    if (state.contains("k") || state.contains("m")) std::abort(); // keys never reach the file
    if (const json::value* cursor = state.if_contains("cursor"))
        if (!cursor->is_int64() || cursor->get_int64() < 0) std::abort();
}

void fuzz_cycle(std::string_view input) {
    World& w = world();
    auto transport = std::make_shared<AnswerQueue>();
    while (!input.empty()) {
        std::size_t end = input.find("\n==\n");
        std::string_view chunk = input.substr(0, end);
        input = end == std::string_view::npos ? std::string_view() : input.substr(end + 4);
        int status = 200;
        if (chunk.starts_with("status ") && chunk.size() >= 10) {
            status = std::atoi(std::string(chunk.substr(7, 3)).c_str());
            chunk.remove_prefix(std::min(chunk.size(), std::size_t(11)));
        }
        transport->answers.push_back({status, with_real_blobs(chunk)});
    }
    w.reset();
    SyncClientSetup setup;
    setup.transport = transport;
    setup.baseAddress = "https://sync.test/api/sync/";
    setup.checkText = "tessaly-fuzz-check-21";
    setup.secureStorage = w.storage;
    setup.nowMillis = [] { return 1'767'225'600'000LL; };
    SyncClient client(*w.files, std::move(setup));
    RecordStore store;
    store.putRecord(Record{"halls", "h1", {{"name", "Grand"}}});
    store.putRecord(Record{"bookings", "b1", {{"customer", "Asha"}}});
    store.setCounter("bookings", 3);
    SyncLocalData local(definition(), store);
    try {
        World::run(client.runCycle(local));
    } catch (const SyncError& e) {
        if (e.message().empty()) std::abort();
    }
    check_store(store);
    check_state(client.state());
    if (store.counter("bookings") < 3) std::abort(); // counters never go down
}

void fuzz_blob(std::string_view input) {
    std::optional<std::string> text = decrypt_blob(platform_crypto(), cipherKey, input);
    if (text) {
        if (!is_valid_utf8(*text)) std::abort();
        parse_json_text(*text);
    }
    if (std::optional<Bytes> bytes = base64_decode(input); bytes && base64_encode(*bytes) != input)
        std::abort();
    if (std::optional<Bytes> bytes = base64url_decode_unpadded(input);
        bytes && base64url_encode_unpadded(*bytes) != input)
        std::abort();
}

void fuzz_answer(std::string_view input) {
    static const int statuses[] = {200, 201, 204, 301, 302, 400, 401, 404, 409, 429, 500, 503};
    if (input.empty()) return;
    const int status = statuses[std::uint8_t(input[0]) % std::size(statuses)];
    try {
        json::object answer = read_sync_answer({status, std::string(input.substr(1))});
        if (status >= 400) std::abort();
    } catch (const SyncError& e) {
        if (status < 400 || e.message().empty()) std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
    case 0:
        fuzz_cycle(input);
        break;
    case 1:
        fuzz_blob(input);
        break;
    default:
        fuzz_answer(input);
        break;
    }
    return 0;
}
