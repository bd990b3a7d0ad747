// Reading is pinned against the document it produced when last reviewed: every property of every
// block, character and list format, so speed work on the reader cannot change what it builds.

#include <QtTest>

#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include "RtfCodec.h"

using namespace penwell;

namespace {

// Lists the properties in key order, which QMap guarantees, so equal formats give equal text. Keys
// are hexadecimal and values decimal: key 4112 is written as 1010.
QString props(const QTextFormat& f)
{
    QString s;
    QDebug d(&s);
    d.nospace();
    const QMap<int, QVariant> all = f.properties();
    for (auto it = all.begin(); it != all.end(); ++it)
        d << Qt::hex << it.key() << Qt::dec << "=" << it.value() << " ";
    return s.trimmed();
}

// One line per block, then one per fragment; lists are named by their order of appearance.
QString describe(const QTextDocument& doc)
{
    QStringList lines;
    // Position in this list is the printed name. A pointer would differ from run to run, whereas
    // "list0" is the first list met in any run.
    QList<const QTextList*> lists;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        QString line = "block " + props(b.blockFormat()) + " | chars " + props(b.charFormat());
        if (const QTextList* l = b.textList()) {
            if (!lists.contains(l))
                lists << l;
            line += QString(" | list%1 ").arg(lists.indexOf(l)) + props(l->format());
        }
        lines << line;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fr = it.fragment();
            QString text = fr.text();
            // Both characters are spelled out because they would be hard to see in the expected
            // file.
            text.replace(QChar::LineSeparator, QStringLiteral("<LS>")).replace(QChar(u'\t'), QStringLiteral("<TAB>"));
            lines << "  [" + text + "] " + props(fr.charFormat());
        }
    }
    // The final newline makes the last element empty when the text is split below.
    return lines.join('\n') + '\n';
}

} // namespace

class tst_RtfReadPinned : public QObject {
    Q_OBJECT

private slots:
    void sameDocumentAsBefore_data();
    void sameDocumentAsBefore();
};

void tst_RtfReadPinned::sameDocumentAsBefore_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    // A data file that is not found gives an empty path, which the test below handles.
    QTest::newRow("every attribute") << QFINDTESTDATA("data/rich.rtf") << QFINDTESTDATA("data/read-rich.txt");
    QTest::newRow("manuscript") << QFINDTESTDATA("data/manuscript.rtf") << QFINDTESTDATA("data/read-manuscript.txt");
    QTest::newRow("mixed sources") << QFINDTESTDATA("data/reader-mix.rtf") << QFINDTESTDATA("data/read-mix.txt");
}

void tst_RtfReadPinned::sameDocumentAsBefore()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QFile in(input);
    QVERIFY2(in.open(QIODevice::ReadOnly), qPrintable(input));
    QTextDocument doc;
    QVERIFY(ReadRtf(in.readAll(), doc).Ok);
    const QString got = describe(doc);

    QFile want(expected);
    // Failure is just recorded here, so that the description can still be written out before the
    // test stops.
    const bool found = !expected.isEmpty() && want.open(QIODevice::ReadOnly);
    const QString wanted = found ? QString::fromUtf8(want.readAll()) : QString();
    if (got != wanted) {
        // Must come before the checks, since a failing one returns at once. For rich.rtf the file
        // is rich.read.txt in the temporary folder.
        QFile actual(QDir::temp().filePath(QFileInfo(input).completeBaseName() + ".read.txt"));
        if (actual.open(QIODevice::WriteOnly))
            actual.write(got.toUtf8());
        qWarning().noquote() << "the document read is described in" << actual.fileName();
    }
    QVERIFY2(found, "expected description missing");
    const QStringList g = got.split('\n'), w = wanted.split('\n');
    // Going line by line reports the first line that differs instead of two whole documents. The
    // shorter size bounds the loop.
    for (qsizetype k = 0; k < std::min(g.size(), w.size()); ++k)
        QCOMPARE(g[k], w[k]);
    // Catches lines missing or added at the end, which the loop does not reach.
    QCOMPARE(g.size(), w.size());
}

QTEST_MAIN(tst_RtfReadPinned)
#include "tst_RtfReadPinned.moc"
