#pragma once

#include <QWidget>

class QScrollArea;

namespace tessaly {

// A section's page in the main frame. The frame asks it to rebuild whenever the data or the
// language changes; a page that shows nothing of the data need not.
class ShellPage : public QWidget {
public:
    using QWidget::QWidget;
    virtual void rebuild() {}

protected:
    // The page's body scrolls up and down in a frameless area that fills the page; it is no Tab
    // stop (the controls on it are), and keys the focused control leaves (Page Down) still scroll.
    // Its widget is best a ScrollColumn.
    QScrollArea* addScrollingBody();
};

} // namespace tessaly
