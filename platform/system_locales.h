#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tessaly {

// The system's preferred locales, best first, as BCP 47 tags ("de-DE", "in-ID").
std::vector<std::string> system_preferred_locales();
// Tests set the locales the program sees; nothing goes back to the system's.
void set_system_preferred_locales(std::optional<std::vector<std::string>> locales);

} // namespace tessaly
