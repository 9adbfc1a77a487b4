// SPDX-License-Identifier: MIT
#include "colours.h"

#include <QPalette>

#include <algorithm>
#include <cmath>

namespace quillwright::window {

namespace {

double channel(double value)
{
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& colour)
{
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

QColor mix(const QColor& from, const QColor& to, double share)
{
    const auto blend = [share](int a, int b) {
        return static_cast<int>(std::lround(a + (b - a) * share));
    };
    return QColor(blend(from.red(), to.red()), blend(from.green(), to.green()),
                  blend(from.blue(), to.blue()));
}

}  // namespace

double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool isDarkPalette(const QPalette& palette)
{
    return luminance(palette.color(QPalette::WindowText)) >
           luminance(palette.color(QPalette::Window));
}

QColor readableOn(const QColor& design, const QColor& background, double minimum)
{
    const QColor far = luminance(background) < 0.18 ? QColor(Qt::white) : QColor(Qt::black);
    for (int step = 0; step <= 20; ++step) {
        const QColor candidate = mix(design, far, step / 20.0);
        if (contrastRatio(candidate, background) >= minimum)
            return candidate;
    }
    return far;
}

QColor readableText(const QColor& design, const QPalette& palette)
{
    const QColor background = palette.color(QPalette::Window);
    const QColor readable = readableOn(design, background);
    const QColor text = palette.color(QPalette::WindowText);
    if (readable != design && design.hsvSaturation() == 0 && contrastRatio(text, background) >= 4.5)
        return text;
    return readable;
}

EtchedRule etchedRule(const QPalette& palette)
{
    if (!isDarkPalette(palette))
        return {QColor(128, 128, 128), QColor(Qt::white)};
    const QColor window = palette.color(QPalette::Window);
    return {readableOn(window, window, 3.0), mix(window, Qt::white, 0.12)};
}

}  // namespace quillwright::window
