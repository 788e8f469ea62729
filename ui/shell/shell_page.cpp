#include "ui/shell/shell_page.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace tessaly {

QScrollArea* ShellPage::addScrollingBody() {
    auto* scroll = new QScrollArea(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(scroll);
    return scroll;
}

} // namespace tessaly
