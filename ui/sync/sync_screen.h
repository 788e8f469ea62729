#pragma once

#include <QAbstractButton>
#include <QString>
#include <functional>

class QVBoxLayout;

namespace tessaly {

class AppButton;
class AppController;
class TextView;

// A button that is only its label in the accent colour: the least prominent action of a row.
class QuietButton : public QAbstractButton {
public:
    explicit QuietButton(const QString& label, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// The status line of sync while it is on, translated: "Syncing…", the last error, "Sync is on."
// or "Sync is on. Last synced 21:05.".
QString sync_status_line(AppController& controller);

// The sync section: turning sync on, its state while on, running it, setting a new password
// and turning it off. Drawn from the controller each time it is rebuilt.
class SyncScreen : public QWidget {
public:
    explicit SyncScreen(AppController& controller, QWidget* parent = nullptr);

    void rebuild();

    // Parts of the current build, for tests; nullptr when not shown.
    TextView* statusLine() const { return status_; }
    TextView* errorLine() const { return error_; }
    AppButton* syncNowButton() const { return syncNow_; }
    AppButton* turnOffButton() const { return turnOff_; }
    QuietButton* newPasswordButton() const { return newPassword_; }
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
    AppButton* syncNow_ = nullptr;
    AppButton* turnOff_ = nullptr;
    QuietButton* newPassword_ = nullptr;
    AppButton* turnOn_ = nullptr;
};

} // namespace tessaly
