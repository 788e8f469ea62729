/*
 * Builds the small widgets of a record's detail view: a label stacked over its value, and a
 * painted background that asks the theme for its colours at every paint, so it needs no state of
 * its own.
 */
#include "ui/records/record_detail_parts.h"

#include "records/translation.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/text_view.h"

#include <QPainter>
#include <QVBoxLayout>

namespace tessaly {

DetailFieldRow::DetailFieldRow(const std::string& label, const QString& value, std::optional<QColor> colour,
                               QWidget* parent)
    : QWidget(parent)
    , label_(new TextView(QString::fromStdString(translate(label)), TextStyle::label, this))
    , value_(new TextView(value.isEmpty() ? QStringLiteral("\u2014") : value, TextStyle::body, this))
    , colour_(colour) {
    setFixedWidth(width);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 6, 0, 6);
    layout->setSpacing(2);
    label_->setColour(ColourRole::muted);
    if (colour) {
        value_->setStyle(TextStyle::body, QFont::Bold);
        value_->setColour(ColourRole::fixed, *colour);
    }
    layout->addWidget(label_);
    layout->addWidget(value_);
}

QString DetailFieldRow::labelText() const {
    return label_->text();
}

// Reads the text back from the view, so an empty value comes back as the dash that the constructor
// put in its place.
QString DetailFieldRow::valueText() const {
    return value_->text();
}

TintedCard::TintedCard(QWidget* parent)
    : QWidget(parent) {}

void TintedCard::paintEvent(QPaintEvent*) {
    const AppTheme& theme = theme_of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards on each side keeps the 1-pixel outline whole within the widget. The
    // corner radius shrinks by the same 0.5, so the outline's outer edge still has cardRadius.
    QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(theme.cardOutline(), 1));
    painter.setBrush(with_opacity(theme.scheme.primaryContainer, 0.35));
    painter.drawRoundedRect(r, cardRadius - 0.5, cardRadius - 0.5);
}

} // namespace tessaly
