/*
 * Sets the sync section in a page that scrolls vertically, at the start edge and no wider than
 * contentMaxWidth, and passes rebuild on to it.
 */
#include "ui/sync/sync_settings_page.h"

#include "ui/sync/sync_screen.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessaly {

namespace {
constexpr int pageMargin = 20;
constexpr int contentMaxWidth = 640;
} // namespace

SyncSettingsPage::SyncSettingsPage(AppController& controller, QWidget* parent)
    : ShellPage(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, which matters because there is no horizontal
    // scroll bar to reach anything wider.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(scroll);

    // Made without a parent because setWidget hands it to the scroll area at the end.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(pageMargin, pageMargin, pageMargin, pageMargin);
    column->setSpacing(0);
    screen_ = new SyncScreen(controller, content);
    screen_->setMaximumWidth(contentMaxWidth);
    // A row rather than an alignment, so that the section's height is asked for at its own width.
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(screen_, 1);
    row->addStretch(0);
    column->addLayout(row);
    // Takes the spare height, so a short section stays at the top.
    column->addStretch(1);
    scroll->setWidget(content);
}

void SyncSettingsPage::rebuild() {
    screen_->rebuild();
}

} // namespace tessaly
