// SPDX-License-Identifier: MIT
#pragma once

class QStyle;

namespace quillwright::window {

// The style the design's adjustments go on top of: the system's own where it has a native look
// the program should share (Windows), Fusion elsewhere. A new object, or nullptr.
QStyle* createBaseStyle();

}  // namespace quillwright::window
