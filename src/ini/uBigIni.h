#pragma once

// The INI document engine: every INI file the program keeps goes through TBigIniFile.
// The whole file lives in memory as ordered sections of ordered lines; values are bytes,
// so nothing is converted on the way in or out. QString arguments are taken as UTF-8.

#include <QByteArray>
#include <QByteArrayList>
#include <QHash>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace penwell {

// Raised when a file exists but cannot be read, or cannot be written.
class EIniIOError : public std::runtime_error {
public:
    explicit EIniIOError(const QString& message)
        : std::runtime_error(message.toStdString()), Message(message) {}
    QString Message;
};

// Raised by ReadColor for text that is neither a colour name nor a number.
class EConvertError : public std::runtime_error {
public:
    explicit EConvertError(const QString& message)
        : std::runtime_error(message.toStdString()), Message(message) {}
    QString Message;
};

// Any text argument: bytes as they are, QString as UTF-8, a literal as its bytes.
class IniText {
public:
    IniText(const QByteArray& bytes) : m_bytes(bytes) {}
    IniText(const QString& text) : m_bytes(text.toUtf8()) {}
    IniText(const char* literal) : m_bytes(literal) {}
    const QByteArray& bytes() const { return m_bytes; }
    operator const QByteArray&() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// Case folding used for section and key names: ASCII letters, and for valid UTF-8 the
// Unicode simple case folding. Text that is not UTF-8 folds its ASCII letters only.
QByteArray FoldName(QByteArrayView name);
bool SameName(QByteArrayView a, QByteArrayView b);

// Text to 32-bit integer: blanks, sign, "$"/"x"/"0x" hex, "&" octal, "%" binary, decimal.
// Hexadecimal, octal and binary may spell any 32-bit pattern; decimal must fit in qint32.
std::optional<qint32> ParseIniInteger(QByteArrayView text);

using TColor = quint32;
// The colour's table name, or "$" and eight upper-case hex digits.
QByteArray ColorToString(TColor color);
// A table name (ASCII case ignored) or a number; nothing when it is neither.
std::optional<TColor> StringToColor(QByteArrayView text);

// One section's lines. Deleted lines are left as gaps until they outnumber the live ones, and
// large sections keep an index from folded key to its first line, so that key access stays
// O(1) amortised while every ordering rule holds.
class TIniSection {
public:
    explicit TIniSection(QByteArray name) : Name(std::move(name)) {}

    QByteArray Name;

    int FindKey(QByteArrayView key) const;      // position of the first line with that key, or -1
    void Append(QByteArray line);
    void Reserve(int moreLines) { m_lines.reserve(m_lines.size() + size_t(std::max(moreLines, 0))); }
    void Replace(int pos, QByteArray line);
    void Remove(int pos);
    void RemoveMany(const std::vector<int>& positions);   // positions of live lines
    const QByteArray& Line(int pos) const { return m_lines[pos].text; }
    int LiveCount() const { return m_live; }
    template <typename F> void ForEachLine(F f) const
    {
        for (const auto& l : m_lines)
            if (!l.dead)
                f(l.text);
    }
    template <typename F> void ForEachPosition(F f) const
    {
        for (int i = 0; i < int(m_lines.size()); ++i)
            if (!m_lines[i].dead)
                f(i, m_lines[i].text);
    }

private:
    struct Entry { QByteArray text; bool dead = false; };
    // Where a key's lines are: its first line and how many lines carry it (first -1: none).
    struct Slot { qint32 first = -1; qint32 count = 0; quint32 hash = 0; };
    static constexpr int kIndexFrom = 48;

    // Two indexes: numbered-list keys ("1", "2", ...) below m_numbered.size() sit at their own
    // number, so a list is walked in memory order; every other key is in an open-addressing
    // table that compares against the key of its slot's first line.
    void ensureIndex() const;
    Slot* slotFor(QByteArrayView key) const;
    int findSlot(QByteArrayView key, quint32 hash) const;
    bool coverNumber(qint64 n) const;
    void insertGeneral(const Slot& slot) const;
    void indexAdd(int pos) const;
    void indexRemove(int pos) const;
    void eraseGeneral(size_t slot) const;
    void compact();

    std::vector<Entry> m_lines;
    int m_live = 0;
    int m_dead = 0;
    mutable bool m_indexed = false;
    mutable std::vector<Slot> m_numbered;
    mutable std::vector<Slot> m_slots;
    mutable int m_used = 0;
    mutable int m_numbersInSlots = 0;    // numbered keys that live in m_slots
};

// Section names in document order, each owning its lines; names compare without regard to case.
class TSectionList {
public:
    mutable int LastIndex = 0;

