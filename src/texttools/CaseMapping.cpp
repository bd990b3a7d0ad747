#include "CaseMapping.h"

#include <algorithm>
#include <array>
#include <memory>

namespace penwell {

namespace {

enum class TCase { Upper, Lower };

QString Mapped(const QString& text, TCase to)
{
    return to == TCase::Upper ? text.toUpper() : text.toLower();
}

// What each code unit maps to on its own, or 0 for the surrogates and the units that map to
// more than one. The toolkit maps each code point without regard to its neighbours, so a
// unit's mapping holds wherever it stands.
using TTable = std::array<char16_t, 0x10000>;

std::unique_ptr<TTable> Build(TCase to)
{
    auto table = std::make_unique<TTable>();
    table->fill(0);
    // A run of units that keeps its length maps one unit to one; the others are halved until
    // the units that grow are found.
    const auto fill = [&](const auto& self, int from, int n) -> void {
        QString in(n, Qt::Uninitialized);
        for (int i = 0; i < n; ++i)
            in[i] = QChar(char16_t(from + i));
        const QString out = Mapped(in, to);
        if (out.size() == n) {
            for (int i = 0; i < n; ++i)
                (*table)[size_t(from + i)] = out[i].unicode();
        } else if (n > 1) {
            self(self, from, n / 2);
            self(self, from + n / 2, n - n / 2);
        }
    };
    for (int from = 0; from < 0x10000; from += 256)
        if (from < 0xD800 || from >= 0xE000)
            fill(fill, from, 256);
    return table;
}

const TTable& Table(TCase to)
{
    static const std::unique_ptr<TTable> upper = Build(TCase::Upper), lower = Build(TCase::Lower);
    return to == TCase::Upper ? *upper : *lower;
}

QString MapCase(QStringView text, TCase to)
{
    const TTable& table = Table(to);
    const qsizetype n = text.size();
    QString out(n, Qt::Uninitialized);
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    const char16_t* s = text.utf16();
    qsizetype j = 0;
    for (qsizetype i = 0; i < n;) {
        const char16_t m = table[s[i]];
        // (A NUL maps to itself, and takes the slow way below.)
        if (m) {
            o[j++] = m;
            ++i;
            continue;
        }
        // A code point the table leaves out goes to the toolkit on its own; a lone surrogate
        // stays as it is (the toolkit may make it U+FFFD, depending on the rest of the text).
        const qsizetype units = QChar::isHighSurrogate(s[i]) && i + 1 < n && QChar::isLowSurrogate(s[i + 1]) ? 2 : 1;
        if (units == 1 && QChar::isSurrogate(s[i])) {
            o[j++] = s[i++];
            continue;
        }
        const QString mapped = Mapped(text.sliced(i, units).toString(), to);
        const qsizetype needed = j + mapped.size() + (n - i - units);
        if (needed > out.size()) {
            out.resize(std::max(needed, out.size() + out.size() / 4));
            o = reinterpret_cast<char16_t*>(out.data());
        }
        std::copy(mapped.utf16(), mapped.utf16() + mapped.size(), o + j);
        j += mapped.size();
        i += units;
    }
    out.resize(j);
    return out;
}

} // namespace

QString UpperCased(QStringView text)
{
    return MapCase(text, TCase::Upper);
}

QString LowerCased(QStringView text)
{
    return MapCase(text, TCase::Lower);
}

} // namespace penwell
