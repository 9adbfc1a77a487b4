// SPDX-License-Identifier: MIT
#include "colours.h"

#include <QPalette>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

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
    return readableOnAll(design, {background}, minimum);
}

QColor readableOnAll(const QColor& design, std::initializer_list<QColor> backgrounds,
                     double minimum)
{
    const QColor far =
        luminance(*backgrounds.begin()) < 0.18 ? QColor(Qt::white) : QColor(Qt::black);
    for (int step = 0; step <= 20; ++step) {
        const QColor candidate = mix(design, far, step / 20.0);
        if (std::all_of(backgrounds.begin(), backgrounds.end(), [&](const QColor& background) {
                return contrastRatio(candidate, background) >= minimum;
            }))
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

void makeGreyedTextReadable(QPalette& palette)
{
    // 4.5:1 is the least that reads; the margin keeps the thin, anti-aliased strokes of the
    // small dialog face at that on screen, not just in the palette.
    constexpr double kMinimum = 5.0;
    // A disabled box draws its text on its base, or on the window colour where a style greys
    // the box itself; labels and buttons draw theirs on the window and the button face.
    struct Pair {
        QPalette::ColorRole text;
        QPalette::ColorRole background;
        QPalette::ColorRole alsoOn;
    };
    constexpr Pair pairs[] = {
        {QPalette::Text, QPalette::Base, QPalette::Window},
        {QPalette::WindowText, QPalette::Window, QPalette::Window},
        {QPalette::ButtonText, QPalette::Button, QPalette::Button},
    };
    for (const Pair& pair : pairs) {
        const QColor behind = palette.color(QPalette::Disabled, pair.background);
        const QColor alsoBehind = palette.color(QPalette::Disabled, pair.alsoOn);
        const auto reads = [&](const QColor& colour) {
            return std::min(contrastRatio(colour, behind), contrastRatio(colour, alsoBehind)) >=
                   kMinimum;
        };
        const QColor greyed = palette.color(QPalette::Disabled, pair.text);
        if (reads(greyed))
            continue;
        const QColor far = luminance(behind) < 0.18 ? QColor(Qt::white) : QColor(Qt::black);
        // Small steps: the first that reads is the one that looks most like the greyed colour.
        QColor readable = far;
        for (int step = 1; step <= 100; ++step) {
            const QColor candidate = mix(greyed, far, step / 100.0);
            if (reads(candidate)) {
                readable = candidate;
                break;
            }
        }
        palette.setColor(QPalette::Disabled, pair.text, readable);
    }
}

EtchedRule etchedRule(const QPalette& palette)
{
    if (!isDarkPalette(palette))
        return {QColor(128, 128, 128), QColor(Qt::white)};
    const QColor window = palette.color(QPalette::Window);
    return {readableOn(window, window, 3.0), mix(window, Qt::white, 0.12)};
}

}  // namespace quillwright::window
