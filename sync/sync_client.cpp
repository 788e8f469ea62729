/*
 * Turns sync on and off for this device and keeps what a cycle relies on: the state document, the
 * two keys and the request fields. The state is a JSON object held in memory and written whole,
 * while the keys are read from the secure storage once a loaded state says sync is on. Waits can
 * interleave with other calls, so replacing the state raises stateGeneration_, and work that began
 * earlier compares its own copy of that number and stops. Loading comes first: turning sync on or
 * off and running a cycle each wait for it.
 */
#include "sync/sync_client.h"

#include "platform/clock.h"
#include "platform/crypto_encoding.h"
#include "platform/secure_storage.h"
#include "records/file_store.h"
#include "records/text_utils.h"
#include "sync/sync_keys.h"

#include <algorithm>
#include <limits>

namespace tessaly {

namespace {

std::optional<Key256> key_from_base64(const json::value* text) {
    if (!text || !text->is_string()) return std::nullopt;
    std::optional<Bytes> bytes = base64_decode(text->get_string());
    // A text that decodes to 31 or 33 bytes gives no key, just like a missing member or bad
    // base64.
    if (!bytes || bytes->size() != 32) return std::nullopt;
    Key256 key;
    std::copy(bytes->begin(), bytes->end(), key.begin());
    return key;
}

std::string keys_entry_text(const Key256& cipherKey, const Key256& macKey) {
    json::object entry;
    entry["k"] = base64_encode(cipherKey);
    entry["m"] = base64_encode(macKey);
    return to_json_text(entry);
}

} // namespace

// Members are initialized in the order the header declares them, so setup_ already holds the moved
// setup when crypto_, api_ and identity_ read from it. The file store and a given Crypto are kept
// by reference and must outlive the client.
SyncClient::SyncClient(FileStore& fileStore, SyncClientSetup setup)
    : fileStore_(fileStore)
    , setup_(std::move(setup))
    , crypto_(setup_.crypto ? *setup_.crypto : platform_crypto())
    , api_(setup_.transport, setup_.baseAddress)
    , identity_(setup_.secureStorage, crypto_) {}

SyncClient::~SyncClient() = default;

long long SyncClient::nowMillis() const {
    if (setup_.nowMillis) return setup_.nowMillis();
    return std::chrono::duration_cast<std::chrono::milliseconds>(app_clock().now().time_since_epoch())
        .count();
}

// The two keys and the MAC object change together here, so a set cipherKey_ implies a set macKey_
// as long as callers pass both or neither.
void SyncClient::setKeys(std::optional<Key256> cipherKey, std::optional<Key256> macKey) {
    cipherKey_ = cipherKey;
    macKey_ = macKey;
    itemMac_ = macKey_ ? crypto_.hmacSha256(*macKey_) : nullptr;
}

QCoro::Task<void> SyncClient::loadKeys() {
    std::optional<std::string> entry;
    try {
        entry = co_await setup_.secureStorage->read(syncKeysEntry);
    } catch (...) {
        // Without its secure storage this device can't sync; the state stays as it is.
    }
    if (!entry || entry->empty()) co_return;
    std::optional<json::value> decoded = parse_json_text(*entry);
    if (!decoded || !decoded->is_object()) co_return;
    std::optional<Key256> k = key_from_base64(decoded->get_object().if_contains("k"));
    std::optional<Key256> m = key_from_base64(decoded->get_object().if_contains("m"));
    // Both keys or none: an entry with one damaged key leaves the present keys untouched.
    if (k && m) setKeys(k, m);
}

QCoro::Task<void> SyncClient::loadState() {
    if (stateLoaded_) co_return;
    // Set before the first wait, so the document is read at most once per client, even when that
    // read fails.
    stateLoaded_ = true;
    const std::uint64_t generation = stateGeneration_;
    json::object loaded;
    try {
        std::optional<std::string> text = co_await read_json_document_or_null(fileStore_, syncStateDocument);
        // A missing document counts as an empty object, and one that doesn't parse leaves the
        // state empty; either way "on" is absent and sync is off.
        if (std::optional<json::value> v = parse_json_text(text ? *text : "{}"); v && v->is_object())
            loaded = std::move(v->get_object());
    } catch (...) {
    }
    // Turning sync on or off while this was read has replaced the state: that one holds.
    if (generation != stateGeneration_) co_return;
    state_ = std::move(loaded);
    const json::value* on = state_.if_contains("on");
    if (!on || !on->is_bool() || !on->get_bool()) co_return;
    co_await loadKeys();
    if (generation != stateGeneration_) co_return;
    // Keys kept in the document itself are moved into the secure storage.
    std::optional<Key256> k = key_from_base64(state_.if_contains("k"));
    std::optional<Key256> m = key_from_base64(state_.if_contains("m"));
    if (!k || !m) co_return;
    // Keys that loadKeys found win over those in the document.
    if (!cipherKey_) setKeys(k, m);
    bool moved = false;
    try {
        co_await setup_.secureStorage->write(syncKeysEntry, keys_entry_text(*cipherKey_, *macKey_));
        moved = true;
    } catch (...) {
    }
    // The document's copy is dropped only after the secure storage took the keys. After a failed
    // write it stays, and the next run tries the move again.
    if (!moved || generation != stateGeneration_) co_return;
    if (auto it = state_.find("k"); it != state_.end()) state_.stable_erase(it);
    if (auto it = state_.find("m"); it != state_.end()) state_.stable_erase(it);
    co_await saveState();
}

QCoro::Task<void> SyncClient::saveState() {
    co_await write_json_document_atomically(fileStore_, syncStateDocument, to_json_text(state_));
}

QCoro::Task<void> SyncClient::resetState() {
    co_await loadState();
    state_ = {};
    // Raised before the first wait below, so a load or a cycle that resumes during the save
    // already sees that its state is gone.
    ++stateGeneration_;
    setKeys(std::nullopt, std::nullopt);
    // Kept for later because co_await can't be used inside a catch handler, and the stored keys
    // must still be cleared before the failure is passed on.
    std::exception_ptr saveFailure;
    try {
        co_await saveState();
    } catch (...) {
        saveFailure = std::current_exception();
    }
    // The keys go whether or not the document could be written: sync is off either way.
    try {
        // loadKeys treats an empty entry as no keys. The account entry is left alone, so
        // storedAccount can still give it after sync is off.
        co_await setup_.secureStorage->write(syncKeysEntry, std::string());
    } catch (...) {
    }
    if (saveFailure) std::rethrow_exception(saveFailure);
}

bool SyncClient::isOn() const {
    const json::value* on = state_.if_contains("on");
    // A state marked "on" whose keys could not be loaded counts as off, and runCycle then returns
    // 0 without a request.
    return on && on->is_bool() && on->get_bool() && cipherKey_.has_value();
}

std::optional<std::string> SyncClient::lastError() const {
    const json::value* error = state_.if_contains("error");
    if (!error || !error->is_string()) return std::nullopt;
    return std::string(error->get_string());
}

std::optional<std::chrono::system_clock::time_point> SyncClient::lastSyncTime() const {
    const json::value* last = state_.if_contains("last");
    if (!last || !last->is_int64()) return std::nullopt;
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(last->get_int64()));
}

