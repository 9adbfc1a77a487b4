// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>

class QPalette;

namespace quillwright::window {

// Contrast of two colours as screen-reading guidelines measure it: 1 (none) to 21.
double contrastRatio(const QColor& a, const QColor& b);

// A palette is dark when its text is lighter than the window behind it.
bool isDarkPalette(const QPalette& palette);

// The design's colour where it reads well enough on `background`; otherwise the same hue,
// lightened on a dark background or darkened on a light one until it reaches `minimum`.
QColor readableOn(const QColor& design, const QColor& background, double minimum = 4.5);

// An etched rule: a dark line with a light one just below it. The design's grey and white on
// light palettes; on dark ones a grey that still shows and a light line that does not glare.
struct EtchedRule {
    QColor shadow;
    QColor light;
};
EtchedRule etchedRule(const QPalette& palette);

}  // namespace quillwright::window
