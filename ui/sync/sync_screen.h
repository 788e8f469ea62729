#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class QVBoxLayout;

namespace tessaly {

class AppButton;
class AppController;
class TextView;

// The status line of sync while it is on, translated: "Syncing…", the last error, "Sync is on."
// or "Sync is on. Last synced 21:05.".
QString sync_status_line(AppController& controller);

// What else the last syncs leave to tell, translated, while sync is on: how many changes could
// not be opened, and each pair of records that changes from another device brought together
// against the rules (one number twice in a table, a double booking), while the pair still clashes.
QStringList sync_notices(AppController& controller);

// The sync section: turning sync on, its state while on, running it, setting a new password
// and turning it off. Drawn from the controller each time it is rebuilt.
class SyncScreen : public QWidget {
public:
    explicit SyncScreen(AppController& controller, QWidget* parent = nullptr);

    void rebuild();

    // Parts of the current build, for tests; nullptr when not shown.
    TextView* statusLine() const { return status_; }
    TextView* errorLine() const { return error_; }
    // The lines of sync_notices, below the status line.
    QWidget* notices() const { return notices_; }
    AppButton* syncNowButton() const { return syncNow_; }
    AppButton* turnOffButton() const { return turnOff_; }
    AppButton* newPasswordButton() const { return newPassword_; }
    AppButton* turnOnButton() const { return turnOn_; }

private:
    enum class Mode { none, on, off };
    void buildBlock(Mode mode);
    void update(Mode mode);

    AppController& controller_;
    QVBoxLayout* layout_;
    TextView* heading_;
    TextView* intro_;
    QWidget* block_ = nullptr;
    Mode mode_ = Mode::none;
    TextView* status_ = nullptr;
    TextView* error_ = nullptr;
    QWidget* notices_ = nullptr;
    AppButton* syncNow_ = nullptr;
    AppButton* turnOff_ = nullptr;
    AppButton* newPassword_ = nullptr;
    AppButton* turnOn_ = nullptr;
};

} // namespace tessaly
