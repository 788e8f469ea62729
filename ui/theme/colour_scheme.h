#pragma once

#include <QColor>

namespace tessaly {

// The colour roles that the screens paint with.
struct ColourScheme {
    bool dark = false;
    QColor primary;          // the accent colour
    QColor onPrimary;        // text and icons on the accent colour
    QColor primaryContainer; // soft accent fills (the mark behind a row's icon)
    QColor onPrimaryContainer;
    QColor secondaryContainer; // selected navigation entries, the lesser button
    QColor onSecondaryContainer;
    QColor surface;          // cards
    QColor onSurface;        // main text and icons
    QColor onSurfaceVariant; // muted text
    QColor outline;
    QColor outlineVariant; // the muted outline of cards and dividers
    QColor error;
    QColor onError;
    QColor scrim;

    friend bool operator==(const ColourScheme&, const ColourScheme&) = default;
};

// A tonal-palette scheme for the seed colour: tones of the seed's hue at the seed's
// colourfulness for the accents, and nearly grey tones of the same hue for surfaces and text.
ColourScheme generate_colour_scheme(const QColor& seed, bool dark);

// The colour of the given hue (degrees) and chroma at a tone (CIE L*, 0 black to 100 white),
// with the chroma reduced as far as sRGB needs.
QColor tone_colour(double hue, double chroma, double tone);

ColourScheme lerp_scheme(const ColourScheme& a, const ColourScheme& b, double t);

} // namespace tessaly
