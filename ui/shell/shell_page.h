#pragma once

#include <QWidget>

namespace tessaly {

// A section's page in the main frame. The frame asks it to rebuild whenever the data or the
// language changes; a page that shows nothing of the data need not.
class ShellPage : public QWidget {
public:
    using QWidget::QWidget;
    virtual void rebuild() {}
};

} // namespace tessaly
