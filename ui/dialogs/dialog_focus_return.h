#pragma once

namespace tessaly {

// When one of the program's dialogs closes and no window of the program is active any more, the
// window under it is activated again, so the keyboard goes on where it was. A window manager does
// this itself; without one (a bare X server) the keyboard would reach no window at all until the
// user clicked. Installed once for the application; a second call does nothing.
void install_dialog_focus_return();

} // namespace tessaly
