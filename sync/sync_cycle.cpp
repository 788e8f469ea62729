// The sync cycle: change detection against the shadow, pull, push in batches, and the state
// it leaves behind.

#include "platform/crypto_encoding.h"
#include "sync/ordered_keys.h"
#include "sync/sync_client.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

namespace tessaly {

namespace {

constexpr std::size_t pushBatchSize = 150;
// A service that promises more for ever ends the cycle here. What the pages before brought stays,
// and the next cycle goes on from there.
constexpr int maxPullPages = 2'000;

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

    // Made when first asked: a cycle with nothing changed never asks.
    const std::string* textOf(std::string_view key) {
        if (index_.empty() && !entries.empty()) {
            index_.reserve(entries.size());
            for (std::size_t i = 0; i < entries.size(); ++i)
                index_.emplace(entries[i].first, i);
        }
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &entries[it->second].second;
    }

private:
    std::unordered_map<std::string_view, std::size_t> index_;
};

// The cycle's changes to the shadow, kept apart from the state's until the cycle ends well, so
// that a cycle that changes nothing copies nothing and a failed one leaves the shadow as it was.
class ShadowChanges {
public:
    void set(const std::string& key, std::string digest) { changes_.set(key, std::move(digest)); }
    void erase(const std::string& key) { changes_.set(key, std::nullopt); }
    bool empty() const { return changes_.empty(); }

    // Puts the changes into the shadow: changed digests in their places, new keys at the end,
    // removed keys gone.
    void applyTo(json::object& shadow) const {
        bool removes = false;
        changes_.forEach([&](const std::string& key, const std::optional<std::string>& digest) {
            removes = removes || (!digest && shadow.contains(key));
        });
        if (!removes) {
            changes_.forEach([&](const std::string& key, const std::optional<std::string>& digest) {
                if (digest) shadow[key] = *digest;
            });
            return;
        }
        json::object out;
        out.reserve(shadow.size() + changes_.size());
        for (const auto& kv : shadow) {
            const std::optional<std::string>* change = changes_.find(kv.key());
            if (!change)
                out.emplace(kv.key(), kv.value());
            else if (*change)
                out.emplace(kv.key(), **change);
        }
        changes_.forEach([&](const std::string& key, const std::optional<std::string>& digest) {
            if (digest && !out.contains(key)) out.emplace(key, *digest);
        });
        shadow = std::move(out);
    }

private:
    OrderedKeyMap<std::optional<std::string>> changes_;
};

// One change from another device, opened and checked: the record key, its JSON text (nothing for
// a deletion), the text holding a JSON object, and the revision it was pushed with.
struct PulledChange {
    std::string key;
    std::optional<std::string> json;
    long long revision = 0;
};

// Only what the blob holds is trusted: an item is a deletion when its envelope's "json" is null,
// whatever the service says beside it. Envelopes of older versions have no "rev": revision 0.
std::optional<PulledChange> open_pulled_item(SyncClient& client, const json::value& item) {
    if (!item.is_object()) return std::nullopt;
    const json::object& fields = item.get_object();
    const json::value* blob = present(fields, "blob");
    if (!blob) return std::nullopt;
    std::optional<std::string> plaintext = client.decryptBlob(value_text_form(*blob));
    if (!plaintext) return std::nullopt;
    std::optional<json::value> envelope = parse_json_text(*plaintext);
    if (!envelope || !envelope->is_object()) return std::nullopt;
    const json::object& opened = envelope->get_object();
    const json::value* key = present(opened, "key");
    if (!key) return std::nullopt;
    PulledChange change{value_text_form(*key), std::nullopt, 0};
    if (const json::value* revision = present(opened, "rev")) {
        std::optional<long long> n = sequence_number(revision);
        if (!n) return std::nullopt;
        change.revision = *n;
    }
    const json::value* json = opened.if_contains("json");
    if (!json) return std::nullopt;
    if (json->is_null()) return change;
    if (!json->is_string()) return std::nullopt;
    std::optional<json::value> values = parse_json_text(json->get_string());
    if (!values || !values->is_object()) return std::nullopt;
    change.json = std::string(json->get_string());
    return change;
}

// The revision last seen for a record key: pushed from here and taken, or pulled and applied.
long long seen_revision(const json::object& state, std::string_view key) {
    const json::value* revisions = state.if_contains("revs");
    if (!revisions || !revisions->is_object()) return 0;
    return sequence_number(revisions->get_object().if_contains(key)).value_or(0);
}

void set_seen_revision(json::object& state, std::string_view key, long long revision) {
    json::value& revisions = state["revs"];
    if (!revisions.is_object()) revisions = json::object();
    revisions.get_object()[key] = revision;
}

} // namespace

struct SyncClient::Cycle {
    SyncLocalData& local;
    json::object auth;
    std::uint64_t generation;
    Snapshot snapshot;
    ShadowChanges shadow;
    OrderedKeySet changed;
    OrderedKeySet adopt;
    bool joined = false;
    int applied = 0;
    // Pulled items that could not be opened, and whether any page of the pull was read.
    int unopened = 0;
    bool pulled = false;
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

