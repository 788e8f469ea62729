#pragma once

#include <QCoroTask>
#include <string>

class QWidget;

namespace tessaly {

// "Update available": says which version is ready and offers to download its installer, which
// the browser then fetches. Completes when the dialog has closed.
QCoro::Task<void> show_update_dialog(QWidget* parent, std::string version, std::string slug);

} // namespace tessaly
