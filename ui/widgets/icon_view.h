#pragma once

#include "ui/theme/app_theme.h"

#include <QString>
#include <QWidget>

namespace tessaly {

// One icon at a fixed size in a colour of the theme. Pointing icons turn round in
// right-to-left layouts.
class IconView : public QWidget {
public:
    IconView(const QString& assetName, int size, ColourRole role = ColourRole::text,
             QWidget* parent = nullptr);
    const QString& iconName() const { return name_; }
    void setIconName(const QString& assetName);
    void setColour(ColourRole role, const QColor& fixed = {});
    bool isMirrored() const;
    QColor iconColour() const { return colour_for(theme_of(this), role_, fixed_); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name_;
    ColourRole role_;
    QColor fixed_;
};

} // namespace tessaly
