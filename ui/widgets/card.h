#pragma once

#include <QWidget>

namespace tessaly {

// A surface in the theme's card style (radius 14, a thin muted outline) that holds other views.
class Card : public QWidget {
public:
    explicit Card(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A spinning ring in the accent colour, the progress indicator.
class ProgressRing : public QWidget {
public:
    explicit ProgressRing(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int timer_ = 0;
    int step_ = 0;
};

// A line one logical pixel thick in the muted outline colour.
class Divider : public QWidget {
public:
    explicit Divider(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tessaly
