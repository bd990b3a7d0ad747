#pragma once

// The spelling dictionary: a word list, sorted without regard to case, with the Soundex code
// of every word at the same index. Read on first use, so that start-up does not wait for it.

#include <QString>
#include <QStringList>

namespace penwell {

class TDictionary {
public:
    explicit TDictionary(QString path);

    const QString& Path() const { return m_path; }
    bool Exists() const;
    const QStringList& FDictionary();
    const QStringList& FDictionarySoundex();

private:
    void load();

    QString m_path;
    bool m_loaded = false;
    QStringList m_words, m_soundex;
};

} // namespace penwell
