/*
 * Converts between sRGB and CIE LCh, by way of linear RGB and XYZ, to build a whole set of colour
 * roles from one seed. generate_colour_scheme measures the seed with lch_of, keeps its hue and
 * asks tone_colour for each role at a set lightness. tone_colour in turn relies on srgb_of to tell
 * whether a colour can be shown in sRGB. lerp_scheme blends two finished schemes role by role and
 * derives no tones anew.
 */
#include "ui/theme/colour_scheme.h"

#include "ui/theme/app_colors.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tessaly {

namespace {

// Lightness from 0 to 100, chroma from 0 (grey) upwards, and hue in degrees; lch_of gives hues
// from 0 to 360.
struct Lch {
    double l, c, h;
};

// Undoes the sRGB transfer curve, since the XYZ matrix holds only for linear light; a channel of
// 0.5 becomes about 0.214.
double to_linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double from_linear(double channel) {
    return channel <= 0.0031308 ? channel * 12.92 : 1.055 * std::pow(channel, 1 / 2.4) - 0.055;
}

// D65 white.
constexpr double whiteX = 0.95047, whiteY = 1.0, whiteZ = 1.08883;

// The straight part near black keeps the slope finite where a cube root would be vertical. At t =
// 0 it gives 16 / 116, which lch_of turns into a lightness of exactly 0.
double lab_f(double t) {
    return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0;
}
// The limit is compared with the cube because it belongs to the input of lab_f, not to its result;
// so both directions change branch at the same point.
double lab_f_inverse(double t) {
    return t * t * t > 216.0 / 24389.0 ? t * t * t : (116.0 * t - 16.0) / (24389.0 / 27.0);
}

Lch lch_of(const QColor& colour) {
    double r = to_linear(colour.redF()), g = to_linear(colour.greenF()), b = to_linear(colour.blueF());
    double x = 0.4124564 * r + 0.3575761 * g + 0.1804375 * b;
    double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    double z = 0.0193339 * r + 0.1191920 * g + 0.9503041 * b;
    double fx = lab_f(x / whiteX), fy = lab_f(y / whiteY), fz = lab_f(z / whiteZ);
    double l = 116 * fy - 16, a = 500 * (fx - fy), bb = 200 * (fy - fz);
    double h = std::atan2(bb, a) * 180 / std::numbers::pi;
    // atan2 answers from -180 to 180, so a hue of -90 is stored as 270.
    if (h < 0) h += 360;
    return {l, std::hypot(a, bb), h};
}

// The sRGB colour of a CIE LCh value, or false when it lies outside sRGB.
bool srgb_of(const Lch& lch, QColor& out) {
    double hr = lch.h * std::numbers::pi / 180;
    double a = lch.c * std::cos(hr), b = lch.c * std::sin(hr);
    double fy = (lch.l + 16) / 116, fx = fy + a / 500, fz = fy - b / 200;
    double x = whiteX * lab_f_inverse(fx), y = whiteY * lab_f_inverse(fy), z = whiteZ * lab_f_inverse(fz);
    double rgb[3] = {3.2404542 * x - 1.5371385 * y - 0.4985314 * z,
                     -0.9692660 * x + 1.8760108 * y + 0.0415560 * z,
                     0.0556434 * x - 0.2040259 * y + 1.0572252 * z};
    // The matrix coefficients are rounded, so white itself can land a hair above 1. Without this
    // slack such colours would count as outside sRGB.
    constexpr double slack = 1e-4;
    for (double& c : rgb) {
        if (c < -slack || c > 1 + slack) return false;
        c = std::clamp(from_linear(std::clamp(c, 0.0, 1.0)), 0.0, 1.0);
    }
    // Reached only when all three channels fit; on failure the caller's colour keeps its old
    // value.
    out = QColor::fromRgbF(float(rgb[0]), float(rgb[1]), float(rgb[2]));
    return true;
}

} // namespace

