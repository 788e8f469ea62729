#pragma once

#include <QString>
#include <QWidget>

namespace tessaly {

class TextView;

// A box tinted in a status colour with a message: red with the error symbol for errors, amber
// with the information symbol otherwise.
class NoticeBanner : public QWidget {
public:
    // message: already translated.
    NoticeBanner(const QString& message, bool isError, QWidget* parent = nullptr);
    bool isError() const { return isError_; }
    QColor statusColour() const;
    QString iconName() const { return isError_ ? "error" : "info"; }
    const TextView* messageView() const { return message_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool isError_;
    QWidget* iconSlot_;
    TextView* message_;
};

} // namespace tessaly
