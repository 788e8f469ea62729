#pragma once

#include <QWidget>
#include <string>

namespace tessaly {

// The header's notice of a newer version of the program. It shows nothing unless a newer
// version is published; until the update check is there it stays empty.
class UpdateButton : public QWidget {
public:
    explicit UpdateButton(std::string slug, QWidget* parent = nullptr);
    const std::string& slug() const { return slug_; }

private:
    std::string slug_;
};

} // namespace tessaly
