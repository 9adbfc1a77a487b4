// SPDX-License-Identifier: MIT
#include <QStyle>
#include <QStyleFactory>

#include "base_style.h"

namespace quillwright::window {

// The native Windows style, themed as the system is (shipped beside the program as the
// windowsvista style plugin); Fusion only if the plugin is missing.
QStyle* createBaseStyle()
{
    if (QStyle* native = QStyleFactory::create(QStringLiteral("windowsvista")))
        return native;
    return QStyleFactory::create(QStringLiteral("Fusion"));
}

}  // namespace quillwright::window
