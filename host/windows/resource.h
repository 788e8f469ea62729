#pragma once

// The program's icon group: the window class's icon and the one Windows shows for the file.
#define IDI_APP_ICON 101
