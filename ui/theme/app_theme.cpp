/*
 * Builds the light and dark themes and turns a theme into what widgets use: a palette, fonts, role
 * colours, painted cards and menu style sheets. Both themes start from a scheme generated from one
 * seed colour, with some roles then set by hand, and lerp_theme gives the steps between two
 * themes. theme_of finds the theme that applies to a widget through its parents; app_colors_of and
 * popup_menu_below rely on it.
 */
#include "ui/theme/app_theme.h"

#include "ui/theme/app_fonts.h"

#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace tessaly {

namespace {
const QColor seedColour(0x099FD5);
} // namespace

QColor with_opacity(QColor colour, double opacity) {
    // Scales the alpha the colour already has: 0.5 at an opacity of 0.38 becomes 0.19.
    colour.setAlphaF(float(colour.alphaF() * opacity));
    return colour;
}

QColor AppTheme::cardOutline() const {
    return with_opacity(scheme.outlineVariant, cardOutlineOpacity);
}

AppTheme build_app_theme(const ColourScheme& scheme, const QColor& pageBackground,
                         const AppColors& statusColours) {
    AppTheme theme;
    theme.scheme = scheme;
    theme.pageBackground = pageBackground;
    theme.fontFamilies = {"Public Sans", "Noto Naskh Arabic"};
    theme.statusColours = statusColours;
    return theme;
}

const AppTheme& light_theme() {
    static const AppTheme theme = [] {
        // The whole scheme is generated first and the chosen roles are written over it; in the
        // other order they would be lost.
        ColourScheme scheme = generate_colour_scheme(seedColour, false);
        scheme.primary = QColor(0x0681AE);
        scheme.onPrimary = QColor(0xFFFFFF);
        scheme.surface = QColor(0xFFFFFF);
        scheme.onSurface = QColor(0x0D1D23);
        scheme.error = QColor(0xB4382A);
        return build_app_theme(scheme, QColor(0xF4F9FB), AppColors::light());
    }();
    return theme;
}

const AppTheme& dark_theme() {
    static const AppTheme theme = [] {
        ColourScheme scheme = generate_colour_scheme(seedColour, true);
        scheme.primary = QColor(0x099FD5);
        scheme.error = QColor(0xE5806F);
        return build_app_theme(scheme, QColor(0x0B1418), AppColors::dark());
    }();
    return theme;
}

AppTheme lerp_theme(const AppTheme& a, const AppTheme& b, double t) {
    // Starting from b gives the parts that are not blended, such as the font families, b's values
    // from the first step on.
    AppTheme theme = b;
    theme.scheme = lerp_scheme(a.scheme, b.scheme, t);
    theme.pageBackground = lerp_colour(a.pageBackground, b.pageBackground, t);
    // If a has no status colours, b's stay as copied. If b has none, a's are kept unblended.
    if (a.statusColours)
        theme.statusColours = a.statusColours->lerp(b.statusColours ? &*b.statusColours : nullptr, t);
    return theme;
}

const AppTheme& theme_of(const QWidget* widget) {
    // The search begins at the widget itself and the nearest host wins. A null widget, or one with
    // no host above it, gets the light theme.
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (const auto* host = dynamic_cast<const ThemeHost*>(w)) return host->currentTheme();
    return light_theme();
}

AppColors app_colors_of(const QWidget* widget) {
    const AppTheme& theme = theme_of(widget);
    // A theme may lack status colours, and the light set then stands in, even for a dark theme.
    return theme.statusColours ? *theme.statusColours : AppColors::light();
}

QPalette palette_of(const AppTheme& theme) {
    const ColourScheme& s = theme.scheme;
    QPalette p;
    p.setColor(QPalette::Window, theme.pageBackground);
    p.setColor(QPalette::WindowText, s.onSurface);
    p.setColor(QPalette::Base, s.surface);
    p.setColor(QPalette::AlternateBase, lerp_colour(s.surface, theme.pageBackground, 0.5));
    p.setColor(QPalette::Text, s.onSurface);
    p.setColor(QPalette::PlaceholderText, s.onSurfaceVariant);
    p.setColor(QPalette::Button, s.surface);
    p.setColor(QPalette::ButtonText, s.onSurface);
    p.setColor(QPalette::BrightText, s.error);
    p.setColor(QPalette::Highlight, s.primary);
    p.setColor(QPalette::HighlightedText, s.onPrimary);
    p.setColor(QPalette::Link, s.primary);
    p.setColor(QPalette::LinkVisited, s.primary);
    p.setColor(QPalette::ToolTipBase, s.onSurface);
    p.setColor(QPalette::ToolTipText, s.surface);
    p.setColor(QPalette::Light, lerp_colour(s.surface, QColor(Qt::white), 0.5));
    p.setColor(QPalette::Midlight, s.outlineVariant);
    p.setColor(QPalette::Mid, s.outline);
    p.setColor(QPalette::Dark, s.outline.darker(130));
    p.setColor(QPalette::Shadow, QColor(0, 0, 0, 90));
    // Has to follow the calls without a colour group, because those set the colour in all groups
    // and would overwrite the disabled one.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Disabled, role, with_opacity(s.onSurface, 0.38));
    }
    return p;
}

