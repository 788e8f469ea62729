#pragma once

#include "ui/shell/shell_page.h"

#include <QString>
#include <string>

class QVBoxLayout;

namespace tessaly {

// The page of a section that a later version of the program brings.
class PlaceholderPage : public ShellPage {
public:
    // title: the section's English label, translated when shown.
    PlaceholderPage(const QString& iconName, std::string title, QWidget* parent = nullptr);
    void rebuild() override;

private:
    QString icon_;
    std::string title_;
    QVBoxLayout* layout_;
    QWidget* hero_ = nullptr;
};

} // namespace tessaly
