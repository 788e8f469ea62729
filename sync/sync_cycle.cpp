// The sync cycle: change detection against the shadow, pull, push in batches, and the state
// it leaves behind.

#include "platform/crypto_encoding.h"
#include "sync/ordered_keys.h"
#include "sync/sync_client.h"

#include <limits>
#include <unordered_map>

namespace tessaly {

namespace {

constexpr std::size_t pushBatchSize = 150;

// A sequence number of the service: a whole number from 0 that fits; anything else is absent.
std::optional<long long> sequence_number(const json::value* v) {
    if (!v) return std::nullopt;
    if (v->is_int64() && v->get_int64() >= 0) return v->get_int64();
    if (v->is_uint64() && v->get_uint64() <= std::uint64_t(std::numeric_limits<long long>::max()))
        return static_cast<long long>(v->get_uint64());
    return std::nullopt;
}

bool is_true(const json::value* v) {
    return v && v->is_bool() && v->get_bool();
}

// A member that is there and not null.
const json::value* present(const json::object& object, std::string_view key) {
    const json::value* v = object.if_contains(key);
    return v && !v->is_null() ? v : nullptr;
}

std::string digest_of(Crypto& crypto, std::string_view text) {
    return hex_lower(crypto.sha1(as_bytes(text)));
}

struct Snapshot {
    std::vector<std::pair<std::string, std::string>> entries;
    std::unordered_map<std::string_view, std::size_t> index;

