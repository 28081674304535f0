// The program's icon, drawn from the SVG that the package also installs
// (compiled in), at the sizes title bars, task bars and switchers ask for.
#pragma once

#include <QIcon>

// Null only if the compiled-in picture cannot be drawn.
QIcon ProgramIcon();
