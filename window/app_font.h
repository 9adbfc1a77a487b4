// SPDX-License-Identifier: MIT
#pragma once

class QApplication;

namespace quillwright::window {

// The look the page layout was measured for: a small sans face close to the classic dialog
// font, in the same style on every desktop.
void applyDesignLook(QApplication& app);

}  // namespace quillwright::window
