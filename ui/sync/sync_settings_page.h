#pragma once

#include "ui/shell/shell_page.h"

class QScrollArea;

namespace tessaly {

class AppController;
class SyncScreen;

// The settings section of the main frame while it holds the sync section alone.
class SyncSettingsPage : public ShellPage {
public:
    explicit SyncSettingsPage(AppController& controller, QWidget* parent = nullptr);
    void rebuild() override;
    SyncScreen* syncScreen() const { return screen_; }

private:
    SyncScreen* screen_;
};

} // namespace tessaly
