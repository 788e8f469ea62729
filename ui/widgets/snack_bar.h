#pragma once

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace tessaly {

class TextView;

// A short message at the bottom of the window, shown for a few seconds over the page. One at a
// time per window: a new message replaces the one that is showing.
class SnackBar : public QWidget {
public:
    static constexpr int defaultDurationMs = 4000;

    // Shows message (already translated) in the window that holds anchor.
    static SnackBar* show(QWidget* anchor, const QString& message, int durationMs = defaultDurationMs);
    // The message showing in anchor's window, or nullptr.
    static SnackBar* current(const QWidget* anchor);

    QString message() const;
    int durationMs() const { return durationMs_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SnackBar(QWidget* window, const QString& message, int durationMs);
    void place();

    TextView* text_;
    QTimer timer_;
    int durationMs_;
};

} // namespace tessaly
