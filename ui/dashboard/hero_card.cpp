#include "ui/dashboard/hero_card.h"

#include "ui/widgets/icon_view.h"
#include "ui/widgets/text_view.h"

#include <QVBoxLayout>

namespace tessaly {

namespace {
// Long descriptions read better in a column of moderate width.
constexpr int columnMaxWidth = 620;
} // namespace

HeroCard::HeroCard(const QString& iconName, const QString& title, const QString& text, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 32, 32, 32);
    layout->setSpacing(0);
    auto* icon = new IconView(iconName, 56, ColourRole::muted, this);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addSpacing(12);
    // The texts are bounded, not the column: a layout works out a text's height at the width of
    // its cell, and only the text itself knows it will be no wider than its maximum.
    title_ = new TextView(title, TextStyle::title, this);
    title_->setAlignment(Qt::AlignHCenter);
    title_->setMaximumWidth(columnMaxWidth);
    layout->addWidget(title_, 0, Qt::AlignHCenter);
    text_ = new TextView(text, TextStyle::body, this);
    text_->setAlignment(Qt::AlignHCenter);
    text_->setColour(ColourRole::muted);
    text_->setMaximumWidth(columnMaxWidth);
    if (!text.isEmpty()) {
        layout->addSpacing(6);
        layout->addWidget(text_, 0, Qt::AlignHCenter);
    } else {
        text_->hide();
    }
}

} // namespace tessaly
