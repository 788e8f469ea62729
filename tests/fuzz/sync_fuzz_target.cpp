// Feeds the sync client with answers of a service that says anything at all: the answers to a
// cycle's pulls and pushes, blobs to open, and single answers with their status.
//
// The first byte chooses what the rest is:
//   0  answers to a whole cycle, separated by a line "==", each optionally starting with a line
//      "status NNN"; a pulled item whose "blob" is a text starting with "plain:" has the rest of
//      that text encrypted under the device's key first, so that the envelopes inside are reached;
//   1  a blob to open under the device's key;
//   2  one answer body, the second byte choosing its status (its value modulo 12) and the
//      operation it answers (the value divided by 12, modulo 4: state, pull, push, init).
//
// Besides not crashing, the client keeps its promises: no key in the state, a cursor that is a
// whole number from 0, counters that never go down; an answer that can't be read changes nothing;
// only an envelope whose "json" is null deletes; an envelope older than the revision seen for its
// key is not applied; the service's error text is shown only as one short line of printable text.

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
#include <set>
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
        state << R"({"on":true,"v":"V","cursor":0,"shadow":{"halls/h1":"00"},"joined":true,)"
              << R"("revs":{"halls/h1":)" << seenRevisionOfH1 << "}}";
    }
    template <typename T> static T run(QCoro::Task<T> task) { return test::run(std::move(task)); }

    // The revision the device has seen of halls/h1, which the store holds unchanged by this device.
    static constexpr long long seenRevisionOfH1 = 5;

    QTemporaryDir dir;
    std::unique_ptr<FileStore> files;
    std::shared_ptr<MemorySecureStorage> storage = std::make_shared<MemorySecureStorage>();
    std::filesystem::path statePath;
};

World& world() {
    static World* w = new World; // kept for the process: its thread and folder serve every input
    return *w;
}

// What the "plain:" envelopes of an answer hold, for the promises about deletions and revisions.
struct PlainEnvelopes {
    std::set<std::string> deleted; // keys of envelopes whose "json" is null
    // For halls/h1: whether an envelope may replace it (revision 0 or at least the one seen).
    bool mayChangeH1 = false;
};

void note_envelope(std::string_view text, PlainEnvelopes& seen) {
    std::optional<json::value> v = parse_json_text(text);
    if (!v || !v->is_object()) return;
    const json::object& envelope = v->get_object();
    const json::value* key = envelope.if_contains("key");
    if (!key) return;
    const std::string k = value_text_form(*key);
    const json::value* json = envelope.if_contains("json");
    if (json && json->is_null()) seen.deleted.insert(k);
    if (k != "halls/h1") return;
    const json::value* rev = envelope.if_contains("rev");
    const bool revisionless = !rev || rev->is_null() || (rev->is_int64() && rev->get_int64() == 0);
    if (revisionless || (rev->is_int64() && rev->get_int64() >= World::seenRevisionOfH1) || rev->is_uint64())
        seen.mayChangeH1 = true;
}

// "plain:" blobs become real ones, so that the fuzzer reaches what lies inside them.
std::string with_real_blobs(std::string_view body, PlainEnvelopes& seen) {
    std::optional<json::value> v = parse_json_text(body);
    if (!v || !v->is_object()) return std::string(body);
    json::value* items = v->get_object().if_contains("items");
    if (!items || !items->is_array()) return std::string(body);
    for (json::value& item : items->get_array()) {
        if (!item.is_object()) continue;
        json::value* blob = item.get_object().if_contains("blob");
        if (!blob || !blob->is_string() || !blob->get_string().starts_with("plain:")) continue;
        const std::string_view plain = std::string_view(blob->get_string()).substr(6);
        note_envelope(plain, seen);
        *blob = encrypt_blob(platform_crypto(), cipherKey, plain);
    }
    return to_json_text(*v);
}

