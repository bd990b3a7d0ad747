// The occurrence scan: the first line is the term (its first byte odd: ignoring case), the
// rest the file's bytes.
#include "FuzzCommon.h"
#include "Occurrences.h"

using namespace penwell;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::Bytes(data, size);
    const qsizetype nl = bytes.indexOf('\n');
    if (nl < 1)
        return 0;
    const QByteArray term = bytes.left(nl);
    const TTermMatcher matcher(QString::fromUtf8(term), (term[0] & 1) != 0);
    if (matcher.Empty())
        return 0;
    const QByteArray text = FileText(QByteArrayView(bytes).sliced(nl + 1));
    for (qint64 pos : ScanText(text, matcher)) {
        if (pos < 1 || pos > text.size())
            __builtin_trap();   // a position outside the text
    }
    return 0;
}
