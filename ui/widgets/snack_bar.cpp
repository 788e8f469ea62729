/*
 * Lays a passing message over a window as its direct child, found again by object name. show()
 * retires the bar now showing and builds a new one, whose constructor places it, shows it and
 * starts the timer that deletes it. Callers therefore must not keep the returned pointer beyond
 * that time. The bar also filters its window's events to stay in place when the window is resized.
 */
#include "ui/widgets/snack_bar.h"

#include "ui/theme/app_theme.h"
#include "ui/widgets/text_view.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace tessaly {

namespace {
constexpr int margin = 16;
constexpr int maxWidth = 560;
const char* const snackObjectName = "tessaly-snack-bar";

QWidget* host_of(const QWidget* anchor) {
    return anchor ? anchor->window() : nullptr;
}
} // namespace

SnackBar::SnackBar(QWidget* window, const QString& message, int durationMs)
    : QWidget(window)
    , text_(new TextView(message, TextStyle::body, this))
    , durationMs_(durationMs) {
    setObjectName(snackObjectName);
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    text_->setColour(ColourRole::fixed, theme_of(window).dark() ? QColor("#10262E") : QColor("#F1F6F8"));
    text_->setMaxLines(3);
    layout->addWidget(text_);
    setAccessibleName(message);
    window->installEventFilter(this);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &QObject::deleteLater);
    timer_.start(durationMs);
    place();
    // Qualified because the static SnackBar::show() hides the inherited one.
    QWidget::show();
    raise();
}

SnackBar* SnackBar::show(QWidget* anchor, const QString& message, int durationMs) {
    QWidget* window = host_of(anchor);
    if (!window) return nullptr;
    if (SnackBar* old = current(window)) {
        // deleteLater() leaves the old bar a child of the window until the event loop runs.
        // Without its name, current() can't find it in place of the new one.
        old->setObjectName({});
        old->hide();
        old->deleteLater();
    }
    return new SnackBar(window, message, durationMs);
}

SnackBar* SnackBar::current(const QWidget* anchor) {
    QWidget* window = host_of(anchor);
    if (!window) return nullptr;
    return window->findChild<SnackBar*>(snackObjectName, Qt::FindDirectChildrenOnly);
}

QString SnackBar::message() const {
    return text_->text();
}

void SnackBar::place() {
    QWidget* window = parentWidget();
    // A window 1000 wide gives min(560, 968) = 560 at x = 220; one 400 wide gives 368 at x = 16.
    int width = std::min(maxWidth, window->width() - 2 * margin);
    int height = heightForWidth(width);
    if (height <= 0) height = layout()->heightForWidth(width);
    if (height <= 0) height = sizeHint().height();
    setGeometry((window->width() - width) / 2, window->height() - height - margin, width, height);
}

bool SnackBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) place();
    return QWidget::eventFilter(watched, event);
}

void SnackBar::paintEvent(QPaintEvent*) {
    // An inverse surface, as snack bars are: dark on the light theme, light on the dark one.
    const AppTheme& theme = theme_of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 8, 8);
    p.fillPath(path, theme.dark() ? QColor("#DCE6EA") : QColor("#22333A"));
}

} // namespace tessaly