    int Count() const { return int(m_items.size()); }
    TIniSection& operator[](int i) { return *m_items[i]; }
    const TIniSection& operator[](int i) const { return *m_items[i]; }
    const QByteArray& Name(int i) const { return m_items[i]->Name; }

    // First section with that name, scanning on from LastIndex; -1 when absent.
    int IndexOf(QByteArrayView name) const;
    int Add(QByteArray name);
    void Delete(int index);
    void Clear();
    // Drops the marked entries, the others keeping their order.
    void RemoveMarked(const std::vector<bool>& marked);

private:
    void rebuildNames();

    std::vector<std::unique_ptr<TIniSection>> m_items;
    QHash<QByteArray, int> m_byName;   // folded name -> first index
};

struct TBigIniOptions {
    bool SkipCommentLines = false;
    bool SkipLinesWithoutEquals = false;
    bool StripBlanksAroundEquals = false;
    bool StripValueQuotes = false;
    bool TrimLineEnds = false;
};

class TBigIniFile {
public:
    // Decides which of two same-named sections survives loading: true keeps the earlier one.
    using TDuplicateSectionEvent = std::function<bool(const QByteArray& name,
                                                      const QByteArrayList& earlierLines,
                                                      const QByteArrayList& laterLines)>;
    // Hears about a write that failed while the instance was being freed.
    using TFlushErrorEvent = std::function<void(const QString& message)>;

    static constexpr int BufferSize = 0x7FFFF;

    // Loads the file if it exists; throws EIniIOError when it exists but cannot be read.
    explicit TBigIniFile(const QString& fileName, const TBigIniOptions& options = {},
                         TDuplicateSectionEvent onDuplicateSection = {});
    // Writes pending changes; a failure goes to OnFlushError (or the Qt log), never thrown.
    ~TBigIniFile();
    TBigIniFile(const TBigIniFile&) = delete;
    TBigIniFile& operator=(const TBigIniFile&) = delete;

    const QString& FileName() const { return m_fileName; }
    bool Changed = false;
    mutable int SectionCursor = 0;
    TSectionList Sections;
    TBigIniOptions Options;
    TDuplicateSectionEvent OnDuplicateSection;
    TFlushErrorEvent OnFlushError;

    // Replaces the document with the content of a file (missing file: empty document).
    void LoadFile(const QString& fileName);

    QByteArray ReadString(const IniText& section, const IniText& key, const IniText& def) const;
    QString ReadText(const IniText& section, const IniText& key, const QString& def = {}) const;
    void WriteString(const IniText& section, const IniText& key, const IniText& value);
    qint32 ReadInteger(const IniText& section, const IniText& key, qint32 def) const;
    void WriteInteger(const IniText& section, const IniText& key, qint32 value);
    bool ReadBool(const IniText& section, const IniText& key, bool def) const;
    void WriteBool(const IniText& section, const IniText& key, bool value);
    TColor ReadColor(const IniText& section, const IniText& key, TColor def) const;
    void WriteColor(const IniText& section, const IniText& key, TColor value);

    void ReadSection(const IniText& section, QByteArrayList& keys) const;
    void ReadSection(const IniText& section, QStringList& keys) const;
    void ReadSections(QByteArrayList& names) const;
    void ReadSections(QStringList& names) const;
    void ReadSectionValues(const IniText& section, QByteArrayList& lines) const;
    void ReadSectionValues(const IniText& section, QStringList& lines) const;
    void EraseSection(const IniText& section);
    void DeleteKey(const IniText& section, const IniText& key);

    void ReadList(const IniText& section, QByteArrayList& target, const IniText& def = QByteArray()) const;
    void ReadList(const IniText& section, QStringList& target, const IniText& def = QByteArray()) const;
    void WriteList(const IniText& section, const QByteArrayList& source);
    void WriteList(const IniText& section, const QStringList& source);

    void SaveToStrings(QByteArrayList& target) const;
    // Writes the whole file when Changed; throws EIniIOError and stays Changed on failure.
    void UpdateFile();

private:
    struct Found { TIniSection* section = nullptr; int index = -1; };
    Found findKey(QByteArrayView section, QByteArrayView key, bool create) const;
    void removeDuplicateSections();
    template <typename Emit> void emitDocument(Emit emit) const;

    QString m_fileName;
};

} // namespace penwell
