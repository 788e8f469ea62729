/*
 * Builds the business details from the settings through one shared lookup, in which a null setting
 * gives an empty text just as a missing one does.
 */
#include "records/printable_document.h"

#include "records/record.h"

namespace tessaly {

DocumentBusinessDetails DocumentBusinessDetails::fromSettings(const json::object& settings) {
    auto setting = [&](std::string_view key) {
        auto it = settings.find(key);
        return it == settings.end() ? std::string() : text_of(&it->value());
    };
    return {setting("business"), setting("address"), setting("phone"), setting("footer")};
}

} // namespace tessaly
