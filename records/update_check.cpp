/*
 * Finds out whether the download folder offers a newer version than the running one, asking once
 * per slug until the map of checks is cleared. check_latest_version looks up the slug's entry; the
 * first call creates it and starts run_check, which stores what fetch_latest_version gives and
 * then resumes the coroutines waiting on the entry. A failed check stays in the map as an empty
 * result. The shared state has no lock, so calls belong on one thread.
 */
#include "records/update_check.h"

#include "records/text_utils.h"

#include <QCoroSignal>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <charconv>
#include <coroutine>
#include <map>
#include <memory>
#include <vector>

#ifndef TESSALY_DOWNLOAD_FOLDER
#define TESSALY_DOWNLOAD_FOLDER "https://downloads.velmora.app/downloads/"
#endif

namespace tessaly {

namespace {
constexpr int checkTimeoutMs = 6'000;

int& timeout_ms() {
    static int ms = checkTimeoutMs;
    return ms;
}
// A version file is a few bytes; anything much longer is not one.
constexpr qint64 maxVersionFileBytes = 4096;

std::string& folder_override() {
    static std::string folder;
    return folder;
}

QPointer<QNetworkAccessManager>& network_override() {
    static QPointer<QNetworkAccessManager> network;
    return network;
}

QNetworkAccessManager& network() {
    if (QNetworkAccessManager* n = network_override()) return *n;
    static auto* own = new QNetworkAccessManager; // lives for the run, like the cache
    return *own;
}

// One check for a slug, pending or done, and the coroutines that wait for it.
struct PendingCheck {
    bool done = false;
    std::optional<std::string> result;
    std::vector<std::coroutine_handle<>> waiters;
};

// Entries are shared, so a running check and its waiters keep theirs when the map is cleared.
std::map<std::string, std::shared_ptr<PendingCheck>, std::less<>>& latest_version_cache() {
    static std::map<std::string, std::shared_ptr<PendingCheck>, std::less<>> cache;
    return cache;
}

struct AwaitCheck {
    std::shared_ptr<PendingCheck> check;
    bool await_ready() const noexcept { return check->done; }
    void await_suspend(std::coroutine_handle<> h) { check->waiters.push_back(h); }
    std::optional<std::string> await_resume() const { return check->result; }
};

QCoro::Task<void> run_check(std::shared_ptr<PendingCheck> check, std::string slug) {
    std::optional<std::string> result;
    try {
        result = co_await fetch_latest_version(std::move(slug));
    } catch (...) {
        // A failed check is as if there were no update.
    }
    // Both fields are set before a waiter resumes, because await_resume reads the result at once
    // and a new call must find the check done.
    check->result = std::move(result);
    check->done = true;
    // Resumed code may start further checks, so the loop walks a local list that it cannot change.
    auto waiters = std::move(check->waiters);
    for (auto h : waiters)
        h.resume();
}

// The whole part must be a number that fits: "12" gives 12, while "2-beta", an empty part and an
// overflow give 0.
long long version_part_or_zero(std::string_view part) {
    long long n = 0;
    auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), n);
    if (ec != std::errc() || end != part.data() + part.size()) return 0;
    return n;
}

std::vector<long long> version_parts(std::string_view version) {
    std::vector<long long> parts;
    std::size_t start = 0;
    while (parts.size() < 3) {
        std::size_t cut = version.find_first_of(".+", start);
        // Without a further separator the count is huge and substr stops at the end of the text.
        // "2.1" becomes 2, 1, 0, and a fourth part is ignored.
        parts.push_back(version_part_or_zero(version.substr(start, cut - start)));
        if (cut == std::string_view::npos) break;
        start = cut + 1;
    }
    parts.resize(3, 0);
    return parts;
}
} // namespace

std::string download_folder_address() {
    return folder_override().empty() ? std::string(TESSALY_DOWNLOAD_FOLDER) : folder_override();
}

std::string version_file_address(std::string_view slug) {
    return download_folder_address() + std::string(slug) + ".version";
}

std::string installer_address(std::string_view slug) {
    return download_folder_address() + std::string(slug) + "-setup.exe";
}

bool is_newer_version(std::string_view candidate) {
    std::vector<long long> ours = version_parts(runningVersion);
    std::vector<long long> theirs = version_parts(candidate);
    for (int i = 0; i < 3; ++i)
        if (theirs[i] != ours[i]) return theirs[i] > ours[i];
    return false;
}

QCoro::Task<std::optional<std::string>> fetch_latest_version(std::string slug) {
    QNetworkRequest request(QUrl(QString::fromStdString(version_file_address(slug))));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // Only the version file itself counts: a redirect is an answer whose status is not 200.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = network().get(request);
    // The whole exchange, not only a silence, is bounded.
    QTimer::singleShot(timeout_ms(), reply, [reply] { reply->abort(); });
    // Like the timer, this guard goes away with the reply. abort() finishes the reply with an
    // error, so the wait below ends and no version is returned.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > maxVersionFileBytes) reply->abort();
    });
    // The signal rather than QCoro's network wrapper, whose library the Windows build lacks.
    if (!reply->isFinished()) co_await qCoro(reply, &QNetworkReply::finished);
    // Deletion waits for the event loop, so the reply can still be read below.
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) co_return std::nullopt;
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) co_return std::nullopt;
    // One byte more than allowed is requested, so that a body over the limit shows itself as too
    // long.
    QByteArray body = reply->read(maxVersionFileBytes + 1);
    if (body.size() > maxVersionFileBytes || !is_valid_utf8(std::string_view(body.constData(), body.size())))
        co_return std::nullopt;
    std::string version = trim(std::string_view(body.constData(), std::size_t(body.size())));
    if (!is_newer_version(version)) co_return std::nullopt;
    co_return version;
}

QCoro::Task<std::optional<std::string>> check_latest_version(std::string slug) {
    auto& cache = latest_version_cache();
    std::shared_ptr<PendingCheck> check;
    if (auto it = cache.find(slug); it != cache.end()) {
        check = it->second;
    } else {
        check = std::make_shared<PendingCheck>();
        // Stored before the check starts, since run_check runs at once up to its first suspension
        // and calls made meanwhile must find the entry.
        cache.emplace(slug, check);
        run_check(check, slug);
    }
    // Named, not a temporary of the co_await expression: g++ 12 destroys those twice.
    AwaitCheck wait{check};
    co_return co_await wait;
}

// Results already in the map stay, so slugs asked before need reset_update_checks_for_tests to be
// asked at the new source.
void set_update_source_for_tests(std::string folderAddress, QNetworkAccessManager* network, int timeoutMs) {
    folder_override() = std::move(folderAddress);
    network_override() = network;
    timeout_ms() = timeoutMs;
}

void reset_update_checks_for_tests() {
    latest_version_cache().clear();
}

} // namespace tessaly
