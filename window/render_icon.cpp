// SPDX-License-Identifier: MIT
// render_icon [--raw] SVG NAME DIR SIZE...: renders the one SVG icon as
// DIR/SIZExSIZE/apps/NAME.png for each size, the layout of an icon theme, so the renderings
// never drift from their source. With --raw each is NAME.argb instead: the bare pixels,
// ARGB32 (not premultiplied, as X11 desktops take icons) in this machine's byte order, row
// after row, which the window takes as they stand.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>
#include <cstring>

namespace {

bool writeRaw(const QImage& image, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const char*>(image.constScanLine(y));
        if (file.write(row, image.width() * 4) != image.width() * 4)
            return false;
    }
    return file.flush();
}

}  // namespace

int main(int argc, char** argv)
{
    const bool raw = argc > 1 && std::strcmp(argv[1], "--raw") == 0;
    if (raw) {
        --argc;
        ++argv;
    }
    if (argc < 5) {
        std::fputs("usage: render_icon [--raw] SVG NAME DIR SIZE...\n", stderr);
        return 2;
    }
    const QString svg = QString::fromLocal8Bit(argv[1]);
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) {
        std::fprintf(stderr, "render_icon: cannot read %s\n", argv[1]);
        return 1;
    }
    const QString name =
        QString::fromLocal8Bit(argv[2]) + (raw ? QStringLiteral(".argb") : QStringLiteral(".png"));
    const QDir dir(QString::fromLocal8Bit(argv[3]));
    for (int i = 4; i < argc; ++i) {
        const int size = QString::fromLatin1(argv[i]).toInt();
        if (size <= 0) {
            std::fprintf(stderr, "render_icon: bad size %s\n", argv[i]);
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        painter.end();
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        const QString path = dir.filePath(folder + QLatin1Char('/') + name);
        if (!dir.mkpath(folder) ||
            !(raw ? writeRaw(image.convertToFormat(QImage::Format_ARGB32), path)
                  : image.save(path))) {
            std::fprintf(stderr, "render_icon: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
