// The jumble for processors with AVX2 and BMI2; this file alone is built for them.
#include "JumbleEngine.h"

namespace penwell::avx2 {

void JumbleOrder(qsizetype count, const TDraw& draw, quint32* out)
{
    Jumble<quint32>(count, draw, nullptr, out);
}

void JumbleUnits(const QChar* units, qsizetype count, QChar* out, const TDraw& draw)
{
    Jumble(count, draw, units, out);
}

} // namespace penwell::avx2
