#pragma once

#include <QColor>

namespace tessaly {

// The four status colours of a theme, read by badges, computed values and tiles.
struct AppColors {
    QColor green;
    QColor red;
    QColor amber;
    QColor blue;

    static const AppColors& light();
    static const AppColors& dark();

    // The colours between this set and another at fraction t; this set when there is no other.
    AppColors lerp(const AppColors* other, double t) const;

    friend bool operator==(const AppColors&, const AppColors&) = default;
};

// Channel by channel, alpha included.
QColor lerp_colour(const QColor& a, const QColor& b, double t);

} // namespace tessaly
