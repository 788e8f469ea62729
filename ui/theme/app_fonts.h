#pragma once

#include <QStringList>

namespace tessaly {

// Registers the packaged fonts (Public Sans, Noto Naskh Arabic) with Qt once per process.
// Gives false when one of them could not be read.
bool load_app_fonts();

// The theme's families followed by the system's fonts of the scripts they lack, in the order
// for the current interface language (Japanese forms of Han characters first in Japanese).
QStringList interface_font_families(const QStringList& themeFamilies);

} // namespace tessaly
