/*
 * Fills a page with one scroll area through a layout without margins; the page must not have a
 * layout yet.
 */
#include "ui/shell/shell_page.h"

#include "ui/widgets/scroll_column.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace tessaly {

QScrollArea* ShellPage::addScrollingBody() {
    auto* scroll = make_vertical_scroll_area(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    return scroll;
}

} // namespace tessaly
