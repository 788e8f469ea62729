#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tessaly {

// The folder that holds the program's packaged assets (fonts/, icons/, l10n/).
// By default "assets" beside the application library; tests point it at the source tree.
std::filesystem::path assets_folder();
void set_assets_folder(std::filesystem::path folder);

// Reads one asset by its path below the assets folder ("l10n/de.json"); nothing when it can't be read.
std::optional<std::string> read_asset(const std::string& relativePath);

} // namespace tessaly
