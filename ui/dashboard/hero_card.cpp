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
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(32, 32, 32, 32);
    auto* column = new QWidget(this);
    column->setMaximumWidth(columnMaxWidth);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* icon = new IconView(iconName, 56, ColourRole::muted, column);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addSpacing(12);
    title_ = new TextView(title, TextStyle::title, column);
    title_->setAlignment(Qt::AlignHCenter);
    layout->addWidget(title_);
    text_ = new TextView(text, TextStyle::body, column);
    text_->setAlignment(Qt::AlignHCenter);
    text_->setColour(ColourRole::muted);
    if (!text.isEmpty()) {
        layout->addSpacing(6);
        layout->addWidget(text_);
    } else {
        text_->hide();
    }
    outer->addWidget(column, 0, Qt::AlignHCenter);
}

} // namespace tessaly
