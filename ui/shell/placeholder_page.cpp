/*
 * Shows one card for a section that has no content yet, and makes it anew on each rebuild so that
 * its texts follow the language.
 */
#include "ui/shell/placeholder_page.h"

#include "records/translation.h"
#include "ui/dashboard/hero_card.h"

#include <QVBoxLayout>

namespace tessaly {

PlaceholderPage::PlaceholderPage(const QString& iconName, std::string title, QWidget* parent)
    : ShellPage(parent)
    , icon_(iconName)
    , title_(std::move(title))
    , layout_(new QVBoxLayout(this)) {
    rebuild();
}

void PlaceholderPage::rebuild() {
    if (hero_) {
        layout_->removeWidget(hero_);
        hero_->deleteLater();
    }
    // With the card's item removed, just the stretches remain, and they own no widget.
    while (QLayoutItem* item = layout_->takeAt(0))
        delete item;
    hero_ = new HeroCard(icon_, QString::fromStdString(translate(title_)),
                         QString::fromStdString(translate("This section comes in a later version.")), this);
    // The stretches split the spare height 1 to 2: of 300 spare pixels, 100 go above the card and
    // 200 below.
    layout_->addStretch(1);
    layout_->addWidget(hero_);
    layout_->addStretch(2);
}

} // namespace tessaly
