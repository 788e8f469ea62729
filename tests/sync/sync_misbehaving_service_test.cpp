// Two installations syncing over HTTPS through a service that misbehaves: a captive portal, a
// proxy, a broken service or one that lies. One row per way of misbehaving: what the user is told,
// what the devices hold afterwards, the cursor, and how much memory the sync took at its peak.
// Then the service behaves again, and both devices end with every record as its user made it.

#include "records/hall/hall_definition.h"
#include "sync/sync_keys.h"
#include "tests/support/async.h"
#include "tests/support/http_test_server.h"
#include "tests/sync/sync_fixture.h"
#include "tests/sync/test_sync_server.h"
#include "ui/sync/sync_screen.h"

#include <QFile>
#include <algorithm>
#include <cctype>
#include <gtest/gtest.h>

namespace tessaly {
namespace {

using Misbehaviour = test::TestSyncServer::Misbehaviour;
using Tables = std::map<std::string, std::map<std::string, std::string>>;

// Who syncs while the service misbehaves: the device with an edit to push, the device that pulls
// the other's edit, or a third device that turns sync on.
enum class Actor { pusher, puller, joining };
// The cursor after that sync: as it was, further on, back at 0 (an item the service refused: the
// next pull starts from the beginning), or gone with the state.
enum class Cursor { stays, moves, restarts, none };
// What the device that synced holds afterwards: every record as its user made it, or what it
// held before that sync.
enum class Holds { asMade, asBefore };

// A limit for each request that a slow drip passes, and a normal answer doesn't.
constexpr std::chrono::milliseconds timeLimit{3000};
// The most the memory may grow while one sync reads an answer.
constexpr std::size_t peakMemoryBound = 4 * maxSyncAnswerSize;

struct World {
    explicit World(const AppDefinition& definition)
        : definition(definition)
        , a(server.baseAddress(), 1'767'225'600'000, test::TestSyncServer::clientTls(), definition, timeLimit)
        , b(server.baseAddress(), 1'767'225'600'500, test::TestSyncServer::clientTls(), definition,
            timeLimit) {}

    std::unique_ptr<test::HttpsDevice> newDevice() {
        return std::make_unique<test::HttpsDevice>(server.baseAddress(), 1'767'225'601'000,
                                                   test::TestSyncServer::clientTls(), definition, timeLimit);
    }
    std::string itemKey(const std::string& recordKey) {
        return dynamic_cast<SyncClient&>(a.client()).itemKey(recordKey);
    }
    test::FakeSyncService::Item& held(const std::string& recordKey) {
        return service.onlySpace()->items.at(itemKey(recordKey));
    }
    // Hands the item out again, as a change newer than every other.
    void again(test::FakeSyncService::Item& item) { item.seq = ++service.onlySpace()->seq; }

