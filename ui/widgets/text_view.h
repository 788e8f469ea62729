#pragma once

#include "ui/theme/app_theme.h"

#include <QString>
#include <QWidget>
#include <optional>

namespace tessaly {

// A text in one of the theme's styles and colours that wraps to its width, at most maxLines
// lines (0: any number), cutting the last with an ellipsis. Colours follow the theme at paint
// time, so a change of theme recolours it without a rebuild.
class TextView : public QWidget {
public:
    explicit TextView(const QString& text = {}, TextStyle style = TextStyle::body, QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    void setText(const QString& text);
    void setStyle(TextStyle style, std::optional<int> weight = std::nullopt);
    void setColour(ColourRole role, const QColor& fixed = {});
    void setMaxLines(int maxLines);
    void setAlignment(Qt::Alignment alignment);
    // A text that never wraps or shrinks below its width (labels beside controls).
    void setNoShrink(bool noShrink);

    QFont textFont() const;
    QColor textColour() const;
    bool isElided() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void changed();

    QString text_;
    TextStyle style_;
    std::optional<int> weight_;
    ColourRole colourRole_ = ColourRole::text;
    QColor fixed_;
    int maxLines_ = 0;
    Qt::Alignment alignment_ = Qt::AlignLeading;
    bool noShrink_ = false;
    mutable int cachedWidth_ = -1;
    mutable int cachedHeight_ = 0;
    mutable QSize naturalSize_; // the one-line size, invalid until asked for
};

} // namespace tessaly