    const std::string* textOf(std::string_view key) const {
        auto it = index.find(key);
        return it == index.end() ? nullptr : &entries[it->second].second;
    }
};

// One change from another device, opened and checked: the record key and its JSON text
// (nothing for a deletion), the text holding a JSON object.
struct PulledChange {
    std::string key;
    std::optional<std::string> json;
};

std::optional<PulledChange> open_pulled_item(SyncClient& client, const json::value& item) {
    if (!item.is_object()) return std::nullopt;
    const json::object& fields = item.get_object();
    const json::value* blob = present(fields, "blob");
    if (!blob) return std::nullopt;
    std::optional<std::string> plaintext = client.decryptBlob(value_text_form(*blob));
    if (!plaintext) return std::nullopt;
    std::optional<json::value> envelope = parse_json_text(*plaintext);
    if (!envelope || !envelope->is_object()) return std::nullopt;
    const json::value* key = present(envelope->get_object(), "key");
    if (!key) return std::nullopt;
    PulledChange change{value_text_form(*key), std::nullopt};
    if (is_true(fields.if_contains("del"))) return change;
    const json::value* json = envelope->get_object().if_contains("json");
    if (!json || !json->is_string()) return std::nullopt;
    std::optional<json::value> values = parse_json_text(json->get_string());
    if (!values || !values->is_object()) return std::nullopt;
    change.json = std::string(json->get_string());
    return change;
}

} // namespace

struct SyncClient::Cycle {
    SyncLocalData& local;
    json::object auth;
    std::uint64_t generation;
    Snapshot snapshot;
    OrderedKeyMap<std::string> shadow;
    OrderedKeySet changed;
    OrderedKeySet adopt;
    bool joined = false;
    int applied = 0;
    // Set when the state was replaced under the cycle (sync turned off or on meanwhile).
    bool abandoned = false;
    // Set when the pull found the password changed and turned sync off.
    bool passwordChanged = false;
};

long long SyncClient::cursor() const {
    const json::value* v = state_.if_contains("cursor");
    if (v && v->is_int64()) return v->get_int64();
    if (v && v->is_uint64() && v->get_uint64() <= std::uint64_t(std::numeric_limits<long long>::max()))
        return static_cast<long long>(v->get_uint64());
    return 0;
}

QCoro::Task<int> SyncClient::runCycle(SyncLocalData& local) {
    co_await loadState();
    if (!isOn()) co_return 0;
    const std::uint64_t generation = stateGeneration_;
    json::object auth = co_await authFields();
    if (generation != stateGeneration_ || !isOn()) co_return 0;
    Cycle cycle{local, std::move(auth), generation};

    if (const json::value* shadow = state_.if_contains("shadow"); shadow && shadow->is_object())
        for (const auto& kv : shadow->get_object())
            cycle.shadow.set(std::string(kv.key()), value_text_form(kv.value()));

    std::optional<SyncError> failure;
    try {
        cycle.snapshot.entries = local.build_sync_snapshot();
        cycle.snapshot.index.reserve(cycle.snapshot.entries.size());
        for (std::size_t i = 0; i < cycle.snapshot.entries.size(); ++i) {
            const auto& [key, text] = cycle.snapshot.entries[i];
            cycle.snapshot.index.emplace(key, i);
            const std::string* known = cycle.shadow.find(key);
            if (!known || *known != digest_of(crypto_, text)) cycle.changed.insert(key);
        }
        cycle.shadow.forEach([&](const std::string& key, const std::string&) {
            if (!cycle.snapshot.index.count(key)) cycle.changed.insert(key);
        });
        if (const json::value* adopt = state_.if_contains("adopt"); adopt && adopt->is_array())
            for (const json::value& key : adopt->get_array())
                cycle.adopt.insert(value_text_form(key));
        cycle.joined = is_true(state_.if_contains("joined"));

        co_await pullAll(cycle);
        if (!cycle.abandoned) co_await pushAll(cycle);
        if (cycle.abandoned) co_return cycle.applied;

        json::object shadow;
        shadow.reserve(cycle.shadow.size());
        cycle.shadow.forEach(
            [&](const std::string& key, const std::string& digest) { shadow[key] = digest; });
        json::array adopt;
        for (const std::string& key : cycle.adopt.keys())
            adopt.emplace_back(key);
        state_["shadow"] = std::move(shadow);
        state_["adopt"] = std::move(adopt);
        state_["joined"] = true;
        state_["last"] = nowMillis();
        if (auto it = state_.find("error"); it != state_.end()) state_.stable_erase(it);
        co_await saveState();
        co_return cycle.applied;
    } catch (const SyncError& e) {
        failure = e;
    }
    // A state that was replaced by turning sync off or on meanwhile is not this cycle's to mark.
    if (cycle.generation != stateGeneration_ && !cycle.passwordChanged) throw *failure;
    // The shadow and the adopt set stay as they were before the cycle; the cursor as last set.
    state_["error"] = failure->message();
    co_await saveState();
    throw *failure;
}

QCoro::Task<void> SyncClient::pullAll(Cycle& cycle) {
    for (;;) {
        json::object body = cycle.auth;
        body["since"] = cursor();
        const long long since = cursor();
        json::object answer = co_await api_.call("pull", std::move(body));
        if (cycle.generation != stateGeneration_) {
            cycle.abandoned = true;
            co_return;
        }
        const json::value* verifier = present(answer, "verifier");
        const json::value* known = present(state_, "v");
        if (verifier && known && *verifier != *known) {
            co_await resetState();
            cycle.passwordChanged = true;
            throw SyncError(sync_messages::passwordChanged);
        }
        if (const json::value* items = answer.if_contains("items"); items && items->is_array()) {
            for (const json::value& item : items->get_array()) {
                std::optional<PulledChange> change = open_pulled_item(*this, item);
                // Keys of data this device doesn't hold (a table it doesn't know) are left alone,
                // and so stay out of the shadow: they are not deletions made here.
                if (!change || !cycle.local.names_local_data(change->key)) continue;
                if (cycle.changed.contains(change->key) && !cycle.adopt.contains(change->key) && cycle.joined)
                    continue; // the change made here wins and is pushed
                cycle.changed.erase(change->key);
                cycle.adopt.erase(change->key);
                cycle.local.apply_remote_change(change->key, change->json);
                if (change->json)
                    cycle.shadow.set(change->key, digest_of(crypto_, *change->json));
                else
                    cycle.shadow.erase(change->key);
                ++cycle.applied;
            }
        }
        if (std::optional<long long> seq = sequence_number(answer.if_contains("seq")))
            state_["cursor"] = *seq;
        if (!is_true(answer.if_contains("more"))) co_return;
        // A page that promises more but doesn't move the cursor would be asked for again and again.
        if (cursor() == since) co_return;
    }
}

QCoro::Task<void> SyncClient::pushAll(Cycle& cycle) {
    const std::vector<std::string> keys = cycle.changed.keys();
    for (std::size_t start = 0; start < keys.size(); start += pushBatchSize) {
        const std::size_t end = std::min(keys.size(), start + pushBatchSize);
        json::array items;
        items.reserve(end - start);
        std::vector<std::string> itemKeys;
        itemKeys.reserve(end - start);
        for (std::size_t i = start; i < end; ++i) {
            const std::string& key = keys[i];
            const std::string* text = cycle.snapshot.textOf(key);
            const long long revision = std::max(nowMillis(), lastRevision_ + 1);
            lastRevision_ = revision;
            json::object envelope;
            envelope["key"] = key;
            envelope["json"] = text ? json::value(*text) : json::value(nullptr);
            std::string itemKeyText = itemKey(key);
            json::object item;
            item["k"] = itemKeyText;
            item["rev"] = revision;
            item["del"] = text == nullptr;
            item["blob"] = encryptBlob(to_json_text(envelope));
            itemKeys.push_back(std::move(itemKeyText));
            items.emplace_back(std::move(item));
        }
        json::object body = cycle.auth;
        body["items"] = std::move(items);
        json::object answer = co_await api_.call("push", std::move(body));
        if (cycle.generation != stateGeneration_) {
            cycle.abandoned = true;
            co_return;
        }
        OrderedKeySet accepted;
        if (const json::value* list = answer.if_contains("accepted"); list && list->is_array())
            for (const json::value& k : list->get_array())
                accepted.insert(value_text_form(k));
        std::size_t acceptedHere = 0;
        for (std::size_t i = start; i < end; ++i) {
            const std::string& key = keys[i];
            if (!accepted.contains(itemKeys[i - start])) {
                cycle.adopt.insert(key);
                state_["cursor"] = 0;
                continue;
            }
            ++acceptedHere;
            if (const std::string* text = cycle.snapshot.textOf(key))
                cycle.shadow.set(key, digest_of(crypto_, *text));
            else
                cycle.shadow.erase(key);
        }
        // The service's sequence moved by exactly this batch: nothing of another device lies in
        // between, so this device need not pull its own changes back.
        const std::size_t batch = end - start;
        if (std::optional<long long> seq = sequence_number(answer.if_contains("seq"));
            seq && acceptedHere == batch && accepted.size() == batch &&
            cursor() == *seq - static_cast<long long>(batch))
            state_["cursor"] = *seq;
    }
}

} // namespace tessaly
