#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <optional>

namespace tessaly {

class TextView;

// One value on a record's detail page: a box 250 wide with the label (translated) in a smaller
// muted style above the value, "—" for an empty value; a coloured value is bold.
class DetailFieldRow : public QWidget {
public:
    static constexpr int width = 250;

    // label: English, translated here; value: the display text.
    DetailFieldRow(const std::string& label, const QString& value, std::optional<QColor> colour,
                   QWidget* parent = nullptr);
    QString labelText() const;
    QString valueText() const;
    std::optional<QColor> colour() const { return colour_; }

private:
    TextView* label_;
    TextView* value_;
    std::optional<QColor> colour_;
};

// The card of computed values: the card's shape, tinted with the theme's accent at 35 %.
class TintedCard : public QWidget {
public:
    explicit TintedCard(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tessaly
