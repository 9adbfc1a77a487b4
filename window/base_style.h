// SPDX-License-Identifier: MIT
#pragma once

class QPalette;
class QStyle;

namespace quillwright::window {

// The style the design's adjustments go on top of: the system's own where it has a native look
// the program should share (Windows), Fusion elsewhere. A new object, or nullptr.
QStyle* createBaseStyle();

// The base to draw `palette` with, when `current` cannot: Windows' own style draws its light
// controls whatever the palette says, so once a palette is dark (a desktop that forces one),
// Fusion draws. A new object, or nullptr to keep `current`.
QStyle* baseStyleFor(const QPalette& palette, const QStyle* current);

}  // namespace quillwright::window
