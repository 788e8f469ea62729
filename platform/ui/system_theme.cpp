/*
 * Keeps the program's one shared theme, made on first use and replaceable, and implements the
 * theme that changes only through setDark.
 */
#include "platform/ui/system_theme.h"

namespace tessaly {

FixedSystemTheme::FixedSystemTheme(bool dark, QObject* parent)
    : SystemTheme(parent)
    , dark_(dark) {}

void FixedSystemTheme::setDark(bool dark) {
    if (dark == dark_) return;
    dark_ = dark;
    emit darkChanged(dark_);
}

namespace {
std::shared_ptr<SystemTheme>& installed() {
    static std::shared_ptr<SystemTheme> theme;
    return theme;
}
} // namespace

std::shared_ptr<SystemTheme> system_theme() {
    // A theme installed earlier prevents the native one from being made; installing null makes the
    // next call create it again.
    if (!installed()) {
        std::unique_ptr<SystemTheme> native = make_native_system_theme();
        installed() =
            native ? std::shared_ptr<SystemTheme>(std::move(native)) : std::make_shared<FixedSystemTheme>();
    }
    return installed();
}

void set_system_theme(std::shared_ptr<SystemTheme> theme) {
    installed() = std::move(theme);
}

} // namespace tessaly
