// SPDX-License-Identifier: MIT
// render_icon [--raw] SVG NAME DIR SIZE...: renders the one SVG icon as
// DIR/SIZExSIZE/apps/NAME.png for each size, the layout of an icon theme, so the renderings
// never drift from their source. With --raw each is NAME.argb instead: the bare pixels,
// ARGB32 (not premultiplied, as X11 desktops take icons) in this machine's byte order, row
// after row, which the window takes as they stand.
//
// render_icon --ico SVG FILE SIZE...: one Windows icon file holding every size, each as a
// PNG (which Windows reads in icon files since Vista), for the program's resources.
//
// It runs while the project is built, so a cross-build runs the one a native build made.
#include <QBuffer>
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

QImage render(QSvgRenderer& renderer, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    return image;
}

void putLittleEndian(QByteArray& out, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The icon file: a header, one directory entry per image, then the images.
int writeIco(QSvgRenderer& renderer, const char* path, int count, char** sizes)
{
    QList<QByteArray> images;
    QList<int> sides;
    for (int i = 0; i < count; ++i) {
        const int size = QString::fromLatin1(sizes[i]).toInt();
        if (size <= 0 || size > 256) {
            std::fprintf(stderr, "render_icon: bad size %s\n", sizes[i]);
            return 2;
        }
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!render(renderer, size).save(&buffer, "PNG")) {
            std::fprintf(stderr, "render_icon: cannot encode %d px\n", size);
            return 1;
        }
        images << png;
        sides << size;
    }
    QByteArray ico;
    putLittleEndian(ico, 0, 2);
    putLittleEndian(ico, 1, 2);
    putLittleEndian(ico, static_cast<quint32>(images.size()), 2);
    quint32 offset = 6 + 16 * static_cast<quint32>(images.size());
    for (qsizetype i = 0; i < images.size(); ++i) {
        // A side of 256 is written as 0, the format's one way to say it.
        putLittleEndian(ico, static_cast<quint32>(sides[i] % 256), 1);
        putLittleEndian(ico, static_cast<quint32>(sides[i] % 256), 1);
        putLittleEndian(ico, 0, 1);   // no palette
        putLittleEndian(ico, 0, 1);   // reserved
        putLittleEndian(ico, 1, 2);   // colour planes
        putLittleEndian(ico, 32, 2);  // bits per pixel
        putLittleEndian(ico, static_cast<quint32>(images[i].size()), 4);
        putLittleEndian(ico, offset, 4);
        offset += static_cast<quint32>(images[i].size());
    }
    for (const QByteArray& image : images)
        ico += image;
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::WriteOnly) || file.write(ico) != ico.size() || !file.flush()) {
        std::fprintf(stderr, "render_icon: cannot write %s\n", path);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--ico") == 0) {
        if (argc < 5) {
            std::fputs("usage: render_icon --ico SVG FILE SIZE...\n", stderr);
            return 2;
        }
        QSvgRenderer renderer(QString::fromLocal8Bit(argv[2]));
        if (!renderer.isValid()) {
            std::fprintf(stderr, "render_icon: cannot read %s\n", argv[2]);
            return 1;
        }
        return writeIco(renderer, argv[3], argc - 4, argv + 4);
    }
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
        const QImage image = render(renderer, size);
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
