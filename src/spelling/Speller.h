#pragma once

// One Hunspell dictionary, with the answers it gave kept, since a page shows the same words
// again and again as it scrolls.

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

class Hunspell;

namespace penwell {

class TSpeller {
public:
    // Null with a reason when the files cannot be read or use an encoding not handled here.
    static std::unique_ptr<TSpeller> Load(const QString& basePath, QString* error);
    ~TSpeller();

    bool Check(const QString& word);
    // At most `max` suggestions, best first.
    QStringList Suggest(const QString& word, int max);
    // Accepted from now on, for this dictionary only.
    void Add(const QString& word);

private:
    TSpeller() = default;
    std::string encode(const QString& word) const;

    std::unique_ptr<Hunspell> m_hunspell;
    bool m_utf8 = true;   // else ISO-8859-1
    static constexpr qsizetype kKnownMax = 50000;
    QHash<QString, bool> m_known;
};

} // namespace penwell
