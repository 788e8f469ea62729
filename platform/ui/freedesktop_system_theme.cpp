#include "platform/ui/freedesktop_system_theme.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>
#include <QFileInfo>
#include <QMetaType>
#include <QStandardPaths>

namespace tessaly {

namespace {
const char* const portalService = "org.freedesktop.portal.Desktop";
const char* const portalPath = "/org/freedesktop/portal/desktop";
const char* const portalInterface = "org.freedesktop.portal.Settings";
const char* const appearanceGroup = "org.freedesktop.appearance";
const char* const colourSchemeKey = "color-scheme";
constexpr int portalTimeoutMs = 1000;

// The portal wraps the value in one variant more than its signature says.
QVariant unwrap(QVariant value) {
    for (int i = 0; i < 4 && value.metaType() == QMetaType::fromType<QDBusVariant>(); ++i)
        value = value.value<QDBusVariant>().variant();
    return value;
}
} // namespace

std::optional<bool> portal_scheme_is_dark(const QVariant& value) {
    QVariant v = unwrap(value);
    // The scheme is a whole number; QVariant would also make one of text, a truth value or a
    // fraction, none of which the portal sends as a preference.
    switch (v.typeId()) {
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::Int:
    case QMetaType::ULongLong:
    case QMetaType::LongLong:
        break;
    default:
        return std::nullopt;
    }
    qlonglong scheme = v.toLongLong();
    if (scheme == 1) return true;
    if (scheme == 2) return false;
    return std::nullopt;
}

std::optional<bool> gtk_settings_is_dark(const QString& iniText) {
    std::optional<bool> preferDark;
    std::optional<bool> themeDark;
    for (const QString& rawLine : iniText.split(u'\n')) {
        QString line = rawLine.trimmed();
        if (line.startsWith(u'#') || line.startsWith(u';')) continue;
        qsizetype eq = line.indexOf(u'=');
        if (eq < 0) continue;
        QString key = line.left(eq).trimmed();
        QString value = line.mid(eq + 1).trimmed().toLower();
        if (key == u"gtk-application-prefer-dark-theme")
            preferDark = value == u"1" || value == u"true" || value == u"yes";
        else if (key == u"gtk-theme-name")
            themeDark = value.endsWith(u"-dark") || value.endsWith(u":dark") || value.endsWith(u"_dark");
    }
    if (preferDark && *preferDark) return true;
    if (themeDark && *themeDark) return true;
    if (preferDark || themeDark) return false;
    return std::nullopt;
}

QStringList FreedesktopSystemTheme::userGtkSettingsFiles() {
    QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return {config + "/gtk-4.0/settings.ini", config + "/gtk-3.0/settings.ini"};
}

FreedesktopSystemTheme::FreedesktopSystemTheme(QDBusConnection bus, QStringList gtkSettingsFiles,
                                               QObject* parent)
    : SystemTheme(parent)
    , bus_(std::move(bus))
    , gtkFiles_(std::move(gtkSettingsFiles)) {
    // Without this registration the SettingChanged signal is never delivered.
    qRegisterMetaType<QDBusVariant>();
    if (bus_.isConnected()) {
        bus_.connect(portalService, portalPath, portalInterface, "SettingChanged", this,
                     SLOT(onSettingChanged(QString, QString, QDBusVariant)));
        readPortal();
    }
    auto changed = [this] {
        watchFiles();
        update();
    };
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, changed);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, changed);
    watchFiles();
    update();
}

void FreedesktopSystemTheme::watchFiles() {
    // Each file that exists, for edits in place; and its folder, or the nearest folder above it
    // that exists, for a file that is replaced, removed or created later, folder and all.
    QStringList wanted;
    for (const QString& file : gtkFiles_) {
        QString folder = QFileInfo(file).absolutePath();
        while (!QFileInfo::exists(folder)) {
            QString parent = QFileInfo(folder).absolutePath();
            if (parent == folder) break;
            folder = parent;
        }
        wanted << folder;
        if (QFileInfo::exists(file)) wanted << file;
    }
    wanted.removeDuplicates();
    // A replaced file stays in the list until its old copy is reported gone; then it is added
    // again here, for the new copy.
    const QStringList watched = watcher_.files() + watcher_.directories();
    for (const QString& path : watched)
        if (!wanted.contains(path)) watcher_.removePath(path);
    for (const QString& path : wanted)
        if (!watched.contains(path)) watcher_.addPath(path);
}

void FreedesktopSystemTheme::readPortal() {
    // Only ask a portal that runs: asking would otherwise start one and wait for it.
    QDBusConnectionInterface* daemon = bus_.interface();
    if (!daemon || !daemon->isServiceRegistered(portalService)) return;
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, portalInterface, "Read");
    call << QString(appearanceGroup) << QString(colourSchemeKey);
    QDBusMessage reply = bus_.call(call, QDBus::Block, portalTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        portalDark_ = portal_scheme_is_dark(reply.arguments().constFirst());
}

void FreedesktopSystemTheme::onSettingChanged(const QString& group, const QString& key,
                                              const QDBusVariant& value) {
    if (group != QLatin1String(appearanceGroup) || key != QLatin1String(colourSchemeKey)) return;
    portalDark_ = portal_scheme_is_dark(value.variant());
    update();
}

void FreedesktopSystemTheme::update() {
    bool dark = false;
    if (portalDark_) {
        dark = *portalDark_;
    } else {
        for (const QString& path : gtkFiles_) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) continue;
            if (std::optional<bool> d = gtk_settings_is_dark(QString::fromUtf8(file.readAll()))) {
                dark = *d;
                break;
            }
        }
    }
    if (dark == dark_) return;
    dark_ = dark;
    emit darkChanged(dark_);
}

} // namespace tessaly
