#pragma once

// The spelling dictionary: a word list, sorted without regard to case, with the Soundex code
// of every word at the same index. Read on first use, so that start-up does not wait for it.

#include <QHash>
#include <QList>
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
    // Whether the word is in the list, letter case aside (a binary search).
    bool Contains(const QString& word);
    // The words whose Soundex code is `code`, in dictionary order (an index by code).
    QStringList WordsWithSoundex(const QString& code);

private:
    void load();

    QString m_path;
    bool m_loaded = false;
    QStringList m_words, m_soundex;
    QHash<QString, QList<int>> m_byCode;
};

} // namespace penwell
