/*
 * Holds the status colours of the light and dark themes and blends colours for the steps between
 * two themes.
 */
#include "ui/theme/app_colors.h"

#include <cmath>

namespace tessaly {

const AppColors& AppColors::light() {
    static const AppColors colours{QColor(0x0F7A4D), QColor(0xB4382A), QColor(0x8A5A00), QColor(0x06739B)};
    return colours;
}

const AppColors& AppColors::dark() {
    static const AppColors colours{QColor(0x4ADE9A), QColor(0xFF8A7A), QColor(0xF2B84B), QColor(0x5CC8F0)};
    return colours;
}

QColor lerp_colour(const QColor& a, const QColor& b, double t) {
    // Rounds to the nearest whole value: from 10 to 20 at 0.25 gives 12.5, so 13. t is not
    // clamped, so callers keep it between 0 and 1.
    auto mix = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()),
                  mix(a.alpha(), b.alpha()));
}

AppColors AppColors::lerp(const AppColors* other, double t) const {
    if (!other) return *this;
    return {lerp_colour(green, other->green, t), lerp_colour(red, other->red, t),
            lerp_colour(amber, other->amber, t), lerp_colour(blue, other->blue, t)};
}

} // namespace tessaly
