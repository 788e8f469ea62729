/*
 * Supplies the system theme for the platform being built: a registry reader on Windows, the
 * desktop portal and GTK reader on other Unix systems, and null elsewhere, which system_theme()
 * replaces with a fixed theme.
 */
#include "platform/ui/system_theme.h"

#include <QtGlobal>

#if defined(Q_OS_WIN)
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QSettings>
#include <qt_windows.h>
#elif defined(Q_OS_UNIX)
#include "platform/ui/freedesktop_system_theme.h"
#endif

namespace tessaly {

#if defined(Q_OS_WIN)
namespace {

// AppsUseLightTheme of the current user, re-read when Windows announces a change of the
// immersive colour set.
class RegistrySystemTheme : public SystemTheme, public QAbstractNativeEventFilter {
public:
    RegistrySystemTheme() {
        // The application object must exist by now, because the filter is installed on it.
        dark_ = readDark();
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~RegistrySystemTheme() override {
        // The theme may be held by a static pointer and so outlive the application object.
        if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
    }
    bool isDark() const override { return dark_; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "windows_generic_MSG") return false;
        const MSG* msg = static_cast<const MSG*>(message);
        // lParam points to the name of the changed setting and may be null, so it is tested before
        // it is read as text.
        if (msg->message != WM_SETTINGCHANGE || msg->lParam == 0) return false;
        if (QString::fromWCharArray(reinterpret_cast<const wchar_t*>(msg->lParam)) != u"ImmersiveColorSet")
            return false;
        // The message carries no value, so the registry is read again; repeated messages with the
        // same result send no signal.
        bool dark = readDark();
        if (dark != dark_) {
            dark_ = dark;
            emit darkChanged(dark_);
        }
        // False lets the message go on to its normal handling.
        return false;
    }

private:
    static bool readDark() {
        QSettings personalize(
            "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
            QSettings::NativeFormat);
        QVariant value = personalize.value("AppsUseLightTheme");
        bool ok = false;
        int light = value.toInt(&ok);
        // 0 means dark; a missing or non-numeric value leaves ok false and counts as light.
        return ok && light == 0;
    }

    bool dark_ = false;
};

} // namespace

std::unique_ptr<SystemTheme> make_native_system_theme() {
    return std::make_unique<RegistrySystemTheme>();
}

#elif defined(Q_OS_UNIX)

std::unique_ptr<SystemTheme> make_native_system_theme() {
    return std::make_unique<FreedesktopSystemTheme>(QDBusConnection::sessionBus(),
                                                    FreedesktopSystemTheme::userGtkSettingsFiles());
}

#else

std::unique_ptr<SystemTheme> make_native_system_theme() {
    return nullptr;
}

#endif

} // namespace tessaly
