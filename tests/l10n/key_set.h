#pragma once

#include "records/definition.h"
#include "tests/l10n/source_keys.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tessaly::l10n {

// The texts the program gives to `translate`, the keys of every translation file, each with
// where it comes from ("ui/shell/home_shell.cpp:63", "definition: bookings field label").
using KeySet = std::map<std::string, std::string>;

// Which calls carry interface texts as literal arguments.
const std::vector<CallRule>& key_call_rules();

// The program's source folders below the repository's root.
std::vector<std::filesystem::path> program_source_folders(const std::filesystem::path& root);

// The texts of a definition that screens pass through `translate`.
KeySet definition_keys(const AppDefinition& definition);

// Every key: the literal texts of the sources and the hall definition's texts.
KeySet derive_keys(const std::filesystem::path& root);

// Placeholder names of a text, "{n}" → "n", each once, sorted.
std::vector<std::string> placeholders_of(const std::string& text);

// The 16 languages other than English, whose files must hold every key.
std::vector<std::string> translated_language_codes();

// The key set as a JSON object of key → "", sorted by key, one member a line.
std::string keys_as_json(const KeySet& keys);

} // namespace tessaly::l10n
