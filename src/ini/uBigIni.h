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
#include <string>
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

// One section's lines. Their bytes live back to back in one growing text, each followed by
// CR LF so that runs of untouched lines go to the file as they are; a replaced line is
// rewritten in place when it fits, else at the end, and the text is compacted once the
// garbage outweighs the live bytes. Deleted lines are left as gaps until they outnumber the
// live ones, and large sections keep an index from folded key to its first line, so that key
// access stays O(1) amortised while every ordering rule holds.
class TIniSection {
public:
    explicit TIniSection(QByteArray name) : Name(std::move(name)) {}

    QByteArray Name;

    int FindKey(QByteArrayView key) const;      // position of the first line with that key, or -1
    void Index() const { ensureIndex(); }       // key lookups through the index even when small
    int FindNumber(qint64 n) const              // the same for the numbered-list key n (n >= 1)
    {
        if (m_indexed && n < qint64(m_numbered.size()))
            return m_numbered[n].first;
        return findNumberByKey(n);
    }
    void Append(QByteArrayView line);
    void Append(QByteArrayView key, QByteArrayView value);              // the line key=value
    void Replace(int pos, QByteArrayView key, QByteArrayView value);    // with key=value
    bool Holds(int pos, QByteArrayView key, QByteArrayView value) const; // is exactly key=value
    void Reserve(qsizetype moreLines, qsizetype moreBytes);
    void Remove(int pos);
    void RemoveMany(const std::vector<int>& positions);   // positions of live lines
    QByteArrayView Line(int pos) const
    {
        return QByteArrayView(m_text.data() + m_lines[pos].offset, m_lines[pos].size);
    }
    std::optional<QByteArrayView> Key(int pos) const     // text before the first "=", if any
    {
        const Entry& e = m_lines[pos];
        if (e.eq < kFarEquals)
            return QByteArrayView(m_text.data() + e.offset, e.eq);
        return farKey(pos);
    }
    QByteArrayView Value(int pos) const                   // text after it (a line with a key)
    {
        const QByteArrayView line = Line(pos);
        return line.sliced(Key(pos)->size() + 1);
    }
    int LiveCount() const { return m_live; }
    // Every live line, length-prefixed: equal snapshots mean equal line sequences.
    std::string Snapshot() const;
    template <typename F> void ForEachLine(F f) const
    {
        for (int i = 0; i < int(m_lines.size()); ++i)
            if (!m_lines[i].dead)
                f(Line(i));
    }
    template <typename F> void ForEachPosition(F f) const
    {
        for (int i = 0; i < int(m_lines.size()); ++i)
            if (!m_lines[i].dead)
                f(i, Line(i));
    }
    // The live lines, each with its CR LF, as few contiguous byte runs as their layout allows.
    template <typename F> void ForEachRun(F f) const
    {
        qsizetype from = -1, to = -1;
        for (const Entry& e : m_lines) {
            if (e.dead)
                continue;
            if (e.offset != to) {
                if (from >= 0)
                    f(QByteArrayView(m_text.data() + from, to - from));
                from = e.offset;
            }
            to = e.offset + e.size + 2;
        }
        if (from >= 0)
            f(QByteArrayView(m_text.data() + from, to - from));
    }

private:
    // eq: where the first "=" is; kNoEquals when there is none, kFarEquals when it is too far
    // into the line to be stored and is looked up again.
    struct Entry { qsizetype offset; qsizetype size; quint32 eq; bool dead; };
    static constexpr quint32 kNoEquals = 0xFFFFFFFFu;
    static constexpr quint32 kFarEquals = 0xFFFFFFFEu;
    // Where a key's lines are: its first line and how many lines carry it (first -1: none).
    struct Slot { qint32 first = -1; qint32 count = 0; quint32 hash = 0; };
    static constexpr int kIndexFrom = 48;

    int findNumberByKey(qint64 n) const;
    std::optional<QByteArrayView> farKey(int pos) const;
    bool addCoveredNumber(int pos) const;
    static quint32 eqCode(qsizetype at);
    Entry store(QByteArrayView key, QByteArrayView value, bool isKeyValue);
    void afterShrink();
    void compactText();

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
    std::string m_text;
    qsizetype m_liveBytes = 0;           // bytes of live lines in m_text, CR LF included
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
    // Replaces the document with text held in memory, parsed as a file would be; the file
    // name stays, so text that must not reach the disk is loaded into a nameless instance.
    void LoadFromBytes(const QByteArray& data);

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
    // The bytes UpdateFile would write, whether or not anything changed.
    QByteArray ToBytes() const;
    // Writes the whole file when Changed; throws EIniIOError and stays Changed on failure.
    void UpdateFile();

private:
    struct Found { TIniSection* section = nullptr; int index = -1; };
    Found findKey(QByteArrayView section, QByteArrayView key, bool create) const;
    void parse(const QByteArray& data);
    void removeDuplicateSections();
    template <typename List> void readList(const IniText& section, List& target, const IniText& def) const;

    QString m_fileName;
};

} // namespace penwell
