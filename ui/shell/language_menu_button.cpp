/*
 * Fills a menu with one checkable action per language and ties it to the current interface
 * language. Choosing an action starts set_ui_language as an operation. The listener on
 * currentLanguage renews the hint and the check marks; it captures this, so the destructor has to
 * remove it.
 */
#include "ui/shell/language_menu_button.h"

#include "records/translation.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/operation.h"

#include <QActionGroup>
#include <QMenu>

namespace tessaly {

LanguageMenuButton::LanguageMenuButton(QWidget* parent)
    : IconButton("translate", QString::fromStdString(translate("Language")), parent)
    , menu_(new QMenu(this)) {
    Translations& translations = Translations::instance();
    // While the menu is disabled the constructor stops here: no entries, no click handler, and
    // languageListener_ stays 0.
    if (!translations.languageMenuEnabled) {
        hide();
        return;
    }
    auto* group = new QActionGroup(menu_);
    group->setExclusive(true);
    for (const Language& language : languages()) {
        QAction* action = menu_->addAction(QString::fromUtf8(language.nativeName));
        action->setData(QString::fromLatin1(language.code));
        action->setCheckable(true);
        group->addAction(action);
        // The handler runs long after this loop, so it captures a string of its own.
        std::string code = language.code;
        connect(action, &QAction::triggered, this,
                [this, code] { start_operation(this, this, [code] { return set_ui_language(code); }); });
    }
    updateChecks();
    languageListener_ = translations.currentLanguage.addListener([this] {
        setHint(QString::fromStdString(translate("Language")));
        updateChecks();
    });
    connect(this, &QAbstractButton::clicked, this, &LanguageMenuButton::openMenu);
}

LanguageMenuButton::~LanguageMenuButton() {
    // 0 means that the constructor returned early and registered nothing.
    if (languageListener_) Translations::instance().currentLanguage.removeListener(languageListener_);
}

void LanguageMenuButton::updateChecks() {
    QString current = QString::fromStdString(Translations::instance().currentLanguage.value());
    // Matches on the code kept in each action's data, since the visible text is the native name.
    for (QAction* action : menu_->actions())
        action->setChecked(action->data().toString() == current);
}

void LanguageMenuButton::openMenu() {
    popup_menu_below(*menu_, *this);
    // The current language is the highlighted entry, so the arrow keys move on from it.
    for (QAction* action : menu_->actions())
        if (action->isChecked()) menu_->setActiveAction(action);
}

} // namespace tessaly
