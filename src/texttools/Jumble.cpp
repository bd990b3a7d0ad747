#include "JumbleEngine.h"

#include <vector>

namespace penwell {

#if defined(PENWELL_JUMBLE_AVX2)
// Built apart for processors with AVX2 and BMI2 (JumbleAvx2.cpp).
namespace avx2 {
void JumbleOrder(qsizetype count, const TDraws& draws, quint32* out);
void JumbleUnits(const QChar* units, qsizetype count, QChar* out, const TDraws& draws);
} // namespace avx2

namespace {
// The earlier processors that have BMI2 work its bit deposit in microcode, slower than
// doing without it.
bool UseAvx2()
{
    static const bool use = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2")
        && !__builtin_cpu_is("znver1") && !__builtin_cpu_is("znver2");
    return use;
}
} // namespace
#endif

std::vector<quint32> JumbleOrder(qsizetype count, const TDraws& draws)
{
    std::vector<quint32> order(size_t(std::max<qsizetype>(count, 0)));
#if defined(PENWELL_JUMBLE_AVX2)
    if (UseAvx2()) {
        avx2::JumbleOrder(count, draws, order.data());
        return order;
    }
#endif
    Jumble<quint32>(count, draws, nullptr, order.data());
    return order;
}

void JumbleUnits(const QChar* units, qsizetype count, QChar* out, const TDraws& draws)
{
#if defined(PENWELL_JUMBLE_AVX2)
    if (UseAvx2())
        return avx2::JumbleUnits(units, count, out, draws);
#endif
    Jumble(count, draws, units, out);
}

} // namespace penwell