// Whether the client may read the answer as one of the operation's.
bool readable(std::string_view operation, const SyncHttpAnswer& answer) {
    try {
        check_sync_answer(operation, read_sync_answer(answer));
        return true;
    } catch (const SyncError&) {
        return false;
    }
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
    PlainEnvelopes envelopes;
    while (!input.empty()) {
        std::size_t end = input.find("\n==\n");
        std::string_view chunk = input.substr(0, end);
        input = end == std::string_view::npos ? std::string_view() : input.substr(end + 4);
        int status = 200;
        if (chunk.starts_with("status ") && chunk.size() >= 10) {
            status = std::atoi(std::string(chunk.substr(7, 3)).c_str());
            chunk.remove_prefix(std::min(chunk.size(), std::size_t(11)));
        }
        transport->answers.push_back({status, with_real_blobs(chunk, envelopes)});
    }
    // The first answer is the first pull's; any later one may be a push's.
    const bool firstPullReadable =
        !transport->answers.empty() && readable("pull", transport->answers.front());
    bool anyPushReadable = false;
    for (std::size_t i = 1; i < transport->answers.size(); ++i)
        anyPushReadable = anyPushReadable || readable("push", transport->answers[i]);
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
    const std::string before = to_json_text(store.tableRecords("halls").find("h1")->values);
    SyncLocalData local(definition(), store);
    try {
        World::run(client.runCycle(local));
    } catch (const SyncError& e) {
        if (e.message().empty()) std::abort();
    }
    check_store(store);
    check_state(client.state());
    if (store.counter("bookings") < 3) std::abort(); // counters never go down
    // An answer that can't be read changes nothing: the first pull's, before anything was applied.
    if (!firstPullReadable &&
        (store.tableRecords("bookings").size() != 1 || store.tableRecords("halls").size() != 1 ||
         client.state().contains("adopt") || client.state().contains("unopened")))
        std::abort();
    // Only a push answer that was read adopts anything.
    if (const json::value* adopt = client.state().if_contains("adopt");
        adopt && adopt->is_array() && !adopt->get_array().empty() && !anyPushReadable)
        std::abort();
    // Only an envelope without a record deletes.
    if (!store.recordById("bookings", "b1") && !envelopes.deleted.count("bookings/b1")) std::abort();
    if (!store.recordById("halls", "h1") && !envelopes.deleted.count("halls/h1")) std::abort();
    // An older copy of halls/h1 than the one seen here is not brought back.
    const Record* h1 = store.recordById("halls", "h1");
    if (h1 && !envelopes.mayChangeH1 && to_json_text(h1->values) != before) std::abort();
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
    static const char* operations[] = {"state", "pull", "push", "init"};
    if (input.empty()) return;
    const std::uint8_t choice = std::uint8_t(input[0]);
    const int status = statuses[choice % std::size(statuses)];
    const std::string operation = operations[(choice / std::size(statuses)) % std::size(operations)];
    const SyncHttpAnswer answer{status, std::string(input.substr(1))};
    const bool bodyRead = operation != "init";
    try {
        json::object object = read_sync_answer(answer, bodyRead);
        if (status < 200 || status >= 300) std::abort(); // a redirect or a failure is never an answer
        if (bodyRead) check_sync_answer(operation, object);
        // What was taken holds the members the operation reads, of their kinds.
        const json::value* seq = object.if_contains("seq");
        if (seq && !seq->is_null() && !(seq->is_int64() && seq->get_int64() >= 0) && !seq->is_uint64())
            std::abort();
        if (operation == "pull" && !object.at("items").is_array()) std::abort();
        if (operation == "push" && !object.at("accepted").is_array()) std::abort();
        if (operation == "state" && !object.at("ready").is_bool()) std::abort();
    } catch (const SyncError& e) {
        const std::string& m = e.message();
        if (m.empty()) std::abort();
        if (status >= 400 && m != "Sync failed (" + std::to_string(status) + ")." &&
            m != answerTooLargeMessage) {
            // The service's own text: one short line of printable text.
            if (utf16_length(m) > maxServiceErrorLength || !is_valid_utf8(m)) std::abort();
            for (unsigned char c : m)
                if (c < 0x20 || c == 0x7f) std::abort();
        }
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
