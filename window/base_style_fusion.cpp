// SPDX-License-Identifier: MIT
#include <QStyle>
#include <QStyleFactory>

#include "base_style.h"

namespace quillwright::window {

// The same look on every Linux desktop, whatever style its theme would pick.
QStyle* createBaseStyle() { return QStyleFactory::create(QStringLiteral("Fusion")); }

}  // namespace quillwright::window
