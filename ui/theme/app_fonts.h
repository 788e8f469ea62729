#pragma once

namespace tessaly {

// Registers the packaged fonts (Public Sans, Noto Naskh Arabic) with Qt once per process.
// Gives false when one of them could not be read.
bool load_app_fonts();

} // namespace tessaly
