#pragma once

#include "platform/ui/system_theme.h"

#include <QDBusConnection>
#include <QDBusVariant>
#include <QFileSystemWatcher>
#include <QString>
#include <QStringList>
#include <optional>

namespace tessaly {

// The light or dark setting of a Linux desktop: the desktop portal's colour scheme when the
// portal states a preference, otherwise the GTK settings files.
class FreedesktopSystemTheme : public SystemTheme {
    Q_OBJECT
public:
    // gtkSettingsFiles: the GTK settings.ini files to consult, most specific first.
    FreedesktopSystemTheme(QDBusConnection bus, QStringList gtkSettingsFiles, QObject* parent = nullptr);
    bool isDark() const override { return dark_; }

    // The GTK settings files of the current user ($XDG_CONFIG_HOME/gtk-4.0 and gtk-3.0).
    static QStringList userGtkSettingsFiles();

private slots:
    // QtDBus delivers signals only to slots named by string.
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void readPortal();
    // Brings the watched files and folders in line with what exists now.
    void watchFiles();
    void update();

    QDBusConnection bus_;
    QStringList gtkFiles_;
    QFileSystemWatcher watcher_;
    // What the portal says: true dark, false light, nothing when it has no preference.
    std::optional<bool> portalDark_;
    bool dark_ = false;
};

// The portal's "color-scheme" value: 1 prefers dark, 2 prefers light, anything else no preference.
std::optional<bool> portal_scheme_is_dark(const QVariant& value);
// A settings.ini of GTK: dark when it prefers the dark variant or names a dark theme;
// nothing when it says neither.
std::optional<bool> gtk_settings_is_dark(const QString& iniText);

} // namespace tessaly
