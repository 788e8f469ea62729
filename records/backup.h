#pragma once

#include "platform/clock.h"
#include "records/record_store.h"

#include <string>
#include <string_view>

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

// The store that a backup text holds, with every table of the definition and the settings and
// counters marked changed. Throws ValidationError, with a sentence for the user, for a text that
// is not JSON, not this program's backup, or holds a counter that is no usable record number.
RecordStore read_backup(const AppDefinition& definition, std::string_view text);

} // namespace tessaly