QFont text_font(const AppTheme& theme, TextStyle style, std::optional<int> weight) {
    QFont font;
    font.setFamilies(interface_font_families(theme.fontFamilies));
    font.setStyleStrategy(QFont::PreferAntialias);
    // These defaults are Normal weight at 14 pixels; title is the one style that changes the
    // weight.
    int size = 14;
    int w = QFont::Normal;
    switch (style) {
    case TextStyle::title:
        size = 20;
        w = QFont::DemiBold;
        break;
    case TextStyle::label:
        size = 13;
        break;
    case TextStyle::body:
        size = 14;
        break;
    case TextStyle::small:
        size = 12;
        break;
    case TextStyle::button:
        size = 14;
        break;
    }
    font.setPixelSize(size);
    // A weight from the caller replaces the style's own, as with a bold title, and leaves the size
    // alone.
    font.setWeight(QFont::Weight(weight.value_or(w)));
    return font;
}

QColor colour_for(const AppTheme& theme, ColourRole role, const QColor& fixed) {
    switch (role) {
    case ColourRole::text:
        return theme.scheme.onSurface;
    case ColourRole::muted:
        return theme.scheme.onSurfaceVariant;
    case ColourRole::accent:
        return theme.scheme.primary;
    case ColourRole::onAccent:
        return theme.scheme.onPrimary;
    case ColourRole::error:
        return theme.scheme.error;
    case ColourRole::fixed:
        // An invalid fixed colour falls back to the normal text colour.
        return fixed.isValid() ? fixed : theme.scheme.onSurface;
    }
    return theme.scheme.onSurface;
}

void paint_card(QPainter& painter, const QRectF& rect, const AppTheme& theme, qreal radius) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF inner = rect.adjusted(0.5, 0.5, -0.5, -0.5); // the 1-pixel line lies inside the edge
    painter.setPen(QPen(theme.cardOutline(), 1));
    painter.setBrush(theme.scheme.surface);
    // The line is centred on this path and reaches half a pixel beyond it, so the smaller radius
    // makes the outer edge come out at the radius asked for: 12 gives a path of 11.5.
    painter.drawRoundedRect(inner, radius - 0.5, radius - 0.5);
    painter.restore();
}

// Belongs before the menu is shown, since changing window flags hides a window that is already
// visible.
void style_menu(QMenu& menu, const AppTheme& theme) {
    const ColourScheme& c = theme.scheme;
    // A clear window behind the rounded panel, so its corners show the page beneath.
    menu.setWindowFlag(Qt::FramelessWindowHint);
    // The system's shadow would follow the window's rectangle rather than the rounded panel.
    menu.setWindowFlag(Qt::NoDropShadowWindowHint);
    menu.setAttribute(Qt::WA_TranslucentBackground);
    // name() gives the colour as #rrggbb, so any alpha in the scheme is dropped here.
    menu.setStyleSheet(
        QStringLiteral("QMenu { background: %1; color: %2; border: 1px solid %3; border-radius: 10px;"
                       " padding: 6px; }"
                       "QMenu::item { padding: 8px 28px 8px 12px; border-radius: 6px; }"
                       "QMenu::item:selected { background: %4; color: %5; }"
                       "QMenu::indicator { width: 14px; height: 14px; }")
            .arg(c.surface.name(), c.onSurface.name(), c.outlineVariant.name(), c.secondaryContainer.name(),
                 c.onSecondaryContainer.name()));
}

void popup_menu_below(QMenu& menu, QWidget& button) {
    // Direction and style come before the size hint is asked for, because the style sheet's
    // padding counts in the menu's width.
    menu.setLayoutDirection(button.layoutDirection());
    style_menu(menu, theme_of(&button));
    // The menu's end edge lines up with the button's, so a menu of a button at the end of a bar
    // opens inwards.
    const bool rtl = button.layoutDirection() == Qt::RightToLeft;
    // For a button 100 wide and a menu 180 wide the anchor is 99 - 179 = -80, so both end at pixel
    // 99. In a right-to-left layout the end edge is the left one, and the corner serves as it is.
    const QPoint anchor = rtl ? button.rect().bottomLeft()
                              : button.rect().bottomRight() - QPoint(menu.sizeHint().width() - 1, 0);
    // Leaves a gap of 4 pixels under the button. popup returns without waiting for a choice, so
    // the menu has to outlive this call.
    menu.popup(button.mapToGlobal(anchor + QPoint(0, 4)));
}

} // namespace tessaly
