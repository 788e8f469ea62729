#pragma once

#include <QCoroTask>
#include <optional>
#include <string>
#include <string_view>

class QNetworkAccessManager;

namespace tessaly {

// The version this program is, against which published versions are compared.
inline constexpr std::string_view runningVersion = "1.0.1";

// The download folder's address: an HTTPS address ending in "/downloads/" (a build setting).
std::string download_folder_address();
// The version file and the installer in the download folder.
std::string version_file_address(std::string_view slug);
std::string installer_address(std::string_view slug);

// True when the candidate's first three parts (split at "." and "+"; a part that is no number
// counts as 0) are greater than those of the running version.
bool is_newer_version(std::string_view candidate);

// Asks the download folder once for the slug's newest version; the newer version's text, or
// nothing when there is none or anything fails (6 seconds at most).
QCoro::Task<std::optional<std::string>> fetch_latest_version(std::string slug);

// The one check of this run for the slug: the first call starts fetch_latest_version, every
// later call (also while it is still pending) gets that same check's result.
QCoro::Task<std::optional<std::string>> check_latest_version(std::string slug);

// For tests: another download folder (a local server), its own network manager, and a fresh
// cache. An empty folder restores the build setting.
void set_update_source_for_tests(std::string folderAddress, QNetworkAccessManager* network,
                                 int timeoutMs = 6'000);
void reset_update_checks_for_tests();

} // namespace tessaly