int SyncClient::unopenedInLastCycle() const {
    const json::value* unopened = state_.if_contains("unopened");
    if (!unopened || !unopened->is_int64() || unopened->get_int64() < 0) return 0;
    // Clamped before narrowing: with a 32-bit int, a stored 3000000000 gives 2147483647, and the
    // check above turns -1 into 0.
    return int(std::min<std::int64_t>(unopened->get_int64(), std::numeric_limits<int>::max()));
}

QCoro::Task<std::optional<std::string>> SyncClient::storedAccount() {
    std::optional<std::string> account = co_await read_secure_or_null(setup_.secureStorage, syncAccountEntry);
    if (account && account->empty()) co_return std::nullopt;
    co_return account;
}

QCoro::Task<json::object> SyncClient::authFields() {
    std::string account;
    // While enable runs, the account being tried is not stored yet, so it takes precedence over
    // the stored one.
    if (enablingAccount_) {
        account = *enablingAccount_;
    } else {
        std::optional<std::string> stored =
            co_await read_secure_or_null(setup_.secureStorage, syncAccountEntry);
        if (stored) account = *stored;
    }
    if (account.empty()) throw SyncError(sync_messages::accountMissing);
    std::string device = co_await identity_.getOrCreate();
    json::object fields;
    fields["account"] = account;
    fields["device_id"] = device;
    fields["app"] = fileStore_.slug();
    co_return fields;
}

std::string SyncClient::encryptBlob(std::string_view plaintext) {
    if (!cipherKey_) throw std::logic_error("no sync key");
    return encrypt_blob(crypto_, *cipherKey_, plaintext);
}

