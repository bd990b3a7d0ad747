// The jumble for processors with AVX2 and BMI2; this file alone is built for them.
#include "JumbleEngine.h"

namespace penwell::avx2 {

void JumbleOrder(qsizetype count, const TDraws& draws, quint32* out)
{
    Jumble<quint32>(count, draws, nullptr, out);
}

void JumbleUnits(const QChar* units, qsizetype count, QChar* out, const TDraws& draws)
{
    Jumble(count, draws, units, out);
}

} // namespace penwell::avx2
