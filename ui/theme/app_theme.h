#pragma once

#include "ui/theme/app_colors.h"
#include "ui/theme/colour_scheme.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QRectF>
#include <QStringList>
#include <optional>

class QMenu;
class QPainter;
class QWidget;

namespace tessaly {

// Shapes shared by every screen.
inline constexpr qreal cardRadius = 14;
inline constexpr qreal buttonRadius = 10;
inline constexpr int buttonMinSize = 48;
inline constexpr qreal textFieldRadius = 10;
inline constexpr double cardOutlineOpacity = 0.6;

// A complete look: the colour roles, the page background, the font families and the status
// colours that the theme carries as its extension.
struct AppTheme {
    ColourScheme scheme;
    QColor pageBackground;
    QStringList fontFamilies;
    std::optional<AppColors> statusColours;

    bool dark() const { return scheme.dark; }
    // The outline of cards: the muted outline at 60 %.
    QColor cardOutline() const;
};

AppTheme build_app_theme(const ColourScheme& scheme, const QColor& pageBackground,
                         const AppColors& statusColours);
const AppTheme& light_theme();
const AppTheme& dark_theme();
// The theme part of the way from a to b; the font families are b's.
AppTheme lerp_theme(const AppTheme& a, const AppTheme& b, double t);

// A widget that decides the theme of everything inside it (the root view).
class ThemeHost {
public:
    virtual ~ThemeHost() = default;
    virtual const AppTheme& currentTheme() const = 0;
};

// The theme in force at the widget: that of the nearest ThemeHost around it, else the light one.
const AppTheme& theme_of(const QWidget* widget);
// The status colours in force at the widget; the light set when the theme carries none.
AppColors app_colors_of(const QWidget* widget);

// The palette that Qt's own controls draw with under the theme.
QPalette palette_of(const AppTheme& theme);

// The text styles. One title style serves tile values, hero titles, list titles and the
// header's name.
enum class TextStyle { title, label, body, small, button };
QFont text_font(const AppTheme& theme, TextStyle style, std::optional<int> weight = std::nullopt);

// Which colour of the theme a text or icon is drawn in.
enum class ColourRole { text, muted, accent, onAccent, error, fixed };
QColor colour_for(const AppTheme& theme, ColourRole role, const QColor& fixed = {});

// A card: the surface colour with a thin muted outline inside its edge.
void paint_card(QPainter& painter, const QRectF& rect, const AppTheme& theme, qreal radius = cardRadius);

// Gives a popup menu the theme's look (rounded surface, roomy entries, accent-tinted hover);
// called each time before it opens, so it always shows the theme of that moment.
void style_menu(QMenu& menu, const AppTheme& theme);
// Styles the menu and opens it under the button, in the button's layout direction.
void popup_menu_below(QMenu& menu, QWidget& button);

// Colour with an opacity (0..1) applied on top of its own.
QColor with_opacity(QColor colour, double opacity);

} // namespace tessaly