std::optional<std::string> SyncClient::decryptBlob(std::string_view blob) {
    // No key gives the same result as a blob that doesn't open, so callers have one failure to
    // handle; encrypting without a key throws instead.
    if (!cipherKey_) return std::nullopt;
    return decrypt_blob(crypto_, *cipherKey_, blob);
}

std::string SyncClient::itemKey(std::string_view recordKey) {
    if (!itemMac_) throw std::logic_error("no sync key");
    return item_key(*itemMac_, recordKey);
}

QCoro::Task<void> SyncClient::enable(std::string account, std::string password, bool reset) {
    co_await loadState();
    if (utf16_length(password) < 8) throw SyncError(sync_messages::shortPassword);
    account = trim(account);
    if (account.empty()) throw SyncError(sync_messages::noAccount);
    // Nothing is sent before it is certain that the keys can be kept.
    try {
        // The value read is ignored; only whether the read throws matters.
        co_await setup_.secureStorage->read(syncKeysEntry);
    } catch (...) {
        throw SyncError(sync_messages::noSecureStorage);
    }

    // Whatever fails from here leaves the keys and the state as they were.
    const std::optional<Key256> oldCipherKey = cipherKey_;
    const std::optional<Key256> oldMacKey = macKey_;
    enablingAccount_ = account;
    std::exception_ptr failure;
    json::object answer;
    try {
        json::object auth;
        try {
            auth = co_await authFields();
        } catch (const SyncError&) {
            throw;
        } catch (...) {
            throw SyncError(sync_messages::noSecureStorage); // the device identity could not be stored
        }
        // The answers are read only when they are what "state" gives ("ready" true or false, and
        // the salt and verifier of a space that is ready): another answer starts nothing.
        answer = co_await api_.call("state", auth);
        check_sync_answer("state", answer);
        // With reset false and "ready" true this device joins the existing space; reset true, or
        // "ready" false, makes a new one.
        const bool newSpace = reset || !answer.at("ready").get_bool();
        if (newSpace) {
            Bytes salt(syncSaltSize);
            crypto_.randomBytes(salt);
            SyncKeys keys = SyncKeys::fromDerived(co_await derive_sync_key(crypto_, password, salt));
            setKeys(keys.cipherKey, keys.macKey);
            json::object body = auth;
            body["salt"] = base64_encode(salt);
            // The verifier is the check text encrypted with the new key, so another device can
            // test its password by opening it.
            body["verifier"] = encryptBlob(setup_.checkText);
            body["reset"] = reset;
            co_await api_.call("init", std::move(body));
            answer = co_await api_.call("state", auth);
            check_sync_answer("state", answer);
            // The space is now the one just made: ready, with the verifier these keys open.
            if (!answer.at("ready").get_bool() ||
                decryptBlob(answer.at("verifier").get_string()) != setup_.checkText)
                throw SyncError(unreadableAnswerMessage);
        } else {
            std::optional<Bytes> salt = base64_decode(answer.at("salt").get_string());
            SyncKeys keys = SyncKeys::fromDerived(co_await derive_sync_key(crypto_, password, *salt));
            setKeys(keys.cipherKey, keys.macKey);
            // An empty optional also compares unequal to the check text, so a verifier that
            // doesn't open and one that opens to other text both mean a wrong password.
            if (decryptBlob(answer.at("verifier").get_string()) != setup_.checkText)
                throw SyncError(sync_messages::wrongPassword);
        }
        try {
            co_await setup_.secureStorage->write(syncKeysEntry, keys_entry_text(*cipherKey_, *macKey_));
            co_await setup_.secureStorage->write(syncAccountEntry, account);
        } catch (...) {
            throw SyncError(sync_messages::noSecureStorage);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    enablingAccount_.reset();
    if (failure) {
        // The new keys had to be set early because encryptBlob and decryptBlob use the member, so
        // a failure puts the old pair back.
        setKeys(oldCipherKey, oldMacKey);
        std::rethrow_exception(failure);
    }

    json::object fresh;
    fresh["on"] = true;
    const json::value* verifier = answer.if_contains("verifier");
    // pullAll compares this with the verifier in each answer, and a difference turns sync off as a
    // changed password.
    fresh["v"] = verifier ? *verifier : json::value(nullptr);
    // From cursor 0 and an empty shadow, the next cycle pulls from the start and counts every
    // local record as changed. As "joined" is absent, pulled copies win over local ones in that
    // cycle, and what remains changed is pushed.
    fresh["cursor"] = 0;
    fresh["shadow"] = json::object();
    state_ = std::move(fresh);
    ++stateGeneration_;
    co_await saveState();
}

} // namespace tessaly
