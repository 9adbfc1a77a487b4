// SPDX-License-Identifier: MIT
#pragma once

#include <QIcon>

namespace quillwright::window {

// The sword icon at the sizes desktops ask for, as rendered from its SVG at build time.
QIcon applicationIcon();

}  // namespace quillwright::window