    const AppDefinition& definition;
    test::FakeSyncService service;
    test::TestSyncServer server{service};
    // Where the redirects point: a plain http address that must hear nothing.
    test::HttpTestServer plain;
    test::HttpsDevice a;
    test::HttpsDevice b;
    std::unique_ptr<test::HttpsDevice> joining;
    Record hall;
    Record booking;
    // The blob of the booking as first pushed, for a service that serves it again.
    std::string firstBlob;
};

Tables tables_of(test::HttpsDevice& d) {
    Tables out;
    for (const TableDefinition& t : d.controller->definition().tables)
        out[t.key] = d.records(t.key);
    return out;
}

std::optional<long long> saved_cursor(test::HttpsDevice& d) {
    const std::string text = test::read_file(d.home.dataFolder() / "sync-state.json.json");
    std::optional<json::value> state = parse_json_text(text);
    const json::value* cursor =
        state && state->is_object() ? state->as_object().if_contains("cursor") : nullptr;
    if (!cursor || !cursor->is_int64()) return std::nullopt;
    return cursor->get_int64();
}

// A member of /proc/self/status in bytes, nothing where there is none.
std::optional<std::size_t> status_bytes(const char* name) {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return std::nullopt;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(name))
            return std::size_t(line.mid(qsizetype(std::strlen(name))).trimmed().split(' ')[0].toULongLong()) *
                   1024;
    return std::nullopt;
}

// How far the resident memory rose above where it stood while f ran; nothing where the peak
// can't be read afresh, and under the sanitizers, whose shadow memory and quarantine are no
// measure of the program's own.
std::optional<std::size_t> peak_growth(const std::function<void()>& f) {
#if defined(__SANITIZE_ADDRESS__)
    f();
    return std::nullopt;
#else
    QFile clear("/proc/self/clear_refs");
    const std::optional<std::size_t> start = status_bytes("VmRSS:");
    if (!start || !clear.open(QIODevice::WriteOnly) || clear.write("5") != 1) {
        f();
        return std::nullopt;
    }
    clear.close();
    f();
    const std::optional<std::size_t> peak = status_bytes("VmHWM:");
    if (!peak) return std::nullopt;
    return *peak > *start ? *peak - *start : 0;
#endif
}

// Rewrites every answer to the operation.
void tamper(World& w, const std::string& operation, std::function<void(json::object&)> change) {
    w.service.tamper = [operation, change](const std::string& op, SyncHttpAnswer& answer) {
        if (op != operation) return;
        std::optional<json::value> body = parse_json_text(answer.body);
        if (!body || !body->is_object()) return;
        change(body->as_object());
        answer.body = to_json_text(*body);
    };
}

void answer_with(World& w, const std::string& operation, int status, std::string body) {
    w.service.tamper = [operation, status, body](const std::string& op, SyncHttpAnswer& answer) {
        if (op == operation) answer = {status, body};
    };
}

void misbehave_on(World& w, const std::string& operation, Misbehaviour kind) {
    w.server.misbehaviour = kind;
    w.server.misbehaveOn = operation;
}

struct Mode;
void PrintTo(const Mode& mode, std::ostream* out);

struct Mode {
    const char* name;
    Actor actor;
    std::function<void(World&)> misbehave;
    // What the user is told: the status line of the sync section ("" for "Sync is on. Last synced
    // …"), the sentence above "Turn on sync" when the sync turned sync off, or the snack bar of a
    // device turning sync on.
    std::string told;
    QStringList notices;
    Holds holds = Holds::asMade;
    Cursor cursor = Cursor::stays;
    bool hallBusiness = false;
};

void PrintTo(const Mode& mode, std::ostream* out) {
    *out << mode.name;
}

std::string status_of(test::HttpsDevice& d) {
    if (!d.controller->isSyncOn()) return d.client().lastError().value_or("(sync off)");
    return sync_status_line(*d.controller).toStdString();
}

const Mode modes[] = {
    // Answers that can't be read: before, a push answer of this kind lost the edit.
    {"push_redirected_to_http", Actor::pusher,
     [](World& w) {
         w.server.redirectTarget = w.plain.address("/api/sync/push");
         misbehave_on(w, "push", Misbehaviour::redirect);
     },
     unreadableAnswerMessage},
    {"pull_redirected_to_http", Actor::pusher,
     [](World& w) {
         w.server.redirectTarget = w.plain.address("/api/sync/pull");
         misbehave_on(w, "pull", Misbehaviour::redirect);
     },
     unreadableAnswerMessage},
    {"push_answered_by_a_portal_page", Actor::pusher,
     [](World& w) {
         answer_with(w, "push", 200, "<html><body>Sign in to the hotel's network</body></html>");
     },
     unreadableAnswerMessage},
    {"push_answered_by_an_empty_object", Actor::pusher, [](World& w) { answer_with(w, "push", 200, "{}"); },
     unreadableAnswerMessage},
    {"push_with_accepted_of_the_wrong_kind", Actor::pusher,
     [](World& w) { answer_with(w, "push", 200, R"({"accepted":"all","seq":99})"); },
     unreadableAnswerMessage},
    {"pull_answered_by_a_portal_page", Actor::pusher,
     [](World& w) { answer_with(w, "pull", 200, "<html>Welcome</html>"); }, unreadableAnswerMessage},
    {"pull_without_items", Actor::pusher,
     [](World& w) { answer_with(w, "pull", 200, R"({"seq":3,"more":false})"); }, unreadableAnswerMessage},
    // A pull without end: before, "Syncing…" for ever.
    {"pull_that_never_ends",
     Actor::pusher,
     [](World& w) {
         auto page = std::make_shared<long long>(100);
         w.service.tamper = [page](const std::string& op, SyncHttpAnswer& answer) {
             if (op == "pull")
                 answer = {200, R"({"items":[],"seq":)" + std::to_string(++*page) + R"(,"more":true})"};
         };
     },
     sync_messages::endlessPull,
     {},
     Holds::asMade,
     Cursor::moves},
    // Answers too large: before, read whole into memory and parsed on the interface thread.
    {"an_answer_of_200_MB_with_its_length", Actor::pusher,
     [](World& w) { misbehave_on(w, "pull", Misbehaviour::hugeBody); }, answerTooLargeMessage},
    {"an_answer_without_end_or_length", Actor::pusher,
     [](World& w) { misbehave_on(w, "pull", Misbehaviour::endlessChunks); }, answerTooLargeMessage},
    // Answers are never unpacked: one packed without being asked is no answer Tessaly reads.
    {"an_answer_packed_unasked_that_unpacks_to_1_GiB", Actor::pusher,
     [](World& w) {
         w.server.endlessSize = 1LL << 30;
         misbehave_on(w, "pull", Misbehaviour::compressedBomb);
     },
     unreadableAnswerMessage},
    // The service's own error text: before, shown whatever it was.
    {"an_error_text_of_20_KB", Actor::pusher,
     [](World& w) { answer_with(w, "push", 500, R"({"error":")" + std::string(20'000, 'x') + R"("})"); },
     "Sync failed (500)."},
    {"an_error_text_of_two_lines", Actor::pusher,
     [](World& w) { answer_with(w, "push", 503, R"({"error":"Down.\nBack at 10."})"); },
     "Sync failed (503)."},
    {"a_short_error_text", Actor::pusher,
     [](World& w) { answer_with(w, "push", 503, R"({"error":"Down for maintenance until 10:00."})"); },
     "Down for maintenance until 10:00."},
    // The network.
    {"a_slow_drip_past_the_time_limit", Actor::pusher,
     [](World& w) { misbehave_on(w, "push", Misbehaviour::drip); }, noConnectionMessage},
    {"a_certificate_for_another_host", Actor::pusher,
     [](World& w) {
         w.server.certificate = test::TestSyncServer::Certificate::anotherHost;
         w.server.dropConnections();
     },
     noConnectionMessage},
    {"an_untrusted_certificate", Actor::pusher,
     [](World& w) {
         w.server.certificate = test::TestSyncServer::Certificate::untrusted;
         w.server.dropConnections();
     },
     noConnectionMessage},
    // What the blobs hold is what counts, not what the service says beside them.
    {"items_said_deleted_whose_blobs_hold_records",
     Actor::puller,
     [](World& w) {
         tamper(w, "pull", [](json::object& answer) {
             for (json::value& item : answer["items"].as_array())
                 item.as_object()["del"] = true;
         });
     },
     "",
     {},
     Holds::asMade,
     Cursor::moves},
    {"an_older_copy_served_again",
     Actor::puller,
     [](World& w) {
         w.b.sync(); // takes the newer copy first
         test::FakeSyncService::Item& item = w.held("bookings/" + w.booking.id);
         item.blob = w.firstBlob;
         w.again(item);
     },
     "",
     {},
     Holds::asMade,
     Cursor::moves},
    {"blobs_swapped_between_records",
     Actor::puller,
     [](World& w) {
         test::FakeSyncService::Item& booking = w.held("bookings/" + w.booking.id);
         test::FakeSyncService::Item& hall = w.held("halls/" + w.hall.id);
         std::swap(booking.blob, hall.blob);
         w.again(booking);
         w.again(hall);
     },
     "",
     {},
     Holds::asMade,
     Cursor::moves},
    // Before, changes that could not be opened went by without a word.
    {"blobs_that_cant_be_opened",
     Actor::puller,
     [](World& w) {
         test::FakeSyncService::Space& space = *w.service.onlySpace();
         space.items["x1"] = {"x1", 1, false, "not a blob", ++space.seq};
         space.items["x2"] = {"x2", 1, false,
                              encrypt_blob(platform_crypto(), Key256{}, R"({"key":"halls/x","json":"{}"})"),
                              ++space.seq};
     },
     "",
     {"2 changes from the sync service could not be opened in the last sync."},
     Holds::asMade,
     Cursor::moves},
    {"a_wrong_verifier_while_on",
     Actor::puller,
     [](World& w) {
         const std::string other = encrypt_blob(platform_crypto(), Key256{}, test::testCheckText);
         tamper(w, "pull", [other](json::object& answer) { answer["verifier"] = other; });
     },
     sync_messages::passwordChanged,
     {},
     Holds::asBefore,
     Cursor::none},
    // Turning sync on: before, a "state" answer without "ready" started a second space.
    {"a_state_answer_without_ready_while_joining",
     Actor::joining,
     [](World& w) { tamper(w, "state", [](json::object& answer) { answer.erase("ready"); }); },
     unreadableAnswerMessage,
     {},
     Holds::asBefore,
     Cursor::none},
    {"a_state_answer_that_is_a_page_while_joining",
     Actor::joining,
     [](World& w) { answer_with(w, "state", 200, "<html>Proxy login</html>"); },
     unreadableAnswerMessage,
     {},
     Holds::asBefore,
     Cursor::none},
    {"a_wrong_verifier_while_joining",
     Actor::joining,
     [](World& w) {
         const std::string other = encrypt_blob(platform_crypto(), Key256{}, test::testCheckText);
         tamper(w, "state", [other](json::object& answer) { answer["verifier"] = other; });
     },
     sync_messages::wrongPassword,
     {},
     Holds::asBefore,
     Cursor::none},
    // Two devices that booked offline: told, nothing changed. Both drew a number, and the service
    // keeps the other device's counters (which are never lowered here): the cursor starts again.
    {"one_number_and_one_evening_booked_on_both_devices",
     Actor::puller,
     [](World&) {},
     "",
     {"Two bookings have the number BK-0002: Ravi and Meena.",
      "BK-0002 Ravi and BK-0002 Meena book the same hall for the same date and slot."},
     Holds::asMade,
     Cursor::restarts,
     true},
};

json::object booking_values(const std::string& customer, const std::string& hallId,
                            const std::string& slot = "Dinner", const std::string& date = "2026-03-05") {
    return {{"customer", customer}, {"phone", "0300 1234567"},
            {"hall", hallId},       {"date", date},
            {"slot", slot},         {"guests", 150}};
}

class MisbehavingService : public ::testing::TestWithParam<Mode> {};

TEST_P(MisbehavingService, TellsTheUserAndLosesNothing) {
    const Mode& mode = GetParam();
    World w(mode.hallBusiness ? hall_definition() : test::sync_definition());
    w.a.enable();
    w.hall = w.a.save("halls", {{"name", "Grand"}});
    w.booking = w.a.save("bookings", booking_values("Asha", w.hall.id));
    w.a.sync();
    w.firstBlob = w.held("bookings/" + w.booking.id).blob;
    w.b.enable();
    ASSERT_EQ(tables_of(w.b), tables_of(w.a));

    if (mode.hallBusiness) {
        // Offline, each device books the Grand hall for the same evening: both draw BK-0002.
        w.a.save("bookings", booking_values("Meena", w.hall.id, "Dinner", "2026-03-06"));
        w.b.save("bookings", booking_values("Ravi", w.hall.id, "Full day", "2026-03-06"));
        w.a.sync();
    } else if (mode.actor == Actor::pusher) {
        w.a.save("bookings", {{"customer", "Asha Khan"}}, w.booking.id);
    } else if (mode.actor == Actor::puller) {
        w.a.save("bookings", {{"customer", "Asha Khan"}}, w.booking.id);
        w.a.sync();
    }
    Tables made = tables_of(w.a);
    if (mode.hallBusiness)
        for (auto& [table, records] : tables_of(w.b))
            made[table].insert(records.begin(), records.end());

    mode.misbehave(w);
    const Tables aBefore = tables_of(w.a), bBefore = tables_of(w.b);
    test::HttpsDevice* acting = mode.actor == Actor::pusher   ? &w.a
                                : mode.actor == Actor::puller ? &w.b
                                                              : nullptr;
    const std::optional<long long> cursorBefore = acting ? saved_cursor(*acting) : std::nullopt;
    std::string told;
    const std::optional<std::size_t> peak = peak_growth([&] {
        if (acting) {
            acting->sync();
            told = status_of(*acting);
        } else {
            w.joining = w.newDevice();
            told = w.joining->enableFails(test::testPassword);
        }
    });

    // What the user is told.
    if (mode.told.empty())
        EXPECT_TRUE(told.starts_with("Sync is on. Last synced ")) << told;
    else
        EXPECT_EQ(told, mode.told);
    if (acting) {
        EXPECT_EQ(sync_notices(*acting->controller), mode.notices);
    }

    // What the devices hold.
    if (acting) {
        test::HttpsDevice& other = acting == &w.a ? w.b : w.a;
        EXPECT_EQ(tables_of(*acting),
                  mode.holds == Holds::asMade ? made : (acting == &w.a ? aBefore : bBefore));
        EXPECT_EQ(tables_of(other), acting == &w.a ? bBefore : aBefore) << "the other device";
    } else {
        EXPECT_EQ(tables_of(w.a), aBefore);
        EXPECT_EQ(tables_of(w.b), bBefore);
        EXPECT_FALSE(w.joining->controller->isSyncOn()) << "nothing started";
        EXPECT_FALSE(std::filesystem::exists(w.joining->home.dataFolder() / "sync-state.json.json"));
        EXPECT_EQ(w.service.count("init"), 1) << "no second space";
    }
    EXPECT_EQ(w.plain.requests, 0) << "nothing goes to an http address";

    // The cursor.
    if (acting) {
        const std::optional<long long> cursor = saved_cursor(*acting);
        switch (mode.cursor) {
        case Cursor::stays:
            EXPECT_EQ(cursor, cursorBefore);
            break;
        case Cursor::moves:
            EXPECT_TRUE(cursor && cursorBefore && *cursor > *cursorBefore);
            break;
        case Cursor::restarts:
            EXPECT_EQ(cursor, 0);
            break;
        case Cursor::none:
            EXPECT_EQ(cursor, std::nullopt) << "the state is gone with sync";
            break;
        }
    }

    // The memory of the whole sync, the answer's reading included.
    if (peak) {
        EXPECT_LT(*peak, peakMemoryBound);
        RecordProperty("peak_memory_growth_kib", std::to_string(*peak / 1024));
    }

    // The service behaves again: every record as its user made it, on every device.
    w.service.tamper = nullptr;
    w.server.misbehaviour = Misbehaviour::none;
    w.server.certificate = test::TestSyncServer::Certificate::trusted;
    w.server.dropConnections();
    if (!w.b.controller->isSyncOn()) w.b.enable();
    for (int i = 0; i < 2; ++i) {
        w.a.sync();
        w.b.sync();
    }
    EXPECT_EQ(tables_of(w.a), made);
    EXPECT_EQ(tables_of(w.b), made);
    EXPECT_FALSE(w.a.client().lastError());
    EXPECT_FALSE(w.b.client().lastError());
    if (w.joining) {
        w.joining->enable();
        EXPECT_EQ(tables_of(*w.joining), made);
    }
}

std::string mode_name(const ::testing::TestParamInfo<Mode>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Modes, MisbehavingService, ::testing::ValuesIn(modes), mode_name);

} // namespace
} // namespace tessaly
