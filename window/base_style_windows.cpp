// SPDX-License-Identifier: MIT
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

#include "base_style.h"
#include "colours.h"

namespace quillwright::window {

// The native Windows style, themed as the system is (shipped beside the program as the
// windowsvista style plugin); Fusion only if the plugin is missing.
QStyle* createBaseStyle()
{
    if (QStyle* native = QStyleFactory::create(QStringLiteral("windowsvista")))
        return native;
    return QStyleFactory::create(QStringLiteral("Fusion"));
}

QStyle* baseStyleFor(const QPalette& palette, const QStyle* current)
{
    // Only ever towards Fusion: Qt polishes the system's own palette too, now and then, and a
    // style that switched back and forth would tear down the one the widgets were polished by.
    if (isDarkPalette(palette) && current && current->name() == QLatin1String("windowsvista"))
        return QStyleFactory::create(QStringLiteral("Fusion"));
    return nullptr;
}

}  // namespace quillwright::window
