#pragma once

#include <QFontMetrics>
#include <QString>
#include <QWidget>
#include <algorithm>

class QHBoxLayout;

namespace tessaly {

class TextView;

// The outlined box of a form field: corners of radius 4, the field's label set into the top
// edge, and under the box the field's message. The border takes the accent colour while a
// control inside has the focus, the error colour while a message shows.
// The height of the entry inside a field's outline, the same for typed text, pickers and dates, so
// that fields side by side line up.
inline int field_entry_height(const QFontMetrics& metrics) {
    return std::max(24, metrics.height() + 4);
}

class FieldFrame : public QWidget {
public:
    FieldFrame(const QString& label, QWidget* parent = nullptr);

    static constexpr qreal radius = 4;

    const QString& label() const { return label_; }
    // The row inside the box that holds the controls (prefix, entry, suffix).
    QHBoxLayout* row() const { return row_; }
    // Watches a control inside for the focus, to colour the border.
    void watch(QWidget* control);
    void setMessage(const QString& message);
    QString message() const;
    // The rect of the outlined box.
    QRect boxRect() const;
    // A note under the box that is not an error ("Add halls first.").
    void setNote(const QString& note);
    const TextView* noteView() const { return note_; }
    const TextView* messageView() const { return message_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QFont labelFont() const;
    bool focused() const;

    QString label_;
    QWidget* box_;
    QHBoxLayout* row_;
    TextView* message_;
    TextView* note_;
    QWidget* focusControl_ = nullptr;
};

} // namespace tessaly
