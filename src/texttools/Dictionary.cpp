/*
 * Answers word queries from a word-list file that is read once, at the first query. Loading sorts
 * the words, derives a Soundex code for each at the same index, and maps each code to the indexes
 * that carry it. Nothing may reorder or edit the words afterwards, as the codes and the map rely
 * on those positions.
 */
#include "Dictionary.h"

#include "uSystem.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace penwell {

TDictionary::TDictionary(QString path) : m_path(std::move(path)) {}

bool TDictionary::Exists() const
{
    return QFileInfo(m_path).isFile();
}

const QStringList& TDictionary::FDictionary()
{
    load();
    return m_words;
}

const QStringList& TDictionary::FDictionarySoundex()
{
    load();
    return m_soundex;
}

void TDictionary::load()
{
    if (m_loaded)
        return;
    // Set before the file is opened, so a failed read leaves the lists empty and is not tried
    // again.
    m_loaded = true;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QList<QByteArray> lines = file.readAll().split('\n');
    m_words.reserve(lines.size());
    for (QByteArray word : lines) {
        if (word.endsWith('\r'))
            word.chop(1);
        if (!word.isEmpty())
            m_words << QString::fromUtf8(word);
    }
    m_words.sort(Qt::CaseInsensitive);
    m_soundex.reserve(m_words.size());
    for (const QString& word : std::as_const(m_words))
        m_soundex << SoundexCode(word, 4);
    for (int i = 0; i < m_soundex.size(); ++i)
        m_byCode[m_soundex[i]].append(i);
}

bool TDictionary::Contains(const QString& word)
{
    load();
    // The list is sorted by this same comparison.
    const auto at = std::lower_bound(m_words.cbegin(), m_words.cend(), word, [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    // The search stops at the first word not below the one sought, which may be another: "bat"
    // among "apple" and "Cat" stops at "Cat".
    return at != m_words.cend() && at->compare(word, Qt::CaseInsensitive) == 0;
}

QStringList TDictionary::WordsWithSoundex(const QString& code)
{
    load();
    QStringList out;
    for (int i : m_byCode.value(code))
        out << m_words[i];
    return out;
}

} // namespace penwell
