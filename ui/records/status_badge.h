#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <QWidget>

class QPainter;

namespace tessaly {

// The coloured label at the end of a list row: the translated label, small and semi-bold in the
// badge colour, on a pale tint of it with a thin outline; at most 130 wide and 2 lines.
class StatusBadge : public QWidget {
public:
    // label: the English text, translated when drawn.
    StatusBadge(const QString& label, const QColor& colour, QWidget* parent = nullptr);
    const QString& label() const { return label_; }
    QColor colour() const { return colour_; }

    static constexpr int maxWidth = 130;
    static QFont font(const QWidget* context);
    // The badge's size for a label that is already translated.
    static QSizeF measure(const QString& shownLabel, const QFont& font, Qt::LayoutDirection direction);
    static void paint(QPainter& painter, const QRectF& rect, const QString& shownLabel, const QColor& colour,
                      const QFont& font, Qt::LayoutDirection direction);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString shownLabel() const;

    QString label_;
    QColor colour_;
};

} // namespace tessaly
