/*
 * Plays the sync service in memory and offers a transport that reaches it without a network. A
 * posted request is noted by address, may wait, and goes with the last part of its address to the
 * handler, which for transport_to is the service's handle. There the body is decoded and recorded,
 * the space is looked up and the operation works on it; last of all, tamper may change the answer.
 * Pushes raise the space's sequence number, and pulls use it to find what is new.
 */
#include "tests/sync/fake_sync_service.h"

#include <QCoroTimer>
#include <stdexcept>

namespace tessaly::test {

namespace {

SyncHttpAnswer answer(int status, const json::object& body) {
    return {status, to_json_text(body)};
}

// A missing member and one that is no string both read as "", so handle refuses an account given
// as a number just like an absent one.
std::string text_of(const json::object& o, const char* key) {
    const json::value* v = o.if_contains(key);
    return v && v->is_string() ? std::string(v->get_string()) : std::string();
}

} // namespace

// Counts recorded requests, including those refused later; a body that is no JSON object was never
// recorded.
int FakeSyncService::count(const std::string& operation) const {
    int n = 0;
    for (const auto& r : requests)
        n += r.first == operation;
    return n;
}

// Null when there are no spaces or several. A reset assigns into the same map entry, so a pointer
// taken earlier then shows the new contents.
FakeSyncService::Space* FakeSyncService::onlySpace() {
    return spaces.size() == 1 ? &spaces.begin()->second : nullptr;
}

SyncHttpAnswer FakeSyncService::handle(const std::string& operation, const std::string& body) {
    // The inner function lets its many early returns all pass through tamper below.
    SyncHttpAnswer out = [&]() -> SyncHttpAnswer {
        std::optional<json::value> decoded = parse_json_text(body);
        if (!decoded || !decoded->is_object()) return answer(400, {{"error", "Bad request."}});
        const json::object& request = decoded->get_object();
        requests.emplace_back(operation, request);
        const std::string account = text_of(request, "account");
        if (account.empty() || text_of(request, "device_id").empty() || text_of(request, "app").empty())
            return answer(400, {{"error", "Who is asking?"}});
        // The line break keeps the two parts apart: account "ab" with app "c" differs from account
        // "a" with app "bc".
        const std::string spaceKey = account + "\n" + text_of(request, "app");
        // Looked up with find, as operator[] would create a space for a mere question.
        auto found = spaces.find(spaceKey);
        Space* space = found == spaces.end() ? nullptr : &found->second;

        if (operation == "state") {
            if (!space) return answer(200, {{"ready", false}});
            return answer(200, {{"ready", true}, {"salt", space->salt}, {"verifier", space->verifier}});
        }
        if (operation == "init") {
            const json::value* reset = request.if_contains("reset");
            if (space && !(reset && reset->is_bool() && reset->get_bool()))
                return answer(409, {{"error", "This account already has a sync space."}});
            Space fresh;
            fresh.salt = text_of(request, "salt");
            fresh.verifier = request.at("verifier");
            // If the old space had reached 12, the next item gets 13 and a client that asks for
            // what came after 12 sees it. Starting again from 1 would hide it.
            if (space) fresh.seq = space->seq; // a new password keeps the numbering going
            spaces[spaceKey] = std::move(fresh);
            return answer(200, {});
        }
        if (!space) return answer(404, {{"error", "No sync space."}});
        if (operation == "pull") {
            long long since = request.at("since").to_number<long long>();
            std::vector<const Item*> newer;
            for (const auto& [k, item] : space->items)
                if (item.seq > since) newer.push_back(&item);
            // The map is in key order, but a page must end at a sequence number with nothing older
            // left out.
            std::sort(newer.begin(), newer.end(),
                      [](const Item* a, const Item* b) { return a->seq < b->seq; });
            json::array items;
            long long seq = space->seq;
            std::size_t n = std::min(newer.size(), pageSize);
            for (std::size_t i = 0; i < n; ++i) {
                items.push_back(json::object{{"k", newer[i]->k},
                                             {"rev", newer[i]->rev},
                                             {"del", newer[i]->del},
                                             {"blob", newer[i]->blob}});
                // A cut page reports its last item's number instead of the space's. With items 1,
                // 2 and 3 and a page size of 2, the first page says 2, and asking again since 2
                // brings item 3.
                if (i + 1 == n && n < newer.size()) seq = newer[i]->seq;
            }
            return answer(200, {{"verifier", space->verifier},
                                {"items", std::move(items)},
                                {"seq", seq},
                                {"more", n < newer.size()}});
        }
        if (operation == "push") {
            json::array accepted;
            for (const json::value& v : request.at("items").as_array()) {
                const json::object& item = v.as_object();
                Item in{std::string(item.at("k").as_string()), item.at("rev").to_number<long long>(),
                        item.at("del").as_bool(), std::string(item.at("blob").as_string()), 0};
                auto held = space->items.find(in.k);
                // An equal revision is refused too: against a held 5, a pushed 5 is skipped and a
                // 6 is taken. A skipped item uses no sequence number and is missing from the
                // accepted list.
                if (held != space->items.end() && held->second.rev >= in.rev) continue;
                in.seq = ++space->seq;
                accepted.emplace_back(in.k);
                space->items[in.k] = std::move(in);
            }
            return answer(200, {{"accepted", std::move(accepted)}, {"seq", space->seq}});
        }
        return answer(404, {{"error", "No such operation."}});
    }();
    if (tamper) tamper(operation, out);
    return out;
}

QCoro::Task<SyncHttpAnswer> ScriptedTransport::post(std::string address, std::string jsonBody) {
    // Noted before the wait and the handler check, so failed requests are listed too.
    addresses.push_back(address);
    if (delay.count() > 0) co_await QCoro::sleepFor(delay);
    if (!handler) throw std::runtime_error("unreachable");
    const std::string operation = address.substr(address.rfind('/') + 1);
    co_return handler(operation, jsonBody);
}

// The service is held by reference and must outlive the transport.
std::shared_ptr<ScriptedTransport> transport_to(FakeSyncService& service) {
    return std::make_shared<ScriptedTransport>(
        [&service](const std::string& operation, const std::string& body) {
            return service.handle(operation, body);
        });
}

} // namespace tessaly::test
