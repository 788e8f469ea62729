#pragma once

#include <QObject>
#include <memory>

namespace tessaly {

// The operating system's light or dark setting, followed while the program runs.
class SystemTheme : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~SystemTheme() override = default;
    virtual bool isDark() const = 0;

signals:
    // Sent only when the setting actually changes.
    void darkChanged(bool dark);
};

// A setting that changes only when told (tests, and systems with nothing to ask).
class FixedSystemTheme : public SystemTheme {
    Q_OBJECT
public:
    explicit FixedSystemTheme(bool dark = false, QObject* parent = nullptr);
    bool isDark() const override { return dark_; }
    void setDark(bool dark);

private:
    bool dark_;
};

// The system's own setting: the desktop portal or the GTK settings on Linux, the
// AppsUseLightTheme registry value on Windows.
std::unique_ptr<SystemTheme> make_native_system_theme();

// The program's system theme; the native one unless something else was installed.
std::shared_ptr<SystemTheme> system_theme();
void set_system_theme(std::shared_ptr<SystemTheme> theme);

} // namespace tessaly
