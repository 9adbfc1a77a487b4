// SPDX-License-Identifier: MIT
#include <QStyle>
#include <QStyleFactory>

#include "base_style.h"

namespace quillwright::window {

// The same look on every Linux desktop, whatever style its theme would pick.
QStyle* createBaseStyle() { return QStyleFactory::create(QStringLiteral("Fusion")); }

// Fusion draws every palette.
QStyle* baseStyleFor(const QPalette&, const QStyle*) { return nullptr; }

}  // namespace quillwright::window
