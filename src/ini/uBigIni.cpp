/*
 * Holds an INI file in memory as an ordered list of named sections and writes it back whole.
 * Loaded bytes are split by parse into sections and lines, after which sections of the same name
 * are reduced to one. Key reads and writes go through findKey, which picks the section and asks it
 * for the line's position. A section keeps its lines end to end in one text buffer and indexes its
 * keys once it is big; edits leave garbage that afterShrink clears. Edits set Changed, without
 * which UpdateFile writes nothing, and the destructor calls UpdateFile a last time.
 */
#include "uBigIni.h"

#include "uSafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <numeric>

namespace penwell {

// ---------------------------------------------------------------------------------------------
// Names, numbers, colours

namespace {

bool isAscii(QByteArrayView s)
{
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
}

// Both names must be pure ASCII for the answer to be right, since other bytes are compared as they
// stand. SameName checks that before coming here.
bool asciiSameName(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    return true;
}

// A numbered-list key spelt into a caller's buffer, so that no list item allocates one.
QByteArrayView spellNumber(qint64 n, char (&buffer)[24])
{
    // Digits are laid from the back of the buffer, so 120 is written as 0, 2, 1 and the view
    // starts at the 1. The view lives only as long as the buffer and changes with the next call
    // that uses it. The number must not be negative.
    char* end = buffer + sizeof buffer;
    char* p = end;
    // The body runs at least once so that 0 gives "0" and not an empty view.
    do {
        *--p = char('0' + n % 10);
        n /= 10;
    } while (n > 0);
    return QByteArrayView(p, end - p);
}

// Hash of a name as folded, without building the folded text in the common ASCII case.
quint32 foldedHash(QByteArrayView name)
{
    // FNV-1a over the folded bytes. Names that SameName holds equal must hash alike, or findSlot
    // would miss them. Hence the ASCII branch lowers letters on the fly, while other names are
    // hashed as FoldName returns them, already folded: a Kelvin sign folds to a plain "k" and so
    // hashes the same as "K".
    quint32 h = 2166136261u;
    auto mix = [&h](QByteArrayView bytes, bool lower) {
        for (char c : bytes) {
            h ^= static_cast<unsigned char>(lower ? asciiLower(c) : c);
            h *= 16777619u;
        }
    };
    if (isAscii(name))
        mix(name, true);
    else
        mix(FoldName(name), false);
    // The tables use only the low bits of the hash as the slot number, so the high bits are mixed
    // into them.
    return h ^ (h >> 15);
}

// The number a key spells as a numbered-list key ("1", "2", ... without leading zeros).
inline qint64 listKeyNumber(QByteArrayView key)
{
    // Anything that is not the plain spelling gives -1: "", "0", "01" and "12a" do. "01" must not
    // count as 1, because as text it is a different key. Ten digits at most keep the sum far
    // inside 64 bits.
    if (key.isEmpty() || key.size() > 10 || key[0] < '1' || key[0] > '9')
        return -1;
    qint64 v = 0;
    for (char c : key) {
        if (c < '0' || c > '9')
            return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

// The value has red in its lowest byte, then green, then blue: clRed is 0x0000FF and clBlue is
// 0xFF0000.
struct ColorName { const char* name; TColor value; };

// System colours carry the top bit plus an index, so sys(15), clBtnFace, is 0x8000000F. The top
// bit keeps them apart from plain colours with the same low bytes.
constexpr TColor sys(TColor index) { return 0x80000000u + index; }

const ColorName kColors[] = {
    {"clBlack", 0x000000}, {"clMaroon", 0x000080}, {"clGreen", 0x008000}, {"clOlive", 0x008080},
    {"clNavy", 0x800000}, {"clPurple", 0x800080}, {"clTeal", 0x808000}, {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0}, {"clRed", 0x0000FF}, {"clLime", 0x00FF00}, {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000}, {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00}, {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6}, {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clNone", 0x1FFFFFFF}, {"clDefault", 0x20000000},
    {"clScrollBar", sys(0)}, {"clBackground", sys(1)}, {"clActiveCaption", sys(2)},
    {"clInactiveCaption", sys(3)}, {"clMenu", sys(4)}, {"clMenuBar", sys(30)},
    {"clMenuHighlight", sys(29)}, {"clMenuText", sys(7)}, {"clWindow", sys(5)},
    {"clWindowFrame", sys(6)}, {"clWindowText", sys(8)}, {"clCaptionText", sys(9)},
    {"clActiveBorder", sys(10)}, {"clInactiveBorder", sys(11)}, {"clAppWorkspace", sys(12)},
    {"clHighlight", sys(13)}, {"clHighlightText", sys(14)}, {"clBtnFace", sys(15)},
    {"clBtnShadow", sys(16)}, {"clGrayText", sys(17)}, {"clBtnText", sys(18)},
    {"clInactiveCaptionText", sys(19)}, {"clBtnHighlight", sys(20)}, {"cl3DDkShadow", sys(21)},
    {"cl3DLight", sys(22)}, {"clInfoText", sys(23)}, {"clInfoBk", sys(24)},
    {"clHotLight", sys(26)}, {"clGradientActiveCaption", sys(27)},
    {"clGradientInactiveCaption", sys(28)},
};

// Anything that is not a letter or digit gives 99, which is above every base in use, so the
// caller's one test against the base also rejects blanks, signs and punctuation.
int digitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    return 99;
}

} // namespace

// Gives the form in which names are compared, hashed and looked up. Valid UTF-8 gets full Unicode
// case folding, which may change the length of the text, so folded bytes must not be matched
// position by position with the original.
QByteArray FoldName(QByteArrayView name)
{
    if (isAscii(name)) {
        QByteArray folded(name.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < name.size(); ++i)
            folded[i] = asciiLower(name[i]);
        return folded;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(name);
    if (decoder.hasError()) {
        // Bytes that are not valid UTF-8 cannot be decoded without loss. Only the ASCII letters
        // are lowered and the rest is kept, so two different damaged names do not fall together.
        QByteArray folded = name.toByteArray();
        for (char& c : folded)
            c = asciiLower(c);
        return folded;
    }
    return text.toCaseFolded().toUtf8();
}

bool SameName(QByteArrayView a, QByteArrayView b)
{
    if (isAscii(a) && isAscii(b))
        return asciiSameName(a, b);
    return FoldName(a) == FoldName(b);
}

// Leading blanks, one sign and a base prefix are taken, then digits up to the very end; a trailing
// blank makes the text invalid. "$1F" and "0x1F" give 31, "&17" gives 15 and "%101" gives 5. Empty
// text, a lone sign or a bare prefix gives no value.
std::optional<qint32> ParseIniInteger(QByteArrayView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int base = 10;
    if (i < n) {
        const char c = text[i];
        if (c == '$' || c == 'x' || c == 'X') {
            base = 16;
            ++i;
        } else if (c == '0' && i + 1 < n && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
            base = 16;
            i += 2;
        } else if (c == '&') {
            base = 8;
            ++i;
        } else if (c == '%') {
            base = 2;
            ++i;
        }
    }
    if (i >= n)
        return std::nullopt;
    // Decimal must fit the signed range; the other bases may spell any 32-bit pattern.
    const quint64 limit = base == 10 ? (negative ? 0x80000000ull : 0x7FFFFFFFull) : 0xFFFFFFFFull;
    quint64 value = 0;
    for (; i < n; ++i) {
        const int d = digitValue(text[i]);
        if (d >= base)
            return std::nullopt;
        value = value * base + d;
        // Checked after each digit, so the 64-bit sum cannot overflow however long the text is.
        if (value > limit)
            return std::nullopt;
    }
    // Negation is done on unsigned bits, where it wraps by definition. "-2147483648" reaches
    // 0x80000000, whose negation is itself and reads as the lowest qint32; "$FFFFFFFF" reads as
    // -1.
    const quint32 bits = negative ? quint32(0u - quint32(value)) : quint32(value);
    return qint32(bits);
}

// A colour in the table gives its name; another gives "$" and eight hex digits, such as
// "$00123456". StringToColor reads both forms back to the same value.
QByteArray ColorToString(TColor color)
{
    for (const auto& c : kColors)
        if (c.value == color)
            return QByteArray(c.name);
    return '$' + QByteArray::number(color, 16).toUpper().rightJustified(8, '0');
}

// Names match in any letter case but only whole, without blanks around them. Otherwise the text is
// taken as a number, and a negative one keeps its bit pattern: "-2147483633" is 0x8000000F, the
// same as clBtnFace.
std::optional<TColor> StringToColor(QByteArrayView text)
{
    for (const auto& c : kColors)
        if (asciiSameName(text, QByteArrayView(c.name)))
            return c.value;
    if (const auto v = ParseIniInteger(text))
        return TColor(quint32(*v));
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// TIniSection

int TIniSection::FindKey(QByteArrayView key) const
{
    // Dead lines count towards the size that brings in the index. Both ways give the same answer:
    // the first live line with the key, or -1. The index reaches that by keeping the lowest
    // position for each key.
    if (m_indexed || int(m_lines.size()) >= kIndexFrom) {
        ensureIndex();
        const Slot* slot = slotFor(key);
        return slot ? slot->first : -1;
    }
    for (int i = 0; i < int(m_lines.size()); ++i) {
        if (m_lines[i].dead)
            continue;
        const auto k = Key(i);
        if (k && SameName(*k, key))
            return i;
    }
    return -1;
}

int TIniSection::findNumberByKey(qint64 n) const
{
    if (m_indexed || int(m_lines.size()) >= kIndexFrom) {
        ensureIndex();
        // A covered number is answered straight from its slot, where a negative position already
        // means that no line has it. Numbers past the covered range may still sit in the general
        // table, so they take the way of an ordinary key.
        if (n < qint64(m_numbered.size()))
            return m_numbered[n].first;
    }
    char digits[24];
    return FindKey(spellNumber(n, digits));
}

// An entry stores the exact place of its "=" only when that is below kFarEquals. For a line whose
// "=" lies further in, the place is searched for again here. A line without "=" has no key, which
// is not the same as an empty key.
std::optional<QByteArrayView> TIniSection::farKey(int pos) const
{
    if (m_lines[pos].eq == kNoEquals)
        return std::nullopt;
    const QByteArrayView line = Line(pos);
    return line.first(line.indexOf('='));
}

// Lays "key=value" (or, for a plain line, key alone) and its CR LF at the end of the text.
// Neither view may point into the text, which may move.
TIniSection::Entry TIniSection::store(QByteArrayView key, QByteArrayView value, bool isKeyValue)
{
    // The size leaves out the CR LF, though the text holds it after every line. Code that counts
    // or copies stored bytes therefore adds 2 to the size.
    const qsizetype size = isKeyValue ? key.size() + 1 + value.size() : key.size();
    const qsizetype offset = qsizetype(m_text.size());
    m_text.append(key.data(), size_t(key.size()));
    if (isKeyValue) {
        m_text.push_back('=');
        m_text.append(value.data(), size_t(value.size()));
    }
    m_text.append("\r\n", 2);
    // The first "=" is the one in key=value unless the key carries one itself.
    const qsizetype eq = key.indexOf('=');
    // With key "a=b" and value "c" the line is "a=b=c" and its key reads back as "a", just as it
    // would after a load from the file.
    return {offset, size, eqCode(eq >= 0 ? eq : (isKeyValue ? key.size() : -1)), false};
}

quint32 TIniSection::eqCode(qsizetype at)
{
    return at < 0 ? kNoEquals : (at < qsizetype(kFarEquals) ? quint32(at) : kFarEquals);
}

void TIniSection::Append(QByteArrayView line)
{
    m_lines.push_back(store(line, {}, false));
    m_liveBytes += line.size() + 2;
    ++m_live;
    // An index that exists must learn of each new line at once. The cheap path for covered numbers
    // is tried first; indexAdd takes the rest and may grow the tables.
    if (m_indexed && !addCoveredNumber(int(m_lines.size()) - 1))
        indexAdd(int(m_lines.size()) - 1);
}

void TIniSection::Append(QByteArrayView key, QByteArrayView value)
{
    m_lines.push_back(store(key, value, true));
    m_liveBytes += m_lines.back().size + 2;
    ++m_live;
    if (m_indexed && !addCoveredNumber(int(m_lines.size()) - 1))
        indexAdd(int(m_lines.size()) - 1);
}

// Compares exact bytes, so a key that differs only in case does not match and the line gets
// rewritten in the caller's spelling. The length test comes first: it keeps the look at the "=" in
// range and stops key and value from overlapping in the line.
bool TIniSection::Holds(int pos, QByteArrayView key, QByteArrayView value) const
{
    const QByteArrayView line = Line(pos);
    return line.size() == key.size() + 1 + value.size() && line.startsWith(key) &&
           line[key.size()] == '=' && line.endsWith(value);
}

// Puts key=value at an existing position, which stays the same so that the order of lines is kept.
// The views must not point into this section's text, since the line is overwritten or the buffer
// may move.
void TIniSection::Replace(int pos, QByteArrayView key, QByteArrayView value)
{
    bool rekey = false;
    if (m_indexed) {
        const auto oldKey = Key(pos);
        const qsizetype eq = key.indexOf('=');
        const QByteArrayView newKey = eq >= 0 ? key.first(eq) : key;
        rekey = !oldKey || !SameName(*oldKey, newKey);
        // The old key is read from the text, so it has to leave the index before the bytes are
        // overwritten. The new key goes in only after the entry has been updated.
        if (rekey)
            indexRemove(pos);
    }
    Entry& e = m_lines[pos];
    const qsizetype size = key.size() + 1 + value.size();
    // Needs the old size, so it stands before either branch changes the entry.
    m_liveBytes += size - e.size;
    // "Count=120" becoming "Count=7" shrinks from 9 bytes to 7 and stays in place. An equal size
    // fits too, as the old CR LF leaves room for the new one. A longer line goes to the end of the
    // text and its whole old place becomes garbage.
    if (size <= e.size) {
        // It fits where the old line was; the bytes it leaves over become garbage.
        const qsizetype offset = e.offset;
        char* at = m_text.data() + offset;
        std::copy_n(key.data(), key.size(), at);
        at[key.size()] = '=';
        std::copy_n(value.data(), value.size(), at + key.size() + 1);
        at[size] = '\r';
        at[size + 1] = '\n';
        const qsizetype eq = key.indexOf('=');
        e = {offset, size, eqCode(eq >= 0 ? eq : key.size()), false};
    } else {
        e = store(key, value, true);
    }
    if (rekey)
        indexAdd(pos);
    afterShrink();
}

// Growth stays geometric, so that many small lists written into a big section do not each
// copy it whole.
void TIniSection::Reserve(qsizetype moreLines, qsizetype moreBytes)
{
    const size_t lines = m_lines.size() + size_t(std::max<qsizetype>(moreLines, 0));
    if (lines > m_lines.capacity())
        m_lines.reserve(std::max(lines, m_lines.capacity() * 2));
    const size_t bytes = m_text.size() + size_t(std::max<qsizetype>(moreBytes, 0));
    if (bytes > m_text.capacity())
        m_text.reserve(std::max(bytes, m_text.capacity() * 2));
}

void TIniSection::Remove(int pos)
{
    RemoveMany({pos});
}

// Takes positions of live lines, each listed once, as the counters are adjusted for every entry.
// Lines are only marked dead here, but compaction may follow and renumber the rest, so positions
// obtained earlier must not be used after this call.
void TIniSection::RemoveMany(const std::vector<int>& positions)
{
    // When the gaps are about to be compacted away, the index goes with them: no point
    // keeping it up to date line by line first.
    const int dead = m_dead + int(positions.size());
    const bool compacting = dead > 32 && dead > m_live - int(positions.size());
    for (int pos : positions) {
        if (m_indexed && !compacting)
            indexRemove(pos);
        m_lines[pos].dead = true;
        m_liveBytes -= m_lines[pos].size + 2;
        --m_live;
        ++m_dead;
    }
    afterShrink();
}

// Each line is preceded by its length, so two snapshots are equal only when the same lines stand
// in the same order. Without it, lines "a=1" and "b=2" would look like a single line "a=1b=2".
std::string TIniSection::Snapshot() const
{
    std::string out;
    out.reserve(size_t(m_liveBytes) + size_t(m_live) * sizeof(qsizetype));
    ForEachLine([&](QByteArrayView line) {
        const qsizetype n = line.size();
        out.append(reinterpret_cast<const char*>(&n), sizeof n);
        out.append(line.data(), size_t(n));
    });
    return out;
}

// Clears up once waste outweighs what is in use, so the cost of copying is spread over many edits.
// Dead lines must pass 32 and outnumber the live ones. Garbage bytes must pass both 65,536 and the
// live bytes: with 100,000 live bytes the text is rebuilt once it holds more than 200,000.
void TIniSection::afterShrink()
{
    if (m_dead > 32 && m_dead > m_live)   // the rule RemoveMany counts on
        compact();
    else if (qsizetype(m_text.size()) - m_liveBytes > std::max<qsizetype>(m_liveBytes, 1 << 16))
        compactText();
}

// Positions stay as they are, so the index remains valid.
void TIniSection::compactText()
{
    std::string text;
    text.reserve(size_t(m_liveBytes));
    for (Entry& e : m_lines) {
        // Dead entries keep an offset into the old text that no longer means anything, so their
        // text must not be read from here on.
        if (e.dead)
            continue;
        const qsizetype offset = qsizetype(text.size());
        text.append(m_text, size_t(e.offset), size_t(e.size + 2));
        e.offset = offset;
    }
    m_text.swap(text);
}

// Dropping entries shifts the positions behind them, and the index is built of positions, so it is
// thrown away whole. The next lookup that wants it builds it again through ensureIndex.
void TIniSection::compact()
{
    std::erase_if(m_lines, [](const Entry& e) { return e.dead; });
    compactText();
    m_dead = 0;
    m_indexed = false;
    m_numbered.clear();
    m_slots.clear();
    m_used = 0;
    m_numbersInSlots = 0;
}

void TIniSection::ensureIndex() const
{
    if (m_indexed)
        return;
    m_indexed = true;
    // Lists make up most big sections and go to m_numbered: the general table starts small.
    m_slots.assign(64, Slot{});
    // One more than the live lines, as list numbers start at 1 and slot 0 stays unused.
    m_numbered.reserve(size_t(m_live) + 1);
    for (int i = 0; i < int(m_lines.size()); ++i)
        if (!m_lines[i].dead && !addCoveredNumber(i))
            indexAdd(i);
}

// The bulk of a big section is a list whose numbers are already covered: those lines are
// counted here, inline, and the rest go through indexAdd.
inline bool TIniSection::addCoveredNumber(int pos) const
{
    const Entry& e = m_lines[pos];
    // One test turns away lines whose "=" is too far in and lines that have none; it counts on
    // kNoEquals not being below kFarEquals. Such lines go to indexAdd, which reads the key the
    // slow way.
    if (e.eq >= kFarEquals)
        return false;
    const qint64 n = listKeyNumber(QByteArrayView(m_text.data() + e.offset, e.eq));
    if (n <= 0 || n >= qint64(m_numbered.size()))
        return false;
    Slot& s = m_numbered[n];
    // A slot holds the lowest position and the number of live lines with that key. The minimum is
    // needed because Replace can give a key to a line above the one already recorded.
    s = s.first < 0 ? Slot{pos, 1, 0} : Slot{std::min(s.first, pos), s.count + 1, 0};
    return true;
}

// A number within the covered range is looked up in m_numbered alone, so no such number may be
// left behind in the general table. The pointer is good only until a table grows or is rebuilt.
TIniSection::Slot* TIniSection::slotFor(QByteArrayView key) const
{
    const qint64 n = listKeyNumber(key);
    if (n > 0 && n < qint64(m_numbered.size())) {
        Slot* s = &m_numbered[n];
        return s->first >= 0 ? s : nullptr;
    }
    const int slot = findSlot(key, foldedHash(key));
    return slot < 0 ? nullptr : &m_slots[slot];
}

// Linear probing that stops at the first empty slot. It is sure to end because insertGeneral keeps
// at least half the table empty. Comparing hashes first avoids reading the text of most other
// keys.
int TIniSection::findSlot(QByteArrayView key, quint32 hash) const
{
    const size_t mask = m_slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& s = m_slots[i];
        if (s.first < 0)
            return -1;
        if (s.hash == hash && SameName(*Key(s.first), key))
            return int(i);
    }
}

// The key must not be in the table yet; callers have looked or are moving entries from a table
// where it was unique. In a table of 64 slots the 33rd entry doubles it to 128, and the entries
// are placed afresh because the wider mask gives them new homes.
void TIniSection::insertGeneral(const Slot& slot) const
{
    if (size_t(m_used + 1) * 2 > m_slots.size()) {
        std::vector<Slot> old(m_slots.size() * 2);
        old.swap(m_slots);
        m_used = 0;
        for (const Slot& s : old)
            if (s.first >= 0)
                insertGeneral(s);
    }
    const size_t mask = m_slots.size() - 1;
    size_t i = slot.hash & mask;
    while (m_slots[i].first >= 0)
        i = (i + 1) & mask;
    m_slots[i] = slot;
    ++m_used;
}

// Makes the numbered index reach n when that is reasonable for the section's size; a stray
// huge number stays in the general table instead of allocating a vast array.
bool TIniSection::coverNumber(qint64 n) const
{
    if (n < qint64(m_numbered.size()))
        return true;
    // With 100 live lines, numbers up to 1,224 may widen the list; "5000" would stay in the
    // general table. Doubling below keeps a list that grows one item at a time from being resized
    // for each.
    if (n > 2 * qint64(m_live) + 1024)
        return false;
    const size_t oldSize = m_numbered.size();
    m_numbered.resize(std::max<size_t>({size_t(n) + 1, oldSize * 2, 64}), Slot{});
    // Lookups of covered numbers no longer consult the general table, so any that are now in range
    // have to move at once. The table is refilled instead of having single slots cleared, which
    // would break probe chains.
    if (m_numbersInSlots > 0) {
        // Move the numbers now covered out of the general table, which is then rebuilt.
        std::vector<Slot> old;
        old.swap(m_slots);
        m_slots.assign(old.size(), Slot{});
        m_used = 0;
        for (const Slot& s : old) {
            if (s.first < 0)
                continue;
            const qint64 k = listKeyNumber(*Key(s.first));
            if (k > 0 && k < qint64(m_numbered.size())) {
                m_numbered[k] = s;
                --m_numbersInSlots;
            } else {
                insertGeneral(s);
            }
        }
    }
    return true;
}

void TIniSection::indexAdd(int pos) const
{
    const auto key = Key(pos);
    if (!key)
        return;
    const qint64 n = listKeyNumber(*key);
    // When the number cannot be covered it falls through and is stored by hash like any other key.
    if (n > 0 && coverNumber(n)) {
        Slot& s = m_numbered[n];
        if (s.first < 0)
            s = {pos, 1, 0};
        else
            s = {std::min(s.first, pos), s.count + 1, 0};
        return;
    }
    const quint32 hash = foldedHash(*key);
    if (const int slot = findSlot(*key, hash); slot >= 0) {
        ++m_slots[slot].count;
        m_slots[slot].first = std::min(m_slots[slot].first, pos);
        return;
    }
    insertGeneral({pos, 1, hash});
    // Counts slots, not lines: a second line with the same large number only raises that slot's
    // count. It tells coverNumber whether there is anything to move.
    if (n > 0)
        ++m_numbersInSlots;
}

// Must run while the line's text still carries the old key and before its entry is marked dead.
// Lines without a key were not indexed and are left alone.
void TIniSection::indexRemove(int pos) const
{
    const auto key = Key(pos);
    if (!key)
        return;
    Slot* s = slotFor(*key);
    if (!s)
        return;
    if (--s->count > 0) {
        if (s->first == pos) {
            // A duplicate key takes over: the next line that carries it.
            for (int j = pos + 1; j < int(m_lines.size()); ++j) {
                // The dead test must come before the key is read, as a dead entry's offset may be
                // stale.
                const auto k = m_lines[j].dead ? std::nullopt : Key(j);
                if (k && SameName(*k, *key)) {
                    s->first = j;
                    break;
                }
            }
        }
        return;
    }
    // The slot pointer may belong to either table, and its address tells which. A numbered slot is
    // just emptied; one in the general table is part of a probe chain and needs eraseGeneral.
    if (s >= m_numbered.data() && s < m_numbered.data() + m_numbered.size()) {
        *s = Slot{};
        return;
    }
    if (listKeyNumber(*key) > 0)
        --m_numbersInSlots;
    eraseGeneral(size_t(s - m_slots.data()));
}

// Backward-shift deletion keeps every probe chain unbroken without tombstones.
void TIniSection::eraseGeneral(size_t hole) const
{
    const size_t mask = m_slots.size() - 1;
    m_slots[hole] = Slot{};
    --m_used;
    for (size_t j = (hole + 1) & mask; m_slots[j].first >= 0; j = (j + 1) & mask) {
        const size_t home = m_slots[j].hash & mask;
        // An entry may move into the hole unless its home lies after the hole and up to its
        // present place, where moving would put it before its home. Take homes 3, 3, 4 in slots 3,
        // 4, 5: clearing slot 3 moves the second entry to 3 and the third to 4, leaving 5 empty.
        // The second half covers chains that wrap past the end of the table.
        const bool movable = (hole <= j) ? (home <= hole || home > j) : (home <= hole && home > j);
        if (movable) {
            m_slots[hole] = m_slots[j];
            m_slots[j] = Slot{};
            hole = j;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// TSectionList

int TSectionList::IndexOf(QByteArrayView name) const
{
    // Names are unique once loaded, so the first match of the circular scan is the only one.
    if (m_items.empty())
        return -1;
    // The last section found is tried first, which spares folding and hashing for repeated
    // lookups. The range and name tests are needed because deletions may have shifted the list
    // since.
    if (LastIndex >= 0 && LastIndex < Count() && SameName(m_items[LastIndex]->Name, name))
        return LastIndex;
    const auto it = m_byName.constFind(FoldName(name));
    if (it == m_byName.constEnd())
        return -1;
    LastIndex = *it;
    return *it;
}

// Does not refuse a name already present: loading adds sections as they come and settles
// duplicates afterwards. Until then the name leads to the first section that bears it.
int TSectionList::Add(QByteArray name)
{
    const int index = Count();
    // Folded before the name is moved into the new section, after which it could no longer be
    // read.
    const QByteArray folded = FoldName(name);
    m_items.push_back(std::make_unique<TIniSection>(std::move(name)));
    if (!m_byName.contains(folded))
        m_byName.insert(folded, index);
    return index;
}

// The index must be valid. Sections behind it move down by one, so all stored indexes are worked
// out again; the other section objects stay where they are in memory.
void TSectionList::Delete(int index)
{
    m_items.erase(m_items.begin() + index);
    rebuildNames();
}

void TSectionList::Clear()
{
    m_items.clear();
    m_byName.clear();
    LastIndex = 0;
}

// Needs one flag for each section, in list order. Names are rebuilt once at the end, not after
// every removal.
void TSectionList::RemoveMarked(const std::vector<bool>& marked)
{
    std::vector<std::unique_ptr<TIniSection>> kept;
    kept.reserve(m_items.size());
    for (size_t i = 0; i < m_items.size(); ++i)
        if (!marked[i])
            kept.push_back(std::move(m_items[i]));
    m_items = std::move(kept);
    rebuildNames();
}

void TSectionList::rebuildNames()
{
    m_byName.clear();
    m_byName.reserve(Count());
    for (int i = 0; i < Count(); ++i) {
        const QByteArray folded = FoldName(m_items[i]->Name);
        if (!m_byName.contains(folded))
            m_byName.insert(folded, i);
    }
}

// ---------------------------------------------------------------------------------------------
// TBigIniFile: life cycle and loading

TBigIniFile::TBigIniFile(const QString& fileName, const TBigIniOptions& options,
                         TDuplicateSectionEvent onDuplicateSection)
    : Options(options), OnDuplicateSection(std::move(onDuplicateSection)), m_fileName(fileName)
{
    // Loading may already ask OnDuplicateSection, which is why the handler comes in as a
    // constructor argument. With an empty file name nothing is loaded, and UpdateFile later has
    // nowhere to write.
    if (!m_fileName.isEmpty())
        LoadFile(m_fileName);
}

// An exception leaving a destructor would end the program, so failures are reported through
// OnFlushError or the log instead. A caller that needs to act on a failed write should call
// UpdateFile itself beforehand.
TBigIniFile::~TBigIniFile()
{
    try {
        UpdateFile();
    } catch (const EIniIOError& e) {
        if (OnFlushError)
            OnFlushError(e.Message);
        else
            qCritical("%s", qPrintable(e.Message));
    } catch (...) {
        if (OnFlushError)
            OnFlushError(QStringLiteral("Unable to write file %1").arg(m_fileName));
    }
}

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The loader options, in their fixed order, on a line that is not a header.
// Returns false when the line is to be dropped.
bool applyLoaderOptions(QByteArray& line, const TBigIniOptions& o)
{
    // Blanks go first so that a quote ends up directly after the "=", where the next step looks
    // for it: Name = "x" becomes Name="x" and then Name=x.
    if (o.StripBlanksAroundEquals) {
        qsizetype eq = line.indexOf('=');
        while (eq >= 1 && isBlank(line[eq - 1])) {
            line.remove(eq - 1, 1);
            --eq;
        }
        while (eq >= 0 && eq + 1 < line.size() && isBlank(line[eq + 1]))
            line.remove(eq + 1, 1);
    }
    if (o.StripValueQuotes) {
        const qsizetype eq = line.indexOf('=');
        // Needs a key and at least two characters of value, so a lone quote stays while a pair of
        // quotes gives an empty value. The closing quote must be the very last character; ends are
        // trimmed only later, so a blank behind it keeps the quotes.
        if (eq >= 1 && line.size() - eq - 1 >= 2) {
            const char q = line[eq + 1];
            if ((q == '"' || q == '\'') && line.back() == q) {
                line.chop(1);
                line.remove(eq + 1, 1);
            }
        }
    }
    if (o.TrimLineEnds) {
        qsizetype end = line.size();
        while (end > 0 && static_cast<unsigned char>(line[end - 1]) <= 32)
            --end;
        line.truncate(end);
    }
    return !(o.SkipLinesWithoutEquals && !line.contains('='));
}

// A big section is sized up front from the distance to the next line opening with "[", which
// spares its text and its lines the copies of repeated growth. A wrong guess only costs those.
void reserveBigSection(TIniSection& section, const char* from, const char* end)
{
    constexpr qsizetype kBig = 1 << 16;
    const char* to = from;
    for (;;) {
        const void* hit = std::memchr(to, '[', size_t(end - to));
        if (!hit) {
            to = end;
            break;
        }
        to = static_cast<const char*>(hit);
        // A "[" inside a line does not end the section, so the search goes on past it. Looking one
        // byte back is allowed even at the start, because a line end stands just before it.
        if (to[-1] == '\n' || to[-1] == '\r')
            break;
        ++to;
    }
    if (to - from < kBig)
        return;
    // Counting the lines would cost a pass over cold bytes; a generous guess is cheaper, as
    // pages reserved and never touched take no memory. Lines ending in LF alone grow by one.
    const qsizetype span = to - from;
    // Assumes 24 bytes a line: 2,400,000 bytes reserve 100,000 entries and 2,700,000 bytes of
    // text.
    section.Reserve(span / 24, span + span / 8);
}

} // namespace

// Old sections are dropped before anything is read, so a failed load leaves the object empty. A
// file that does not exist is no error and gives an empty one.
void TBigIniFile::LoadFile(const QString& fileName)
{
    Sections.Clear();
    SectionCursor = 0;
    const QFileInfo info(fileName);
    if (!info.exists())
        return;
    if (info.isDir())
        throw EIniIOError(QStringLiteral("Unable to read file %1: it is a folder")
                              .arg(QDir::toNativeSeparators(fileName)));
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EIniIOError(QStringLiteral("Unable to read file %1: %2")
                              .arg(QDir::toNativeSeparators(fileName), file.errorString()));
    // Read into a buffer of the file's own size: readAll() rounds its buffer up to a power of two,
    // so a file of 16 to 32 MB took a block over 32 MB, which glibc never keeps for reuse but
    // maps and faults in afresh at every load.
    const qint64 size = file.size();
    QByteArray data(std::max<qint64>(size, 0), Qt::Uninitialized);
    qint64 got = 0;
    for (qint64 n; got < data.size() && (n = file.read(data.data() + got, data.size() - got)) > 0;)
        got += n;
    data.truncate(got);
    // Only a full and faultless read goes on to look for more; a short one has already met the end
    // or an error.
    if (got == size && file.error() == QFileDevice::NoError)
        data += file.readAll();   // anything written since the size was taken, or a pipe
    if (file.error() != QFileDevice::NoError)
        throw EIniIOError(QStringLiteral("Unable to read file %1: %2")
                              .arg(QDir::toNativeSeparators(fileName), file.errorString()));
    parse(data);
}

void TBigIniFile::LoadFromBytes(const QByteArray& data)
{
    Sections.Clear();
    SectionCursor = 0;
    parse(data);
}

void TBigIniFile::parse(const QByteArray& data)
{
    const bool anyOption = Options.SkipCommentLines || Options.SkipLinesWithoutEquals ||
                           Options.StripBlanksAroundEquals || Options.StripValueQuotes ||
                           Options.TrimLineEnds;
    TIniSection* current = nullptr;
    const char* p = data.constData();
    const char* const end = p + data.size();
    // The next CR and the next LF, each looked for again only once passed.
    auto next = [end](const char* from, char c) {
        const void* hit = std::memchr(from, c, size_t(end - from));
        return hit ? static_cast<const char*>(hit) : end;
    };
    const char* cr = next(p, '\r');
    const char* lf = next(p, '\n');
    while (p < end) {
        // A mark behind the current place is stale and is searched for again; one still ahead is
        // kept, so a file without any CR is scanned for it just once.
        if (cr < p)
            cr = next(p, '\r');
        if (lf < p)
            lf = next(p, '\n');
        const char* eol = std::min(cr, lf);
        const QByteArrayView raw(p, eol - p);
        p = eol;
        // CR LF counts as one line end, and a CR or LF alone counts as well, so mixed files load.
        if (p < end)
            p += (*p == '\r' && p + 1 < end && p[1] == '\n') ? 2 : 1;

        // Empty lines are not stored. The blank line written after each section is therefore not
        // read back as content, and repeated loading and saving does not pile them up.
        if (raw.isEmpty() || (raw.size() == 1 && raw[0] == '\x1A'))
            continue;
        if (Options.SkipCommentLines && raw[0] == ';')
            continue;
        // The brackets must be the first and last characters; with a blank after the "]" it is an
        // ordinary line. Loader options do not touch headers, and "[]" opens a section with an
        // empty name.
        if (raw.size() >= 2 && raw.front() == '[' && raw.back() == ']') {
            current = &Sections[Sections.Add(raw.sliced(1, raw.size() - 2).toByteArray())];
            reserveBigSection(*current, p, end);
            continue;
        }
        // Lines ahead of the first header belong to no section and are dropped.
        if (!current)
            continue;
        if (!anyOption) {
            current->Append(raw);
            continue;
        }
        QByteArray line = raw.toByteArray();
        if (applyLoaderOptions(line, Options))
            current->Append(line);
    }
    removeDuplicateSections();
}

// Sorting indexes by folded name brings equal names together, and the stable sort leaves them in
// file order. One section of each name survives whole and the others are dropped, without merging
// lines. The handler picks between two; without one the earlier stays.
void TBigIniFile::removeDuplicateSections()
{
    const int n = Sections.Count();
    if (n < 2)
        return;
    std::vector<QByteArray> folded(n);
    for (int i = 0; i < n; ++i)
        folded[i] = FoldName(Sections.Name(i));
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return folded[a] < folded[b]; });

    auto linesOf = [&](int i) {
        QByteArrayList lines;
        Sections[i].ForEachLine([&](QByteArrayView l) { lines.append(l.toByteArray()); });
        return lines;
    };

    std::vector<bool> marked(n, false);
    bool any = false;
    int survivor = order[0];
    for (int k = 1; k < n; ++k) {
        const int entry = order[k];
        if (folded[entry] != folded[survivor]) {
            survivor = entry;
            continue;
        }
        int earlier = std::min(survivor, entry);
        int later = std::max(survivor, entry);
        bool keepEarlier = true;
        if (OnDuplicateSection)
            keepEarlier = OnDuplicateSection(Sections.Name(earlier), linesOf(earlier), linesOf(later));
        const int kept = keepEarlier ? earlier : later;
        marked[keepEarlier ? later : earlier] = true;
        // The winner meets the next of its name. With sections 2, 5 and 9 alike, keeping 5 over 2
        // leads to a choice between 5 and 9.
        survivor = kept;
        any = true;
    }
    if (any) {
        Sections.RemoveMarked(marked);
        // The sections now differ from the file, so the next UpdateFile has to write.
        Changed = true;
    }
}

// ---------------------------------------------------------------------------------------------
// TBigIniFile: keys and values

TBigIniFile::Found TBigIniFile::findKey(QByteArrayView section, QByteArrayView key, bool create) const
{
    Found found;
    int index = -1;
    // Consecutive calls mostly name the same section, so the one used last is tried first. The
    // name test also covers a cursor left pointing at another section after a deletion.
    if (SectionCursor >= 0 && SectionCursor < Sections.Count() &&
        SameName(Sections.Name(SectionCursor), section)) {
        index = SectionCursor;
    } else {
        // Names are unique, so the circular scan from the cursor can only stop at this one.
        const int saved = Sections.LastIndex;
        index = Sections.IndexOf(section);
        // Sections.LastIndex is public state that callers look at, so a key lookup puts it back as
        // it was.
        Sections.LastIndex = saved;
    }
    if (index < 0) {
        // Without create a missing section gives a null section pointer; with it the section is
        // added empty. Changed is not set for that, as an empty section is not written.
        if (!create)
            return found;
        auto& sections = const_cast<TSectionList&>(Sections);
        index = sections.Add(section.toByteArray());
    }
    SectionCursor = index;
    found.section = const_cast<TIniSection*>(&Sections[index]);
    found.index = found.section->FindKey(key);
    return found;
}

// The default stands in only for a missing section or key; a key with nothing after its "=" gives
// an empty value. The result is a copy and outlives later edits.
QByteArray TBigIniFile::ReadString(const IniText& section, const IniText& key, const IniText& def) const
{
    const Found f = findKey(section.bytes(), key.bytes(), false);
    if (!f.section || f.index < 0)
        return def.bytes();
    return f.section->Value(f.index).toByteArray();
}

QString TBigIniFile::ReadText(const IniText& section, const IniText& key, const QString& def) const
{
    const Found f = findKey(section.bytes(), key.bytes(), false);
    if (!f.section || f.index < 0)
        return def;
    return QString::fromUtf8(f.section->Value(f.index));
}

// An empty key has a special meaning: it erases the section, or flushes the file when section and
// value are empty too. Otherwise the first matching key is rewritten or a new line added, and
// Changed is set only if the stored bytes differ.
void TBigIniFile::WriteString(const IniText& section, const IniText& key, const IniText& value)
{
    if (key.bytes().isEmpty()) {
        if (section.bytes().isEmpty() && value.bytes().isEmpty())
            UpdateFile();
        else
            EraseSection(section);
        return;
    }
    const Found f = findKey(section.bytes(), key.bytes(), true);
    if (f.index < 0) {
        f.section->Append(key.bytes(), value.bytes());
        Changed = true;
    } else if (!f.section->Holds(f.index, key.bytes(), value.bytes())) {
        f.section->Replace(f.index, key.bytes(), value.bytes());
        Changed = true;
    }
}

// The default also covers text that is no valid number and values outside the range, not just a
// missing key.
qint32 TBigIniFile::ReadInteger(const IniText& section, const IniText& key, qint32 def) const
{
    // A leading "0x" is one of the hexadecimal forms the parser takes.
    return ParseIniInteger(ReadString(section, key, QByteArray())).value_or(def);
}

void TBigIniFile::WriteInteger(const IniText& section, const IniText& key, qint32 value)
{
    WriteString(section, key, QByteArray::number(value));
}

// Any number other than 0 is true. Words such as "yes" are not numbers and give the default.
bool TBigIniFile::ReadBool(const IniText& section, const IniText& key, bool def) const
{
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TBigIniFile::WriteBool(const IniText& section, const IniText& key, bool value)
{
    WriteString(section, key, value ? QByteArray("1") : QByteArray("0"));
}

TColor TBigIniFile::ReadColor(const IniText& section, const IniText& key, TColor def) const
{
    // The default travels as text and comes back through StringToColor unchanged, so only stored
    // text can fail. A key that is present but empty does throw.
    const QByteArray text = ReadString(section, key, ColorToString(def));
    if (const auto color = StringToColor(text))
        return *color;
    throw EConvertError(QStringLiteral("\"%1\" is not a valid colour (section [%2], key %3 of %4)")
                            .arg(QString::fromUtf8(text), QString::fromUtf8(section.bytes()),
                                 QString::fromUtf8(key.bytes()),
                                 QDir::toNativeSeparators(m_fileName)));
}

void TBigIniFile::WriteColor(const IniText& section, const IniText& key, TColor value)
{
    WriteString(section, key, ColorToString(value));
}

// ---------------------------------------------------------------------------------------------
// TBigIniFile: sections

namespace {

template <typename List>
void appendBytes(List& target, const QByteArray& bytes)
{
    if constexpr (std::is_same_v<List, QStringList>)
        target.append(QString::fromUtf8(bytes));
    else
        target.append(bytes);
}

template <typename List>
void appendBytes(List& target, QByteArrayView bytes)
{
    if constexpr (std::is_same_v<List, QStringList>)
        target.append(QString::fromUtf8(bytes));
    else
        target.append(bytes.toByteArray());
}

template <typename List>
void readKeys(const TSectionList& sections, QByteArrayView name, List& keys)
{
    const int i = sections.IndexOf(name);
    if (i < 0)
        return;
    const TIniSection& s = sections[i];
    // A line without "=" adds an empty entry, so the keys stay in step with the lines
    // ReadSectionValues gives. Both append to the caller's list, whereas readNames clears it
    // first.
    s.ForEachPosition([&](int p, QByteArrayView) {
        const auto k = s.Key(p);
        appendBytes(keys, k ? *k : QByteArrayView());
    });
}

template <typename List>
void readValues(const TSectionList& sections, QByteArrayView name, List& lines)
{
    const int i = sections.IndexOf(name);
    if (i < 0)
        return;
    sections[i].ForEachLine([&](QByteArrayView line) { appendBytes(lines, line); });
}

template <typename List>
void readNames(const TSectionList& sections, List& names)
{
    names.clear();
    names.reserve(sections.Count());
    for (int i = 0; i < sections.Count(); ++i)
        appendBytes(names, sections.Name(i));
}

} // namespace

void TBigIniFile::ReadSection(const IniText& section, QByteArrayList& keys) const { readKeys(Sections, section.bytes(), keys); }
void TBigIniFile::ReadSection(const IniText& section, QStringList& keys) const { readKeys(Sections, section.bytes(), keys); }
void TBigIniFile::ReadSections(QByteArrayList& names) const { readNames(Sections, names); }
void TBigIniFile::ReadSections(QStringList& names) const { readNames(Sections, names); }
void TBigIniFile::ReadSectionValues(const IniText& section, QByteArrayList& lines) const { readValues(Sections, section.bytes(), lines); }
void TBigIniFile::ReadSectionValues(const IniText& section, QStringList& lines) const { readValues(Sections, section.bytes(), lines); }

void TBigIniFile::EraseSection(const IniText& section)
{
    const int i = Sections.IndexOf(section.bytes());
    if (i < 0)
        return;
    Sections.Delete(i);
    Changed = true;
    // Indexes behind the deleted section have shifted, so the remembered places are reset or
    // brought back into range.
    Sections.LastIndex = 0;
    if (SectionCursor >= Sections.Count())
        SectionCursor = 0;
}

// The lookup may add the section if it is missing; it then holds no key, so nothing is removed or
// marked changed. Of duplicate keys only the first goes, and the next one then answers reads.
void TBigIniFile::DeleteKey(const IniText& section, const IniText& key)
{
    const Found f = findKey(section.bytes(), key.bytes(), true);
    if (f.index < 0)
        return;
    f.section->Remove(f.index);
    Changed = true;
}

// ---------------------------------------------------------------------------------------------
// TBigIniFile: numbered lists

namespace {

// A list read from a damaged file may claim far more items than it stores; beyond the lines
// the section holds, at most this many missing items are filled with the default.
constexpr qint32 kMaxMissingItems = 65536;

} // namespace

// The same as reading each key "1".."n" with ReadString, without spelling out the keys.
template <typename List>
void TBigIniFile::readList(const IniText& section, List& target, const IniText& def) const
{
    qint32 n = ReadInteger(section, "Count", 0);
    if (n <= 0)
        return;
    const int si = Sections.IndexOf(section.bytes());
    const TIniSection* s = si < 0 ? nullptr : &Sections[si];
    const qint32 stored = s ? s->LiveCount() : 0;
    // The stored line count bounds the work a false "Count" can cause: with 10 lines and a count
    // of 1,000,000, the list gets 65,546 items.
    n = std::min<qint64>(n, qint64(stored) + kMaxMissingItems);
    // A count beyond the lines held means a search for every missing item: through the index,
    // not line by line.
    if (s && n > stored)
        s->Index();
    target.reserve(target.size() + n);
    for (qint32 i = 1; i <= n; ++i) {
        const int pos = s ? s->FindNumber(i) : -1;
        if (pos < 0)
            appendBytes(target, def.bytes());
        else
            appendBytes(target, s->Value(pos));
    }
}

void TBigIniFile::ReadList(const IniText& section, QByteArrayList& target, const IniText& def) const
{
    readList(section, target, def);
}

void TBigIniFile::ReadList(const IniText& section, QStringList& target, const IniText& def) const
{
    readList(section, target, def);
}

void TBigIniFile::WriteList(const IniText& section, const QByteArrayList& source)
{
    // Looked up first as ever, which leaves Sections.LastIndex where callers expect it.
    Sections.IndexOf(section.bytes());
    const qint32 old = ReadInteger(section, "Count", 0);
    WriteInteger(section, "Count", qint32(source.size()));
    // Also true when something else was changed earlier and not yet saved; Changed must then stay
    // set whatever this list does.
    const bool changedByCount = Changed;
    TIniSection& s = *findKey(section.bytes(), "Count", true).section;
    // Nothing has changed yet when the count line stayed, so this is the section as it was.
    const std::string before = changedByCount ? std::string() : s.Snapshot();

    // Delete keys 1..old: the first line of each such key goes, in one pass, so that a
    // damaged "Count" costs no more than the section's size.
    std::vector<int> doomed;
    // Numbers above the old count are not deleted here, nor are second lines with the same number.
    // They are found again further down and overwritten if the new list reaches them.
    if (old > 0) {
        s.ForEachPosition([&](int p, QByteArrayView) {
            const auto k = s.Key(p);
            if (!k)
                return;
            const qint64 number = listKeyNumber(*k);
            if (number >= 1 && number <= old && s.FindNumber(number) == p)
                doomed.push_back(p);
        });
    }
    if (!doomed.empty()) {
        // Collected first and removed together, as positions may change once lines are removed.
        s.RemoveMany(doomed);
        Changed = true;
    }

    char digits[24];
    // The length of the longest key plus 3 for "=", CR and LF, so 120 items are reckoned at 6
    // bytes each besides their values.
    const qsizetype keyBytes = spellNumber(std::max<qsizetype>(source.size(), 1), digits).size() + 3;
    qsizetype valueBytes = 0;
    for (const QByteArray& v : source)
        valueBytes += v.size();
    s.Reserve(source.size(), valueBytes + source.size() * keyBytes);

    for (qsizetype i = 0; i < source.size(); ++i) {
        const QByteArrayView key = spellNumber(i + 1, digits);
        const QByteArray& value = source[i];
        const int pos = s.FindNumber(i + 1);
        if (pos < 0) {
            s.Append(key, value);
            Changed = true;
        } else if (!s.Holds(pos, key, value)) {
            s.Replace(pos, key, value);
            Changed = true;
        }
    }

    // Deleting and appending the same items set Changed along the way. Comparing with the section
    // as it was clears it again when the outcome is identical, which spares a needless write.
    if (!changedByCount)
        Changed = s.Snapshot() != before;
}

void TBigIniFile::WriteList(const IniText& section, const QStringList& source)
{
    QByteArrayList bytes;
    bytes.reserve(source.size());
    for (const QString& s : source)
        bytes.append(s.toUtf8());
    WriteList(section, bytes);
}

// ---------------------------------------------------------------------------------------------
// TBigIniFile: writing

namespace {

// The file's bytes, in pieces, for every writer to share one layout.
template <typename Put>
void putSections(const TSectionList& sections, Put&& put)
{
    for (int i = 0; i < sections.Count(); ++i) {
        const TIniSection& s = sections[i];
        // Sections without live lines are left out, so one emptied by deletions, or only created
        // by a lookup, is gone after the next load.
        if (s.LiveCount() == 0)
            continue;
        put("[");
        put(s.Name);
        put("]\r\n");
        // The stored lines carry their own CR LF, so whole stretches of text can be passed on
        // without touching single lines.
        s.ForEachRun(put);
        put("\r\n");
    }
}

} // namespace

void TBigIniFile::SaveToStrings(QByteArrayList& target) const
{
    for (int i = 0; i < Sections.Count(); ++i) {
        const TIniSection& s = Sections[i];
        if (s.LiveCount() == 0)
            continue;
        target.append('[' + s.Name + ']');
        s.ForEachLine([&](QByteArrayView line) { target.append(line.toByteArray()); });
        target.append(QByteArray());
    }
}

QByteArray TBigIniFile::ToBytes() const
{
    QByteArray out;
    putSections(Sections, [&out](QByteArrayView bytes) { out.append(bytes); });
    return out;
}

void TBigIniFile::UpdateFile()
{
    if (!Changed)
        return;
    if (m_fileName.isEmpty()) {
        // Without a file name there is nothing to write, so the changes count as settled.
        Changed = false;
        return;
    }
    QString error;
    const bool ok = WriteFileSafely(m_fileName, [this](QIODevice& out) {
        QByteArray buffer;
        buffer.reserve(BufferSize + 1024);
        bool good = true;
        auto flush = [&] {
            // After one failed write no more are tried, yet the buffer is still emptied, so it
            // does not keep growing while the remaining sections pass through.
            good = good && out.write(buffer) == buffer.size();
            buffer.clear();
        };
        // Small pieces gather in the buffer; a long run of lines goes out as it lies.
        auto put = [&](QByteArrayView bytes) {
            if (bytes.size() >= BufferSize) {
                // What has been gathered goes out before the long piece, or the bytes would land
                // in the wrong order.
                flush();
                good = good && out.write(bytes.data(), bytes.size()) == bytes.size();
                return;
            }
            buffer.append(bytes);
            if (buffer.size() >= BufferSize)
                flush();
        };
        putSections(Sections, put);
        flush();
        return good;
    }, &error);
    if (!ok)
        throw EIniIOError(error);
    // Reached only after a successful write. After a failure Changed stays set, so a later call or
    // the destructor tries again.
    Changed = false;
}

} // namespace penwell
