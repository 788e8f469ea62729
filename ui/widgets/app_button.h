#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QString>

class QKeyEvent;
class QPainter;

namespace tessaly {

// The program's push buttons. Both kinds are at least 48 × 48 with corners of radius 10 and no
// border line: the main kind is filled with the accent colour and has a semi-bold label, the
// lesser kind is a soft tone of it; the text kind has no fill, its label in the accent colour.
class AppButton : public QAbstractButton {
public:
    enum class Kind { main, lesser, text };

    AppButton(Kind kind, const QString& iconName, const QString& label, QWidget* parent = nullptr);
    Kind kind() const { return kind_; }
    const QString& iconName() const { return iconName_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QFont labelFont() const;

    Kind kind_;
    QString iconName_;
};

// A round button that shows one icon with 8 logical pixels of space around it and its hint as
// tooltip (and accessible name).
class IconButton : public QAbstractButton {
public:
    IconButton(const QString& iconName, const QString& hint, QWidget* parent = nullptr);
    const QString& iconName() const { return iconName_; }
    void setIconName(const QString& iconName);
    void setHint(const QString& hint);

    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString iconName_;
};

// Draws the focus ring of a control that has keyboard focus, following the shape. On a fill in
// the ring's own colour (the accent), give `inner`: a second ring in that colour just inside
// keeps it visible.
void paint_focus_ring(QPainter& painter, const QWidget* widget, const QRectF& rect, qreal radius,
                      const QColor& inner = {});
// Enter and Return press a focused button, as Space does; true when the key was one of them.
bool press_on_enter(QAbstractButton& button, QKeyEvent* event);
// The hover and press veil drawn over a control's fill, in the colour of its content.
QColor state_layer(const QColor& content, bool hovered, bool pressed);

} // namespace tessaly
