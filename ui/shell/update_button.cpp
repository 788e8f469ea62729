#include "ui/shell/update_button.h"

namespace tessaly {

UpdateButton::UpdateButton(std::string slug, QWidget* parent)
    : QWidget(parent)
    , slug_(std::move(slug)) {
    hide();
}

} // namespace tessaly
