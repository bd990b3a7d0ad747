/*
 * Measures how well a colour stands out from its background and, where that is too little, moves
 * its lightness step by step until it suffices. Hue and saturation are kept.
 */
#include "EditorColours.h"

#include <cmath>

namespace penwell {

namespace {

double Linear(double channel)
{
    return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& c)
{
    const QColor rgb = c.toRgb();
    return 0.2126 * Linear(rgb.redF()) + 0.7152 * Linear(rgb.greenF()) + 0.0722 * Linear(rgb.blueF());
}

} // namespace

double ContrastRatio(const QColor& a, const QColor& b)
{
    double la = Luminance(a), lb = Luminance(b);
    if (la < lb)
        std::swap(la, lb);
    return (la + 0.05) / (lb + 0.05);
}

QColor ReadableOn(const QColor& colour, const QColor& paper, double minContrast)
{
    if (ContrastRatio(colour, paper) >= minContrast)
        return colour;
    // Around 0.18 white and black text contrast about equally: 1.05 / 0.23 is 4.57 and 0.23 / 0.05
    // is 4.6. Below it, lightening has more room.
    const bool darkPaper = Luminance(paper) < 0.18;
    float h, s, l, a;
    colour.toHsl().getHslF(&h, &s, &l, &a);
    QColor best = colour;
    // Forty steps of 0.025 span the whole lightness range. If even the end of it falls short, the
    // last shade tried is returned.
    for (int step = 0; step < 40; ++step) {
        l = darkPaper ? std::min(1.0f, l + 0.025f) : std::max(0.0f, l - 0.025f);
        // Judged as the editor will show it: eight bits a channel.
        const QColor shade = QColor::fromHslF(h, s, l, a).toRgb();
        best = QColor(shade.red(), shade.green(), shade.blue(), shade.alpha());
        if (ContrastRatio(best, paper) >= minContrast || l <= 0.0f || l >= 1.0f)
            break;
    }
    return best;
}

QColor BodyTextOn(const QColor& colour, const QColor& paper)
{
    return ContrastRatio(colour, paper) >= 4.5 ? colour : ReadableOn(colour, paper, 9.0);
}

} // namespace penwell
