/*
 * Registers the packaged fonts with Qt and lists the font families to try for the interface
 * language, keeping the results of both in function statics.
 */
#include "ui/theme/app_fonts.h"

#include "exchange/pdf_fonts.h"
#include "platform/assets.h"
#include "records/translation.h"

#include <QByteArray>
#include <QFontDatabase>

namespace tessaly {

bool load_app_fonts() {
    // Runs at the first call; later calls get the same result, even a false one.
    static const bool loaded = [] {
        bool all = true;
        // A font that fails does not stop the loop, so the others are still registered.
        for (const char* file :
             {"fonts/PublicSans-Regular.ttf", "fonts/PublicSans-SemiBold.ttf", "fonts/PublicSans-Bold.ttf",
              "fonts/NotoNaskhArabic-Regular.ttf", "fonts/NotoNaskhArabic-Bold.ttf"}) {
            std::optional<std::string> bytes = read_asset(file);
            if (!bytes || QFontDatabase::addApplicationFontFromData(QByteArray::fromStdString(*bytes)) < 0)
                all = false;
        }
        return all;
    }();
    return loaded;
}

QStringList interface_font_families(const QStringList& themeFamilies) {
    // Asked for by every font a widget makes: the list is made again only when the language changes.
    static std::string language;
    static QStringList fallbacks;
    const std::string& current = Translations::instance().currentLanguage.value();
    // The test for an empty list fills it at the first call even if the current language equals
    // the initial empty string.
    if (fallbacks.isEmpty() || language != current) {
        language = current;
        fallbacks.clear();
        for (const std::string& family : script_fallback_families(current))
            fallbacks << QString::fromStdString(family);
    }
    return themeFamilies + fallbacks;
}

} // namespace tessaly
