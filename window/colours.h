// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>

#include <initializer_list>

class QPalette;

namespace quillwright::window {

// Contrast of two colours as screen-reading guidelines measure it: 1 (none) to 21.
double contrastRatio(const QColor& a, const QColor& b);

// A palette is dark when its text is lighter than the window behind it.
bool isDarkPalette(const QPalette& palette);

// The design's colour where it reads well enough on `background`; otherwise the same hue,
// lightened on a dark background or darkened on a light one until it reaches `minimum`.
QColor readableOn(const QColor& design, const QColor& background, double minimum = 4.5);

// As above, on every one of `backgrounds` (all dark or all light, the first deciding which):
// for a mark drawn over a fill that shades from one colour to another.
QColor readableOnAll(const QColor& design, std::initializer_list<QColor> backgrounds,
                     double minimum);

// The colour for text in `design` colour on the palette's window: as above, except that text
// the design gave in black or grey takes the palette's own text colour where it must change,
// so that it does not stand dimmer than the text around it.
QColor readableText(const QColor& design, const QPalette& palette);

// Greyed-out (disabled) text that can still be read: each disabled text colour that stands
// below 5:1 on a background it is drawn on moves towards black (or white on a dark palette)
// just far enough to reach it, so that it still looks greyed beside the normal text.
void makeGreyedTextReadable(QPalette& palette);

// An etched rule: a dark line with a light one just below it. The design's grey and white on
// light palettes; on dark ones a grey that still shows and a light line that does not glare.
struct EtchedRule {
    QColor shadow;
    QColor light;
};
EtchedRule etchedRule(const QPalette& palette);

}  // namespace quillwright::window
