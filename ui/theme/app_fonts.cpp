#include "ui/theme/app_fonts.h"

#include "platform/assets.h"

#include <QByteArray>
#include <QFontDatabase>

namespace tessaly {

bool load_app_fonts() {
    static const bool loaded = [] {
        bool all = true;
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

} // namespace tessaly
