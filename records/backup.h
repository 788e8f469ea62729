#pragma once

#include "platform/clock.h"
#include "records/record_store.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessaly {

class AppController;
struct AppDefinition;

// "velmora-" + slug + "-backup": the format marker of a backup of this program.
std::string backup_format_marker(const AppDefinition& definition);
// The slug, "-backup-", the date key and ".json": tessaly-backup-2026-03-05.json.
std::string backup_file_name(const AppDefinition& definition, Date day);

// The backup document of the current store: the format marker, version 1, the settings, the
// counters and every table of the definition in its order (an empty one as []), as compact JSON.
std::string build_backup_json(const AppController& controller);

// A backup as a restore writes it: the store it holds, and the text of each data file in the order
// of writing (every table of the definition in its order, then the counters, then the settings).
struct BackupContent {
    RecordStore store;
    std::vector<std::pair<std::string, std::string>> documents; // document name → JSON text
};

// The store that a backup text holds (a byte order mark before it is skipped), with every table of
// the definition and the settings and counters marked changed, and the texts of their files.
// Throws ValidationError, with a sentence for the user, for a text that is not JSON, not this
// program's backup, holds a counter that is no usable record number, or a table (or settings or
// counters) too large for one data file.
BackupContent read_backup_content(const AppDefinition& definition, std::string_view text);
// The store of read_backup_content.
RecordStore read_backup(const AppDefinition& definition, std::string_view text);

} // namespace tessaly
