#pragma once

#include <QProxyStyle>

namespace tessaly {

// Qt's Fusion style with the program's own scroll bars: a slim rounded thumb in the text colour
// on a clear track, without arrow buttons. Colours come from the palette, so they follow the
// theme's fade.
class AppStyle : public QProxyStyle {
public:
    AppStyle();

    static constexpr int scrollBarExtent = 10;

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                         const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    using QProxyStyle::polish;
    void polish(QWidget* widget) override;
};

// Makes AppStyle the application's style, once.
void use_app_style();

} // namespace tessaly
