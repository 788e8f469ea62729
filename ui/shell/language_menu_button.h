#pragma once

#include "records/listeners.h"
#include "ui/widgets/app_button.h"

class QMenu;

namespace tessaly {

// The header's language menu: one entry per interface language in its own script, the current
// one checked. Shows nothing until the start-up has enabled it.
class LanguageMenuButton : public IconButton {
public:
    explicit LanguageMenuButton(QWidget* parent = nullptr);
    ~LanguageMenuButton() override;
    QMenu* menu() const { return menu_; }

private:
    void updateChecks();
    void openMenu();

    QMenu* menu_;
    Listeners::Id languageListener_ = 0;
};

} // namespace tessaly