    std::optional<SyncError> failure;
    try {
        // The shadow is read in place, before the first wait: nothing changes the state meanwhile.
        const json::value* shadowValue = state_.if_contains("shadow");
        const json::object* shadow =
            shadowValue && shadowValue->is_object() ? &shadowValue->get_object() : nullptr;
        cycle.snapshot.entries = local.build_sync_snapshot();
        std::size_t known = 0;
        for (const auto& [key, text] : cycle.snapshot.entries) {
            const json::value* digest = shadow ? shadow->if_contains(key) : nullptr;
            known += digest != nullptr;
            if (!digest || !digest->is_string() || digest->get_string() != digest_of(crypto_, text))
                cycle.changed.insert(key);
        }
        // Keys of the shadow that the snapshot lacks (data deleted here), looked for only when
        // the snapshot did not find every one of them.
        if (shadow && known < shadow->size())
            for (const auto& kv : *shadow)
                if (!cycle.snapshot.textOf(kv.key())) cycle.changed.insert(std::string(kv.key()));
        if (const json::value* adopt = state_.if_contains("adopt"); adopt && adopt->is_array())
            for (const json::value& key : adopt->get_array())
                cycle.adopt.insert(value_text_form(key));
        cycle.joined = is_true(state_.if_contains("joined"));

        co_await pullAll(cycle);
        if (!cycle.abandoned) co_await pushAll(cycle);
        if (cycle.abandoned) co_return cycle.applied;

        if (!cycle.shadow.empty()) {
            json::value& shadow = state_["shadow"];
            if (!shadow.is_object()) shadow = json::object();
            cycle.shadow.applyTo(shadow.get_object());
        }
        json::array adopt;
        for (const std::string& key : cycle.adopt.keys())
            adopt.emplace_back(key);
        state_["adopt"] = std::move(adopt);
        state_["joined"] = true;
        state_["last"] = nowMillis();
        if (auto it = state_.find("error"); it != state_.end()) state_.stable_erase(it);
        noteCycle(cycle);
        // What was pulled is in the data files before the state says it was taken.
        if (local.persist) co_await local.persist();
        co_await saveState();
        co_return cycle.applied;
    } catch (const SyncError& e) {
        failure = e;
    }
    // A state that was replaced by turning sync off or on meanwhile is not this cycle's to mark.
    if (cycle.generation != stateGeneration_ && !cycle.passwordChanged) throw *failure;
    // The shadow and the adopt set stay as they were before the cycle; the cursor as last set.
    state_["error"] = failure->message();
    if (!cycle.passwordChanged) noteCycle(cycle);
    if (local.persist) co_await local.persist();
    co_await saveState();
    throw *failure;
}

void SyncClient::noteCycle(Cycle& cycle) {
    // Changes of another device can break rules that each device kept on its own.
    if (cycle.applied > 0) clashes_ = cycle.local.find_clashes();
    if (!cycle.pulled) return;
    if (cycle.unopened > 0)
        state_["unopened"] = cycle.unopened;
    else if (auto it = state_.find("unopened"); it != state_.end())
        state_.stable_erase(it);
}

QCoro::Task<void> SyncClient::pullAll(Cycle& cycle) {
    for (int page = 1;; ++page) {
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
        check_sync_answer("pull", answer);
        cycle.pulled = true;
        for (const json::value& item : answer.at("items").get_array()) {
            std::optional<PulledChange> change = open_pulled_item(*this, item);
            if (!change) {
                ++cycle.unopened;
                continue;
            }
            // Keys of data this device doesn't hold (a table it doesn't know) are left alone,
            // and so stay out of the shadow: they are not deletions made here.
            if (!cycle.local.names_local_data(change->key)) continue;
            if (cycle.changed.contains(change->key) && !cycle.adopt.contains(change->key) && cycle.joined)
                continue; // the change made here wins and is pushed
            // A copy older than one this device already had is not brought back. Envelopes
            // without a revision (revision 0, from devices of an older version) carry no order
            // and are taken as before.
            if (change->revision > 0 && change->revision < seen_revision(state_, change->key)) continue;
            cycle.changed.erase(change->key);
            cycle.adopt.erase(change->key);
            cycle.local.apply_remote_change(change->key, change->json);
            if (change->revision > 0) set_seen_revision(state_, change->key, change->revision);
            if (change->json)
                cycle.shadow.set(change->key, digest_of(crypto_, *change->json));
            else
                cycle.shadow.erase(change->key);
            ++cycle.applied;
        }
        if (std::optional<long long> seq = sequence_number(answer.if_contains("seq")))
            state_["cursor"] = *seq;
        if (!is_true(answer.if_contains("more"))) co_return;
        // A page that promises more but doesn't move the cursor would be asked for again and again.
        if (cursor() == since) co_return;
        if (page >= maxPullPages) throw SyncError(sync_messages::endlessPull);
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
        std::vector<long long> revisions;
        revisions.reserve(end - start);
        for (std::size_t i = start; i < end; ++i) {
            const std::string& key = keys[i];
            const std::string* text = cycle.snapshot.textOf(key);
            // Newer than every revision of the key seen here, so that a change made after
            // taking another device's copy counts as newer than it even when that device's
            // clock runs ahead.
            const long long revision =
                std::max({nowMillis(), lastRevision_ + 1, seen_revision(state_, key) + 1});
            lastRevision_ = revision;
            json::object envelope;
            envelope["key"] = key;
            envelope["json"] = text ? json::value(*text) : json::value(nullptr);
            envelope["rev"] = revision;
            std::string itemKeyText = itemKey(key);
            json::object item;
            item["k"] = itemKeyText;
            item["rev"] = revision;
            revisions.push_back(revision);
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
        check_sync_answer("push", answer);
        OrderedKeySet accepted;
        for (const json::value& k : answer.at("accepted").get_array())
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
            set_seen_revision(state_, key, revisions[i - start]);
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
