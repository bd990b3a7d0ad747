#pragma once

#include <QColor>

namespace penwell {

// Contrast ratio of two colours (1 to 21), after the usual relative-luminance formula.
double ContrastRatio(const QColor& a, const QColor& b);

// The colour itself when it reads well on the paper; otherwise the same hue made lighter
// (dark paper) or darker (light paper) until it does. Highlighter colours are chosen for
// white paper and pass through this, so a dark system palette keeps them legible.
QColor ReadableOn(const QColor& colour, const QColor& paper, double minContrast = 4.5);
// The body text: the chosen colour where it reads well enough, else its shade that reads
// comfortably (the black of a light theme on dark paper becomes a light grey, not a dim one).
QColor BodyTextOn(const QColor& colour, const QColor& paper);

} // namespace penwell
