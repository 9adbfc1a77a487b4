// SPDX-License-Identifier: MIT
#pragma once

#include <QIcon>

namespace quillwright::window {

// The sword icon, drawn from its SVG at the sizes desktops ask for.
QIcon applicationIcon();

}  // namespace quillwright::window
