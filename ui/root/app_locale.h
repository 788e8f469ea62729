#pragma once

#include <string>

namespace tessaly {

// Makes the language's locale the program's: number and date forms, Qt's own texts of its
// controls where Qt has them, and the layout direction (right to left for Arabic and Urdu).
void apply_app_locale(const std::string& languageCode);

} // namespace tessaly
