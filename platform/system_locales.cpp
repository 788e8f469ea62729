/*
 * Returns the locale list that was set by hand if there is one, else the interface languages that
 * Qt reports at the time of the call.
 */
#include "platform/system_locales.h"

#include <QLocale>
#include <QStringList>

namespace tessaly {

namespace {
std::optional<std::vector<std::string>>& overridden() {
    static std::optional<std::vector<std::string>> locales;
    return locales;
}
} // namespace

std::vector<std::string> system_preferred_locales() {
    // An override with an empty list still counts as set.
    if (overridden()) return *overridden();
    std::vector<std::string> out;
    for (const QString& tag : QLocale::system().uiLanguages())
        out.push_back(tag.toStdString());
    return out;
}

void set_system_preferred_locales(std::optional<std::vector<std::string>> locales) {
    overridden() = std::move(locales);
}

} // namespace tessaly
