#pragma once

#include <QAbstractButton>
#include <QString>
#include <optional>
#include <string>

namespace tessaly {

// The header's notice of a newer version of the program. It takes no room while the run's one
// update check is pending or found nothing; once a newer version is published it shows
// "Update" in orange, which opens the update dialog.
class UpdateButton : public QAbstractButton {
public:
    static constexpr QRgb colour = 0xFF9800;

    explicit UpdateButton(std::string slug, QWidget* parent = nullptr);
    const std::string& slug() const { return slug_; }
    // The newer version found, once the check has ended with one.
    const std::optional<std::string>& version() const { return version_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void found(std::string version);
    QFont labelFont() const;

    std::string slug_;
    std::optional<std::string> version_;
};

} // namespace tessaly
