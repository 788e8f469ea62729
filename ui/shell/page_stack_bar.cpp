/*
 * Lays out a page's top bar as a single row: the back control, the title, and a nested row of
 * actions that can be filled and emptied while the page lives.
 */
#include "ui/shell/page_stack_bar.h"

#include "records/translation.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/text_view.h"

#include <QHBoxLayout>
#include <QPainter>

namespace tessaly {

PageTopBar::PageTopBar(const QString& title, QWidget* parent)
    : QWidget(parent)
    , back_(new IconButton("arrow_back", QString::fromStdString(translate("Back")), this))
    , title_(new TextView(title, TextStyle::title, this))
    , actions_(new QHBoxLayout) {
    setFixedHeight(height);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(0);
    row->addWidget(back_, 0, Qt::AlignVCenter);
    row->addSpacing(8);
    title_->setMaxLines(1);
    // The ignored width hint and the stretch of 1 give the title whatever width the other controls
    // leave, so a long title cannot widen the bar.
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(title_, 1, Qt::AlignVCenter);
    actions_->setContentsMargins(0, 0, 0, 0);
    actions_->setSpacing(4);
    row->addLayout(actions_);
}

void PageTopBar::setTitle(const QString& title) {
    title_->setText(title);
}

void PageTopBar::addAction(QWidget* action) {
    action->setParent(this);
    actions_->addWidget(action, 0, Qt::AlignVCenter);
}

void PageTopBar::addEndSpacing(int space) {
    actions_->addSpacing(space);
}

void PageTopBar::clearActions() {
    // takeAt hands over the layout item but not its widget, so each is disposed of separately;
    // spacing items have no widget. The widget is hidden at once but deleted later, since its own
    // click may have led here.
    while (QLayoutItem* item = actions_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

void PageTopBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), theme_of(this).pageBackground);
}

} // namespace tessaly
