#include "Speller.h"

#include <hunspell.hxx>

#include <QFile>
#include <QFileInfo>

namespace penwell {

std::unique_ptr<TSpeller> TSpeller::Load(const QString& basePath, QString* error)
{
    const QString aff = basePath + QStringLiteral(".aff"), dic = basePath + QStringLiteral(".dic");
    for (const QString& path : {aff, dic}) {
        if (!QFileInfo(path).isReadable()) {
            if (error)
                *error = QStringLiteral("cannot read ") + path;
            return nullptr;
        }
    }
    std::unique_ptr<TSpeller> speller(new TSpeller);
    // Room for all it will keep, so that no check pays for the table growing.
    speller->m_known.reserve(kKnownMax);
    speller->m_hunspell = std::make_unique<Hunspell>(QFile::encodeName(aff).constData(),
                                                     QFile::encodeName(dic).constData());
    const QString encoding = QString::fromStdString(speller->m_hunspell->get_dict_encoding()).toUpper();
    if (encoding == QLatin1String("UTF-8")) {
        speller->m_utf8 = true;
    } else if (encoding == QLatin1String("ISO8859-1") || encoding == QLatin1String("ISO-8859-1")) {
        speller->m_utf8 = false;
    } else {
        if (error)
            *error = QStringLiteral("the dictionary %1 is in %2, which is not handled").arg(dic, encoding);
        return nullptr;
    }
    return speller;
}

TSpeller::~TSpeller() = default;

namespace {
// Dictionaries spell the apostrophe plainly.
QString plainApostrophes(QString word)
{
    return word.replace(QChar(0x2019), QLatin1Char('\''));
}
} // namespace

std::string TSpeller::encode(const QString& word) const
{
    const QString plain = plainApostrophes(word);
    return m_utf8 ? plain.toStdString() : plain.toLatin1().toStdString();
}

bool TSpeller::Check(const QString& word)
{
    const auto known = m_known.constFind(word);
    if (known != m_known.cend())
        return *known;
    // A word the dictionary's encoding cannot hold is none of its words.
    const std::string bytes = encode(word);
    const bool right = (m_utf8 || QString::fromLatin1(bytes.data(), qsizetype(bytes.size())) == plainApostrophes(word)) &&
                       m_hunspell->spell(bytes);
    // Full, it stops growing: emptying a big table at once would stall a check for tens of ms.
    if (m_known.size() < kKnownMax)
        m_known.insert(word, right);
    return right;
}

QStringList TSpeller::Suggest(const QString& word, int max)
{
    QStringList out;
    for (const std::string& s : m_hunspell->suggest(encode(word))) {
        if (out.size() >= max)
            break;
        out << (m_utf8 ? QString::fromStdString(s) : QString::fromLatin1(s.data(), qsizetype(s.size())));
    }
    return out;
}

void TSpeller::Add(const QString& word)
{
    m_hunspell->add(encode(word));
    m_known.remove(word);
}

} // namespace penwell
