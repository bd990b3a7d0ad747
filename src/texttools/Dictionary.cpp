#include "Dictionary.h"

#include "uSystem.h"

#include <QFile>
#include <QFileInfo>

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
}

} // namespace penwell
