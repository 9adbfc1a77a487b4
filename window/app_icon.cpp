// SPDX-License-Identifier: MIT
#include "app_icon.h"

#include <QImage>
#include <QPixmap>
#include <QResource>
#include <QString>

#include <cstring>

#include "quillwright/build_info.h"

namespace quillwright::window {

// Made from resources/quillwright.svg when the program was built (render_icon --raw), one
// rendering for each size the desktop may ask for, stored uncompressed in the form the icon
// keeps them: at start-up they are only copied, with nothing to parse, decode or convert.
QIcon applicationIcon()
{
    QIcon icon;
    for (int size : build::kIconSizes) {
        const QResource pixels(QStringLiteral(":/icon/%1x%1/apps/quillwright.argb").arg(size));
        QImage image(size, size, QImage::Format_ARGB32);
        const qsizetype bytes = image.sizeInBytes();
        if (pixels.compressionAlgorithm() != QResource::NoCompression || pixels.size() != bytes ||
            image.bytesPerLine() != qsizetype{size} * 4)
            continue;
        // Copied rather than wrapped: resource data need not be aligned as pixels must be.
        std::memcpy(image.bits(), pixels.data(), static_cast<std::size_t>(bytes));
        icon.addPixmap(QPixmap::fromImage(std::move(image), Qt::NoFormatConversion));
    }
    return icon;
}

}  // namespace quillwright::window