QColor tone_colour(double hue, double chroma, double tone) {
    tone = std::clamp(tone, 0.0, 100.0);
    QColor out;
    if (srgb_of({tone, chroma, hue}, out)) return out;
    // Keep hue and tone, give up chroma until the colour fits.
    double lo = 0, hi = chroma;
    // Grey at this tone is the starting answer, so there is a valid colour even if no larger
    // chroma fits.
    srgb_of({tone, 0, hue}, out);
    // Bisection: lo is a chroma that fits, hi one that does not, and out always belongs to lo.
    // After 24 halvings a starting span of 48 is down to about 0.000003, far below a visible step.
    for (int i = 0; i < 24; ++i) {
        double mid = (lo + hi) / 2;
        QColor candidate;
        if (srgb_of({tone, mid, hue}, candidate)) {
            lo = mid;
            out = candidate;
        } else {
            hi = mid;
        }
    }
    return out;
}

ColourScheme generate_colour_scheme(const QColor& seed, bool dark) {
    Lch s = lch_of(seed);
    // A dull seed is lifted to a chroma of 48 so that the accent still reads as a colour; a seed
    // at 70 keeps its 70.
    double primaryChroma = std::max(s.c, 48.0);
    auto primary = [&](double tone) { return tone_colour(s.h, primaryChroma, tone); };
    auto secondary = [&](double tone) { return tone_colour(s.h, 16, tone); };
    auto neutral = [&](double tone) { return tone_colour(s.h, 4, tone); };
    auto neutralVariant = [&](double tone) { return tone_colour(s.h, 8, tone); };
    // Hue and chroma are fixed here, so errors look the same whatever the seed is.
    auto errorTone = [&](double tone) { return tone_colour(27, 70, tone); };

    ColourScheme c;
    c.dark = dark;
    // In both branches a fill and the content drawn on it lie at least 60 tones apart, for example
    // primary 40 under onPrimary 100, or 80 under 20 when dark. Moving one tone of a pair means
    // checking the other, as the distance is what keeps text readable.
    if (!dark) {
        c.primary = primary(40);
        c.onPrimary = primary(100);
        c.primaryContainer = primary(92);
        c.onPrimaryContainer = primary(12);
        c.secondaryContainer = secondary(90);
        c.onSecondaryContainer = secondary(12);
        c.surface = neutral(99);
        c.onSurface = neutral(10);
        c.onSurfaceVariant = neutralVariant(35);
        c.outline = neutralVariant(55);
        c.outlineVariant = neutralVariant(82);
        c.error = errorTone(40);
        c.onError = errorTone(100);
    } else {
        c.primary = primary(80);
        c.onPrimary = primary(20);
        c.primaryContainer = primary(28);
        c.onPrimaryContainer = primary(90);
        c.secondaryContainer = secondary(28);
        c.onSecondaryContainer = secondary(90);
        c.surface = neutral(11);
        c.onSurface = neutral(92);
        c.onSurfaceVariant = neutralVariant(75);
        c.outline = neutralVariant(58);
        c.outlineVariant = neutralVariant(30);
        c.error = errorTone(80);
        c.onError = errorTone(20);
    }
    c.scrim = QColor(0, 0, 0);
    return c;
}

ColourScheme lerp_scheme(const ColourScheme& a, const ColourScheme& b, double t) {
    ColourScheme c;
    // A flag cannot be blended, so it switches halfway: t = 0.4 still takes a's, t = 0.5 takes
    // b's.
    c.dark = t < 0.5 ? a.dark : b.dark;
    c.primary = lerp_colour(a.primary, b.primary, t);
    c.onPrimary = lerp_colour(a.onPrimary, b.onPrimary, t);
    c.primaryContainer = lerp_colour(a.primaryContainer, b.primaryContainer, t);
    c.onPrimaryContainer = lerp_colour(a.onPrimaryContainer, b.onPrimaryContainer, t);
    c.secondaryContainer = lerp_colour(a.secondaryContainer, b.secondaryContainer, t);
    c.onSecondaryContainer = lerp_colour(a.onSecondaryContainer, b.onSecondaryContainer, t);
    c.surface = lerp_colour(a.surface, b.surface, t);
    c.onSurface = lerp_colour(a.onSurface, b.onSurface, t);
    c.onSurfaceVariant = lerp_colour(a.onSurfaceVariant, b.onSurfaceVariant, t);
    c.outline = lerp_colour(a.outline, b.outline, t);
    c.outlineVariant = lerp_colour(a.outlineVariant, b.outlineVariant, t);
    c.error = lerp_colour(a.error, b.error, t);
    c.onError = lerp_colour(a.onError, b.onError, t);
    c.scrim = lerp_colour(a.scrim, b.scrim, t);
    return c;
}

} // namespace tessaly
