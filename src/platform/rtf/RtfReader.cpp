/*
 * Reads RTF in one pass over the bytes and fills a QTextDocument as it goes. The lexer loop in
 * run() splits the input into groups, control words and literal text; formatting lives in a group
 * state that is pushed at an opening brace and restored at the closing one. Text is decoded with
 * the code page of the current font and gathered as one paragraph plus a list of format runs,
 * until a paragraph end turns them into a block, its list membership and queued insertions.
 * Pending bytes, a waiting high surrogate and queued text are shared state, so they have to be
 * flushed before the font, group or block they belong to changes. Font, colour and list tables are
 * collected from the header and looked up when text refers to them.
 */
#include "RtfCodec.h"
#include "RtfCodePages.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace penwell {

namespace {

using rtf::TCodePageDecoder;

// Deeper nesting than any word processor writes; beyond it groups are counted, not stacked.
constexpr int kMaxDepth = 1000;
// RTF measures in twips; QTextDocument in pixels at 96 dpi.
constexpr double kTwipsPerPixel = 15.0;
// A list level indents by half an inch; list paragraphs carry it in \li as well.
constexpr int kListLevelTwips = 720;

// Where the content of the current group goes. The value is part of the group state, so a nested
// group starts with its parent's destination and the closing brace brings the old one back. Skip
// lasts to the end of the group, because controlWord() ignores what it meets there.
enum class Dest : std::uint8_t {
    Text, Skip, FontTable, ColorTable, ListTable, List, ListLevel, LevelText,
    OverrideTable, Override, OverrideLevel, Pn, PnBefore, PnAfter, FieldInst, Upr,
    Shape,   // a drawing object: its own text is dropped, a text box inside it is read
};

// Decides how controlWord() treats a word: a Destination redirects the group, a Toggle without a
// number means on, a Symbol stands for one character, and Flag and Value go to apply() with the
// number as it was read.
enum class Kind : std::uint8_t { Destination, Flag, Toggle, Value, Symbol };

// What a control word means to the reader. Several spellings can share one id, such as the
// underline variants or \li and \lin, so the switch in apply() stays shorter than the word table.
enum class Cw : std::uint16_t {
    // destinations
    fonttbl, colortbl, listtable, list, listlevel, leveltext, listoverridetable, listoverride,
    lfolevel, pn, pntxta, pntxtb, field, fldinst, fldrslt, upr, ud, shape, textbox, skipped,
    // flags
    par, line, tab, page, sect, cell, row, nestcell, nestrow, pard, plain,
    ql, qc, qr, qj, intbl, pagebb, nosupersub, super, sub, ulnone,
    ansi, mac, pc, pca, pnlvlblt, pnlvlbody, pndec, pnucltr, pnlcltr, pnucrm, pnlcrm,
    // toggles
    b, i, ul, strike, v,
    // values
    f, fs, cf, cb, highlight, chcbpat, deff, ansicpg, uc, u, fcharset, cpg, red, green, blue,
    li, ri, fi, sb, sa, sl, slmult, ls, ilvl, listid, levelnfc, levelstartat, pnlvl, pnstart,
    // symbols
    symbol,
};

// One row of the word table; the symbol field counts for Kind::Symbol and stays 0 for the other
// kinds.
struct TEntry {
    Kind kind;
    Cw id;
    char16_t symbol = 0;
};

// Open addressing over an FNV-1a hash: the lookup runs once per control word.
class TTable {
public:
    // Probes linearly from the hash slot, and a name that is already present has its entry
    // replaced. The name is kept as a view, so it must outlive the table; the string literals in
    // controlWords() do.
    void emplace(std::string_view name, TEntry e)
    {
        size_t i = hash(name) & kMask;
        while (m_slots[i].used && m_slots[i].name != name)
            i = (i + 1) & kMask;
        m_slots[i] = {name, e, true};
    }
    // The search ends at a match or at the first unused slot, so the table must keep free slots or
    // a lookup of an unknown word would not end. Names are compared with their case, as RTF
    // control words are case-sensitive.
    const TEntry* find(std::string_view name) const
    {
        for (size_t i = hash(name) & kMask;; i = (i + 1) & kMask) {
            const TSlot& slot = m_slots[i];
            if (!slot.used)
                return nullptr;
            if (same(slot.name, name))
                return &slot.entry;
        }
    }

private:
    static constexpr size_t kSize = 1024;   // a power of two, well above the number of words
    static constexpr size_t kMask = kSize - 1;
    // Control words are a few letters: a loop beats a call to memcmp.
    static bool same(std::string_view a, std::string_view b)
    {
        if (a.size() != b.size())
            return false;
        for (size_t k = 0; k < a.size(); ++k)
            if (a[k] != b[k])
                return false;
        return true;
    }
    // The cast to an unsigned byte gives the same hash whether char is signed or not; the
    // multiplication is meant to wrap around at 32 bits. Callers mask the result down to a slot
    // index.
    static size_t hash(std::string_view s)
    {
        std::uint32_t h = 2166136261u;
        for (const char c : s)
            h = (h ^ std::uint8_t(c)) * 16777619u;
        return h;
    }
    struct TSlot {
        std::string_view name;
        TEntry entry {Kind::Flag, Cw::symbol};
        bool used = false;
    };
    std::array<TSlot, kSize> m_slots {};
};

// Builds the table on the first call and hands out the same one afterwards. A word that is missing
// here is ignored, or, if it follows \*, makes its whole group skipped.
const TTable& controlWords()
{
    static const TTable table = [] {
        TTable t;
        auto dest = [&](std::string_view n, Cw id) { t.emplace(n, TEntry {Kind::Destination, id}); };
        auto flag = [&](std::string_view n, Cw id) { t.emplace(n, TEntry {Kind::Flag, id}); };
        auto toggle = [&](std::string_view n, Cw id) { t.emplace(n, TEntry {Kind::Toggle, id}); };
        auto value = [&](std::string_view n, Cw id) { t.emplace(n, TEntry {Kind::Value, id}); };
        auto symbol = [&](std::string_view n, char16_t c) { t.emplace(n, TEntry {Kind::Symbol, Cw::symbol, c}); };

        dest("fonttbl", Cw::fonttbl);
        dest("colortbl", Cw::colortbl);
        dest("listtable", Cw::listtable);
        dest("list", Cw::list);
        dest("listlevel", Cw::listlevel);
        dest("leveltext", Cw::leveltext);
        dest("listoverridetable", Cw::listoverridetable);
        dest("listoverride", Cw::listoverride);
        dest("lfolevel", Cw::lfolevel);
        dest("pn", Cw::pn);
        dest("pntxta", Cw::pntxta);
        dest("pntxtb", Cw::pntxtb);
        dest("field", Cw::field);
        dest("fldinst", Cw::fldinst);
        dest("fldrslt", Cw::fldrslt);
        dest("upr", Cw::upr);
        dest("ud", Cw::ud);
        dest("shp", Cw::shape);
        dest("shpinst", Cw::shape);
        dest("do", Cw::shape);
        // Text box words are told apart from the shape words around them: the shape drops its own
        // text, and startDestination() turns the group back into body text at the box.
        dest("shptxt", Cw::textbox);
        dest("dptxbxtext", Cw::textbox);
        // Destinations whose content never shows in the text.
        for (std::string_view n : {
                 "stylesheet", "info", "pict", "shppict", "nonshppict", "objdata", "objclass", "objname",
                 "header", "headerl", "headerr", "headerf", "footer", "footerl", "footerr", "footerf",
                 "footnote", "annotation", "atnid", "atnauthor", "atndate", "atnref", "atrfstart",
                 "atrfend", "xe", "tc", "txe", "rxe", "bkmkstart", "bkmkend", "revtbl", "filetbl",
                 "rsidtbl", "generator", "template", "docvar", "shprslt", "sp",
                 "sn", "sv", "userprops", "themedata", "colorschememapping", "latentstyles",
                 "datastore", "xmlnstbl", "wgrffmtfilter", "mmathPr", "pgdsctbl", "ftnsep", "ftnsepc",
                 "aftnsep", "aftnsepc", "ftncn", "aftncn", "comment", "title", "subject", "author",
                 "operator", "keywords", "doccomm", "company", "manager", "category", "hlinkbase",
                 "buptim", "creatim", "printim", "revtim", "nesttableprops", "listpicture",
                 "passwordhash", "protusertbl", "fchars", "lchars", "background", "panose", "falt",
                 "fname", "listname", "levelnumbers", "pntext", "listtext", "mhtmltag", "htmltag",
                 "blipuid", "oleclsid", "factoidname", "datafield", "formfield", "xmlopen",
                 "xmlclose", "xmlattrname", "xmlattrvalue", "ebcstart", "ebcend", "defchp", "defpap",
                 "tcn", "pgptbl", "fontemb", "fontfile", "nextfile", "private",
             })
            dest(n, Cw::skipped);

        flag("par", Cw::par);
        flag("line", Cw::line);
        flag("tab", Cw::tab);
        flag("page", Cw::page);
        flag("sect", Cw::sect);
        flag("cell", Cw::cell);
        flag("row", Cw::row);
        flag("nestcell", Cw::nestcell);
        flag("nestrow", Cw::nestrow);
        flag("pard", Cw::pard);
        flag("plain", Cw::plain);
        flag("ql", Cw::ql);
        flag("qc", Cw::qc);
        flag("qr", Cw::qr);
        flag("qj", Cw::qj);
        flag("qd", Cw::qj);
        flag("intbl", Cw::intbl);
        flag("pagebb", Cw::pagebb);
        flag("nosupersub", Cw::nosupersub);
        flag("super", Cw::super);
        flag("sub", Cw::sub);
        flag("ulnone", Cw::ulnone);
        flag("ansi", Cw::ansi);
        flag("mac", Cw::mac);
        flag("pc", Cw::pc);
        flag("pca", Cw::pca);
        flag("pnlvlblt", Cw::pnlvlblt);
        flag("pnlvlbody", Cw::pnlvlbody);
        flag("pndec", Cw::pndec);
        flag("pnucltr", Cw::pnucltr);
        flag("pnlcltr", Cw::pnlcltr);
        flag("pnucrm", Cw::pnucrm);
        flag("pnlcrm", Cw::pnlcrm);

        toggle("b", Cw::b);
        toggle("i", Cw::i);
        for (std::string_view n : {"ul", "uld", "uldb", "ulw", "ulth", "ulwave", "uldash", "uldashd",
                                   "uldashdd", "ulhwave", "ulldash", "ulthd", "ulthdash", "ulthdashd",
                                   "ulthdashdd", "ulthldash", "ululdbwave"})
            toggle(n, Cw::ul);
        toggle("strike", Cw::strike);
        toggle("striked", Cw::strike);
        toggle("v", Cw::v);

        value("f", Cw::f);
        value("fs", Cw::fs);
        value("cf", Cw::cf);
        value("cb", Cw::cb);
        value("highlight", Cw::highlight);
        value("chcbpat", Cw::chcbpat);
        value("deff", Cw::deff);
        value("ansicpg", Cw::ansicpg);
        value("uc", Cw::uc);
        value("u", Cw::u);
        value("fcharset", Cw::fcharset);
        value("cpg", Cw::cpg);
        value("red", Cw::red);
        value("green", Cw::green);
        value("blue", Cw::blue);
        value("li", Cw::li);
        // Shares the id of \li, so when a paragraph carries both spellings the one that comes last
        // sets the margin.
        value("lin", Cw::li);
        value("ri", Cw::ri);
        value("rin", Cw::ri);
        value("fi", Cw::fi);
        value("sb", Cw::sb);
        value("sa", Cw::sa);
        value("sl", Cw::sl);
        value("slmult", Cw::slmult);
        value("ls", Cw::ls);
        value("ilvl", Cw::ilvl);
        value("listid", Cw::listid);
        value("levelnfc", Cw::levelnfc);
        value("levelnfcn", Cw::levelnfc);
        value("levelstartat", Cw::levelstartat);
        value("pnlvl", Cw::pnlvl);
        value("pnstart", Cw::pnstart);

        symbol("emdash", 0x2014);
        symbol("endash", 0x2013);
        symbol("emspace", 0x2003);
        symbol("enspace", 0x2002);
        symbol("qmspace", 0x2005);
        symbol("bullet", 0x2022);
        symbol("lquote", 0x2018);
        symbol("rquote", 0x2019);
        symbol("ldblquote", 0x201C);
        symbol("rdblquote", 0x201D);
        symbol("zwj", 0x200D);
        symbol("zwnj", 0x200C);
        symbol("zwbo", 0x200B);
        symbol("ltrmark", 0x200E);
        symbol("rtlmark", 0x200F);
        return t;
    }();
    return table;
}

// The character formatting of a piece of text in RTF's own units. It serves both to detect a
// change of run and as the key of the format cache, so a new field also has to take part in
// TCharStateHash to keep lookups spread out; equality picks it up by itself.
struct TCharState {
    int font = -1;   // -1: \deff
    int halfPoints = 24;
    int fg = 0;      // colour table index, 0 automatic
    int bg = 0;      // colour table index, 0 none
    int href = -1;   // index into the field links
    std::int8_t vertical = 0;   // 1 superscript, -1 subscript
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool hidden = false;
    bool operator==(const TCharState&) const = default;
};

// Mixes the fields that operator== compares, so equal states hash alike. Adding 1 to href and
// vertical moves their lowest value from -1 to 0 before the shift. Vertical takes bits 3 and 4 and
// the flags bits 5 to 9: bold italic text on the baseline gives 8 + 32 + 64 = 104 in that part.
struct TCharStateHash {
    size_t operator()(const TCharState& s) const noexcept
    {
        size_t h = size_t(s.font) * 1000003u;
        h ^= size_t(s.halfPoints) * 9176u + size_t(s.fg) * 131u + size_t(s.bg) * 7919u;
        h ^= size_t(s.href + 1) << 20;
        h ^= size_t(s.vertical + 1) << 3 | size_t(s.bold) << 5 | size_t(s.italic) << 6 |
             size_t(s.underline) << 7 | size_t(s.strike) << 8 | size_t(s.hidden) << 9;
        return h;
    }
};

enum class PnKind : std::uint8_t { None, Bullet, Number };

// Numbering in the older \pn form. The level counts from 1 here, while \ilvl in TParaState counts
// from 0.
struct TPnState {
    PnKind kind = PnKind::None;
    QTextListFormat::Style style = QTextListFormat::ListDecimal;
    int level = 1;
    int start = 1;
    QString before;
    QString after;
};

// Paragraph formatting, with distances in twips. The default values are what \pard returns to,
// since apply() assigns a fresh object there; that also takes the paragraph out of a table and a
// list.
struct TParaState {
    int align = 0;   // 0 left, 1 centre, 2 right, 3 justify
    int li = 0, ri = 0, fi = 0, sb = 0, sa = 0, sl = 0;
    bool slMult = false;
    bool pageBreakBefore = false;
    bool inTable = false;
    int ls = 0;
    int ilvl = 0;
    TPnState pn;
};

// What a brace saves and restores. openGroup() pushes a copy and closeGroup() moves it back, so a
// setting that should end with its group belongs here, and one that must outlive it belongs in
// TReader.
struct TGroupState {
    TCharState chr;
    TParaState para;
    int uc = 1;
    Dest dest = Dest::Text;
    Dest beforeUpr = Dest::Text;
    bool boxInCell = false;   // a text box anchored in a table cell: its lines stay in the row
};

// An entry of the font table. codePageOf() prefers symbolChart, then cpg, then charset; -1 and 0
// mean that the file did not give a value.
struct TFont {
    QString name;
    int charset = -1;
    int cpg = 0;
    bool symbolChart = false;   // the font named Symbol: its bytes are its own characters
};

struct TLevel {
    int nfc = 23;   // bullet unless told otherwise
    int start = 1;
    QString text;   // \leveltext, length byte included
};

struct TListDef {
    int id = 0;
    std::vector<TLevel> levels;
};

// Connects the \ls number that paragraphs use with a list definition. levelCount grows with each
// \lfolevel group, so levelCount - 1 is the level that a \levelstartat inside the group speaks of.
struct TOverride {
    int listId = 0;
    int ls = 0;
    std::vector<std::pair<int, int>> starts;   // level, start
    int levelCount = 0;
};

// A stretch of the paragraph in one format. It stores no end: it reaches to the start of the next
// run, or to the end of the paragraph text.
struct TRun {
    qsizetype start;
    TCharState state;
};

// Byte classes for the lexer: 1 = literal text that may be taken in bulk.
constexpr std::array<std::uint8_t, 256> makePlainTable()
{
    // Bytes below 0x20 stay 0, so tabs and line ends leave the bulk path and reach the switch in
    // run(). Bytes from 0x80 up count as literal text; what they mean is up to the code page.
    std::array<std::uint8_t, 256> t {};
    for (int c = 0x20; c < 256; ++c)
        t[c] = 1;
    t['{'] = t['}'] = t['\\'] = 0;
    return t;
}
constexpr auto kPlain = makePlainTable();

#if defined(__SSE2__)
// Bit i is set where byte i of v ends literal text: a control character, a brace, a backslash.
inline unsigned stopMask(__m128i v)
{
    // SSE2 has no unsigned byte comparison, so the maximum with 0x1F is compared with 0x1F: they
    // agree just when the byte is 0x1F or less. A tab (0x09) gives 0x1F and matches; 'A' (0x41)
    // stays 0x41 and does not, nor does 0xE9, which a signed comparison would take for negative.
    const __m128i control = _mm_cmpeq_epi8(_mm_max_epu8(v, _mm_set1_epi8(0x1F)), _mm_set1_epi8(0x1F));
    const __m128i special = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('{')), _mm_cmpeq_epi8(v, _mm_set1_epi8('}'))),
        _mm_cmpeq_epi8(v, _mm_set1_epi8('\\')));
    return unsigned(_mm_movemask_epi8(_mm_or_si128(control, special)));
}
#endif

// The end of the literal text that starts at p.
const char* plainEnd(const char* p, const char* end)
{
#if defined(__SSE2__)
    // Full blocks of 16 bytes are tested at once, and the lowest set bit of the mask is the offset
    // of the first stopping byte. The rest, shorter than 16 bytes, goes through the table below so
    // that no load passes the end.
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        if (const unsigned mask = stopMask(v))
            return p + std::countr_zero(mask);
        p += 16;
    }
#endif
    while (p < end && kPlain[(unsigned char)*p])
        ++p;
    return p;
}

// Written out for ASCII rather than taken from the C library, whose answer depends on the locale
// and which does not accept negative char values.
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Characters that would split the block or confuse the document's own markers.
bool isDroppedChar(char16_t c)
{
    // QTextDocument uses U+FDD0 and U+FDD1 to mark the bounds of frames, and U+FFFC for embedded
    // objects. U+2029 is listed too, but the callers write a line separator in its place; a tab is
    // kept.
    return (c < 0x20 && c != '\t') || c == 0x2029 || c == 0xFDD0 || c == 0xFDD1 || c == 0xFFFC;
}

// Writes c at d as paragraph text; a paragraph separator inside a paragraph is a line break.
char16_t* putParagraphChar(char16_t c, char16_t* d)
{
    // The range test settles nearly all text without the longer check. The result is one character
    // or nothing, so d moves by at most one, which the room reserved by the callers relies on.
    if ((c >= 0x20 && c < 0x2028) || !isDroppedChar(c))
        *d++ = c;
    else if (c == 0x2029)
        *d++ = QChar::LineSeparator;
    return d;
}

QTextListFormat::Style bulletStyle(const QString& text)
{
    // The first character from 0x20 up decides; those before it, such as the length at the front
    // of \leveltext, are passed over. 0xF06F and 0xF0A7 are the letter 'o' (0x6F) and the byte
    // 0xA7 with 0xF000 added. An empty text gives a disc.
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20)
            continue;
        if (u == 0x25E6 || u == 'o' || u == 0x25CB || u == 0xF06F)
            return QTextListFormat::ListCircle;
        if (u == 0x25AA || u == 0x25A0 || u == 0xF0A7 || u == 0xA7 || u == 0xF0A8)
            return QTextListFormat::ListSquare;
        return QTextListFormat::ListDisc;
    }
    return QTextListFormat::ListDisc;
}

QTextListFormat::Style numberStyle(int nfc)
{
    // Number formats without a matching Qt style, and 0 itself, become decimal, so the paragraph
    // keeps a number even if its look changes.
    switch (nfc) {
    case 1: return QTextListFormat::ListUpperRoman;
    case 2: return QTextListFormat::ListLowerRoman;
    case 3: return QTextListFormat::ListUpperAlpha;
    case 4: return QTextListFormat::ListLowerAlpha;
    default: return QTextListFormat::ListDecimal;
    }
}

// The text of the paragraph being read. Unlike a QString it is written in place without a
// call per piece, and it only grows: paragraphs reuse it.
class TTextBuffer {
public:
    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    const QChar* constData() const { return reinterpret_cast<const QChar*>(m_data.get()); }
    // Where n more characters go; setEnd() then says how many were written.
    char16_t* reserveMore(qsizetype n)
    {
        // Leaves the size as it is: the caller writes through the pointer and reports the end with
        // setEnd(). The pointer is good until the next call that grows the buffer, since growing
        // moves the text.
        if (m_capacity - m_size < n)
            grow(m_size + n);
        return m_data.get() + m_size;
    }
    // The end must come from the pointer that the latest reserveMore() gave, advanced by no more
    // than the room asked for.
    void setEnd(const char16_t* end) { m_size = end - m_data.get(); }
    void append(const QChar* s, qsizetype n)
    {
        if (n > 0)
            std::memcpy(reserveMore(n), s, size_t(n) * sizeof(char16_t));
        m_size += n;
    }
    void append(char16_t c)
    {
        *reserveMore(1) = c;
        ++m_size;
    }
    void chop(qsizetype n) { m_size -= std::min(n, m_size); }
    void clear() { m_size = 0; }

private:
    void grow(qsizetype need)
    {
        // Doubling keeps the number of copies low for long paragraphs: with 1024 characters of
        // room and 1030 needed, the new capacity is 2048. The new memory is left uninitialised and
        // only the used part is copied.
        const qsizetype capacity = std::max({need, 2 * m_capacity, qsizetype(1024)});
        std::unique_ptr<char16_t[]> data(new char16_t[size_t(capacity)]);
        if (m_size > 0)
            std::memcpy(data.get(), m_data.get(), size_t(m_size) * sizeof(char16_t));
        m_data = std::move(data);
        m_capacity = capacity;
    }
    std::unique_ptr<char16_t[]> m_data;
    qsizetype m_size = 0;
    qsizetype m_capacity = 0;
};

// Holds everything that one import needs. An object serves for a single run(), since the tables,
// the open groups and the block state are not reset in between.
class TReader {
public:
    // Keeps raw pointers into data and a reference to doc, so both must outlive the reader, and
    // data must stay unchanged while it runs.
    TReader(const QByteArray& data, QTextDocument& doc)
        : m_p(data.constData()), m_end(data.constData() + data.size()), m_doc(doc), m_cursor(&doc)
    {
    }

    TRtfReadResult run();

private:
    // lexer
    void textBytes(const char* s, qsizetype n);
    void openGroup();
    void closeGroup();
    void controlWord(std::string_view name, bool hasParam, int param);
    void controlSymbol(char c);
    void hexByte(unsigned char b);
    void badHexEscape();
    void breakLineInCell();

    // text
    void flushBytes();
    void emitText(const QChar* s, qsizetype n);
    void emitChar(char16_t c) { const QChar q(c); emitText(&q, 1); }
    void emitUnit(char16_t u);
    void resolveHighSurrogate();
    void appendParagraphText(const QChar* s, qsizetype n);
    bool startParagraphText();
    void decodeIntoParagraph(const char* s, qsizetype n, const char16_t* table);
    const char* decodeRun(const char* s, const char16_t* table);
    int currentCodePage();
    int codePageOf(const TFont* f) const;
    bool collectsText() const;

    // structure
    void startDestination(const TEntry& e);
    void finishDestination(const TGroupState& child);
    void apply(Cw id, int value, bool hasParam);
    void endParagraph();
    void queueText(const QChar* s, qsizetype n, const QTextCharFormat& format);
    void flushQueue();
    void releaseHeld();
    void endRow();
    void dropTrailingCellTab();
    void attachList();
    void commitFont();
    void commitColor();
    void parseLevelText();
    void parseFieldInstruction();

    const QTextCharFormat& charFormat(const TCharState& s);
    const QTextCharFormat& lookUpFormat(const TCharState& s);
    QTextBlockFormat blockFormat(const TParaState& p, int listIndentTwips) const;
    const TFont* font(int number) const;

    const char* m_p;
    const char* m_end;
    QTextDocument& m_doc;
    QTextCursor m_cursor;
    TCodePageDecoder m_decoder;

    TGroupState m_cur;
    std::vector<TGroupState> m_stack;
    // Groups open beyond kMaxDepth. They have no entry on the stack, so their closing braces are
    // counted off here before a real group is closed.
    int m_overflow = 0;
    bool m_rootClosed = false;
    bool m_tooDeep = false;
    bool m_binTruncated = false;

    // Set by \* and consumed by the next control word: if that word is unknown or is no
    // destination, its group is dropped instead of showing as text.
    bool m_starPending = false;
    int m_skipChars = 0;   // \uN fallback still to skip
    char16_t m_highSurrogate = 0;
    // Bytes wait here because a character of a multi-byte code page may be split between literal
    // text and \'xx escapes, and its halves have to be decoded together.
    QByteArray m_pending;   // text bytes not yet decoded
    QString m_decoded;

    int m_docCodePage = 1252;
    bool m_cpCacheValid = false;   // cleared whenever a table or the document code page changes
    int m_cpCacheFont = 0;
    int m_cpCacheValue = 0;
    int m_defaultFont = 0;
    std::unordered_map<int, TFont> m_fonts;
    int m_fontNumber = 0;
    // The font entry being read. It enters m_fonts when its ';' arrives, when the next \f starts,
    // or when its group closes.
    TFont m_fontBuild;
    bool m_fontOpen = false;
    // Indexed by \cf and \cb. An entry without components is stored as an invalid QColor, so the
    // numbering stays right and the text keeps its default colour.
    std::vector<QColor> m_colors;
    int m_red = 0, m_green = 0, m_blue = 0;
    bool m_colorSet = false;

    std::vector<TListDef> m_lists;
    std::vector<TOverride> m_overrides;
    // The pointers lead into m_lists and m_overrides, whose elements move when the vectors grow.
    // Code that adds to or edits these tables therefore has to clear valid, or the next list
    // paragraph would read freed memory.
    struct TListCache {   // the last list paragraph's lookup in the two tables above
        int ls = 0, ilvl = 0;
        const TOverride* ov = nullptr;
        const TLevel* level = nullptr;
        bool valid = false;
    } m_listCache;
    QString m_levelText;
    TPnState m_pnBuild;
    QString m_fieldInst;
    // Grows but is not shortened, so the index that a TCharState keeps in href goes on naming the
    // same target.
    std::vector<QString> m_hrefs;

    TTextBuffer m_paraText;
    std::vector<TRun> m_runs;
    // True while the paragraph ends in the tab that \cell wrote; further text clears it in
    // startParagraphText().
    bool m_trailingCellTab = false;
    bool m_firstBlock = true;
    // Text waiting to go into the document with one insertText: runs of one format, possibly
    // across paragraphs, which then come in as paragraph separators copying the current block's
    // format. Each insertText costs about a microsecond however short the text.
    QString m_queue;
    const QChar* m_held = nullptr;   // text queued but still where it was, while it is alone in the queue
    qsizetype m_heldSize = 0;
    const QTextCharFormat* m_queueFormat = nullptr;
    QTextBlockFormat m_lastBlockFormat;   // of the document's last block
    // Must contain whatever blockFormat() depends on, including the indent taken from the list and
    // a pending page break, or two different paragraphs would share a format.
    struct TBlockKey {   // what blockFormat() makes the format from
        int align, li, ri, fi, sb, sa, sl, listIndent;
        bool slMult, pageBreak;
        bool operator==(const TBlockKey&) const = default;
    };
    TBlockKey m_lastBlockKey {};
    // Headings and list items alternate with body paragraphs: their formats are kept for reuse.
    std::array<std::pair<TBlockKey, QTextBlockFormat>, 4> m_recentBlockFormats {};
    int m_recentBlockCount = 0;
    const QTextBlockFormat& recentBlockFormat(const TBlockKey& key, const TParaState& p, int listIndentTwips);
    bool m_lastInList = false;
    bool m_breakBeforeNext = false;
    std::unordered_map<TCharState, QTextCharFormat, TCharStateHash> m_formats;   // elements never move
    // The eight formats looked up last, in front of the hash map. The pointers stay good because a
    // std::unordered_map does not move its elements when it grows.
    std::array<std::pair<TCharState, const QTextCharFormat*>, 8> m_recentFormats {};
    std::unordered_map<long long, QTextList*> m_lsLists;   // (ls << 4) | level
    // The list that the next \pn paragraph may continue; null after a paragraph of any other sort,
    // so that separate runs of items get separate lists.
    QTextList* m_pnList = nullptr;
    TPnState m_pnListState;
};

// Runs the lexer to the closing brace of the outermost group or the end of the data. Damage is
// remembered in flags and reported at the end, so the text read before and after it still reaches
// the document.
TRtfReadResult TReader::run()
{
    const char* p = m_p;
    while (p < m_end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n'))
        ++p;
    // Leading blanks are tolerated. This return comes before beginEditBlock(), so it leaves no
    // edit block open.
    if (m_end - p < 5 || std::string_view(p, 5) != "{\\rtf")
        return {false, QStringLiteral("The file is not RTF.")};

    m_cursor.beginEditBlock();
    while (p < m_end && !m_rootClosed) {
        const unsigned char c = (unsigned char)*p;
        if (kPlain[c]) {
            // The short way for body text in a single-byte code page: finding the end and decoding
            // happen in one pass. Fallback characters still to skip or bytes still pending rule it
            // out, as the new text would otherwise be kept when it should go, or overtake the
            // older bytes.
            if (m_cur.dest == Dest::Text && m_skipChars == 0 && m_pending.isEmpty()) {
                if (const char16_t* table = m_decoder.SingleByteTable(currentCodePage())) {
                    p = decodeRun(p, table);
                    continue;
                }
            }
            const char* s = p;
            p = plainEnd(p + 1, m_end);
            textBytes(s, p - s);
            continue;
        }
        ++p;
        switch (c) {
        case '{':
            openGroup();
            break;
        case '}':
            closeGroup();
            break;
        case '\t':
            controlWord("tab", false, 0);
            break;
        case '\\': {
            if (p >= m_end)
                break;
            if (!isLetter(*p)) {
                const char sym = *p++;
                if (sym == '\'') {
                    // The two characters after \' are its digits, whatever they are, so that a
                    // malformed escape leaves nothing behind; a brace or backslash is never one.
                    int v = 0;
                    int digits = 0;
                    bool hex = true;
                    for (; digits < 2 && p < m_end && *p != '{' && *p != '}' && *p != '\\';
                         ++digits, ++p) {
                        // Two digits build the byte: \'e9 gives 14 * 16 + 9 = 233. A wrong digit
                        // adds 0 and clears hex, so the value is then discarded, but the position
                        // still moves on.
                        const int h = hexValue(*p);
                        hex = hex && h >= 0;
                        v = v * 16 + std::max(h, 0);
                    }
                    if (hex && digits == 2)
                        hexByte((unsigned char)v);
                    else
                        badHexEscape();
                } else {
                    controlSymbol(sym);
                }
                break;
            }
            const char* s = p;
            while (p < m_end && isLetter(*p))
                ++p;
            const std::string_view name(s, size_t(p - s));
            bool neg = false;
            bool has = false;
            long long v = 0;
            // A minus sign belongs to the word only if a digit follows; otherwise it is left in
            // the input as text.
            if (p + 1 < m_end && *p == '-' && isDigit(p[1])) {
                neg = true;
                ++p;
            }
            while (p < m_end && isDigit(*p)) {
                has = true;
                // Digits go on being consumed after the value is too large but no longer change
                // it. With 99999999999 the value stops at 9999999999, which long long holds, and
                // the min below makes it 2147483647; capping there also means that negating it
                // cannot overflow.
                if (v < INT_MAX)
                    v = v * 10 + (*p - '0');
                ++p;
            }
            v = std::min<long long>(v, INT_MAX);
            const int param = neg ? -int(v) : int(v);
            // One space after a control word is its delimiter and not text; a second one would be
            // kept.
            if (p < m_end && *p == ' ')
                ++p;
            // The range leaves out negative numbers, control characters, surrogates and U+2028 and
            // above, so the character can be appended without the checks of emitUnit() and
            // emitText(). The other conditions make sure that nothing older is still waiting to be
            // written first.
            if (name.size() == 1 && name[0] == 'u' && has && param >= 0x20 && param < 0x2028 &&
                m_cur.dest == Dest::Text && !m_starPending && m_skipChars == 0 && m_pending.isEmpty() &&
                !m_highSurrogate) {
                // Text beyond the code page comes as \uN and a fallback, character after character.
                if (startParagraphText())
                    m_paraText.append(char16_t(param));
                m_skipChars = m_cur.uc;
                if (m_skipChars == 1 && p < m_end && kPlain[(unsigned char)*p]) {
                    ++p;
                    m_skipChars = 0;
                }
                continue;
            }
            // Handled here and not in controlWord(), because the bytes that follow may contain
            // braces and backslashes and must not reach the lexer. The word and its data together
            // count as one fallback character.
            if (name == "bin") {
                // Raw bytes follow, whatever group they are in.
                flushBytes();
                if (has && param > 0) {
                    if (param > m_end - p) {
                        m_binTruncated = true;
                        p = m_end;
                    } else {
                        p += param;
                    }
                }
                if (m_skipChars > 0)
                    --m_skipChars;
                break;
            }
            controlWord(name, has, param);
            break;
        }
        default:
            break;   // CR, LF and other control bytes carry no text
        }
    }
    flushBytes();
    resolveHighSurrogate();

    const bool truncated = !m_rootClosed;
    // Whatever was read after the last paragraph mark still shows.
    if (!m_paraText.isEmpty() || !m_runs.empty())
        endParagraph();
    // endParagraph() may leave the text of the last paragraph in the queue, so it has to go into
    // the document before the edit block closes.
    flushQueue();
    m_cursor.endEditBlock();

    if (truncated)
        return {false, QStringLiteral("The RTF text ends before its last group is closed.")};
    if (m_binTruncated)
        return {false, QStringLiteral("Binary data runs past the end of the RTF text.")};
    if (m_tooDeep)
        return {false, QStringLiteral("The RTF groups are nested more than %1 deep.").arg(kMaxDepth)};
    return {true, QString()};
}

// Names the destinations for which emitText() has a place to put text. The colour table is not
// among them, since textBytes() looks just for its semicolons.
bool TReader::collectsText() const
{
    switch (m_cur.dest) {
    case Dest::Text: case Dest::FontTable: case Dest::LevelText: case Dest::PnBefore:
    case Dest::PnAfter: case Dest::FieldInst:
        return true;
    default:
        return false;
    }
}

void TReader::textBytes(const char* s, qsizetype n)
{
    if (m_skipChars > 0) {
        const qsizetype k = std::min<qsizetype>(n, m_skipChars);
        m_skipChars -= int(k);
        s += k;
        n -= k;
        if (n == 0)
            return;
    }
    m_starPending = false;
    if (m_cur.dest == Dest::FontTable || m_cur.dest == Dest::ColorTable) {
        // ';' ends a table entry.
        while (n > 0) {
            // One piece of text can hold the ends of several entries. For fonts the name is
            // flushed before commitFont(), so that it is decoded with the charset of its own
            // entry; in the colour table a leading ';' makes entry 0 without a colour.
            const char* semi = static_cast<const char*>(memchr(s, ';', size_t(n)));
            const qsizetype len = semi ? semi - s : n;
            if (m_cur.dest == Dest::FontTable)
                m_pending.append(s, len);
            if (!semi)
                break;
            if (m_cur.dest == Dest::FontTable) {
                flushBytes();
                commitFont();
            } else {
                commitColor();
            }
            s = semi + 1;
            n -= len + 1;
        }
        return;
    }
    if (m_cur.dest == Dest::Text && m_pending.isEmpty()) {
        // One byte, one character: straight into the paragraph, no pending bytes to join.
        if (const char16_t* table = m_decoder.SingleByteTable(currentCodePage())) {
            decodeIntoParagraph(s, n, table);
            return;
        }
    }
    // Reached by multi-byte code pages, by body text that follows pending bytes, and by
    // destinations other than the body; text of a skipped destination is dropped here.
    if (collectsText())
        m_pending.append(s, n);
}

// Decodes literal bytes with a single-byte table. The bytes must lie in the reader's own input,
// because the vector loop reads past the end of the piece as far as m_end allows.
void TReader::decodeIntoParagraph(const char* s, qsizetype n, const char16_t* table)
{
    if (m_highSurrogate)
        resolveHighSurrogate();
    if (!startParagraphText())
        return;
#if defined(__SSE2__)
    constexpr qsizetype kSlack = 16;   // room for a whole vector store past the last character
#else
    constexpr qsizetype kSlack = 0;
#endif
    // A byte yields at most one character, so n is enough for the text itself; the slack takes the
    // part of a vector store that lies beyond it.
    char16_t* d = m_paraText.reserveMore(n + kSlack);
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    const auto* const end = p + n;
    [[maybe_unused]] const auto* const inputEnd = reinterpret_cast<const unsigned char*>(m_end);
    while (p < end) {
#if defined(__SSE2__)
        // Sixteen bytes at a time while they are printable ASCII, which every table keeps as is.
        // Text between control words is short: its last bytes go the same way, read from the
        // input beyond them and written into the slack, counted only as far as they belong.
        const __m128i zero = _mm_setzero_si128();
        while (inputEnd - p >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            // Signed: bytes from 0x80 up count as below 0x20.
            unsigned other = unsigned(_mm_movemask_epi8(_mm_cmplt_epi8(v, _mm_set1_epi8(0x20))));
            const qsizetype left = end - p;
            const qsizetype take = std::min<qsizetype>(left, 16);
            // Clears the bits of bytes that lie past this piece, so they cannot stop it early.
            // With 5 bytes left the mask is 31, which keeps bits 0 to 4.
            if (take < 16)
                other &= (1u << take) - 1;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_unpacklo_epi8(v, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 8), _mm_unpackhi_epi8(v, zero));
            // Counts the characters that really belong to the text. All 16 were stored, but d
            // moves on by this number, so the surplus is overwritten by what comes next or cut off
            // by setEnd().
            const qsizetype plain = other ? std::countr_zero(other) : take;
            d += plain;
            p += plain;
            if (plain < 16)
                break;
        }
        if (p == end)
            break;
#endif
        // Handles the one byte that stopped the vector loop, or a byte too close to the end of the
        // input for a 16-byte load; the loop then tries whole vectors again.
        d = putParagraphChar(table[*p++], d);
    }
    m_paraText.setEnd(d);
}

// Body text: finds the end of the literal text and decodes it into the paragraph in one pass.
// Returns the end.
const char* TReader::decodeRun(const char* s, const char16_t* table)
{
    m_starPending = false;
    if (m_highSurrogate)
        resolveHighSurrogate();
    // Hidden text still has to be passed over, so the end of the run is returned although nothing
    // is written.
    if (!startParagraphText())
        return plainEnd(s + 1, m_end);
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    const auto* const end = reinterpret_cast<const unsigned char*>(m_end);
    constexpr qsizetype kStep = 256;   // characters written between checks for room
    for (;;) {
        // The inner loop starts a step while d is below limit, and a step stores up to 16
        // characters, so the 16 extra places take the last store.
        char16_t* d = m_paraText.reserveMore(kStep + 16);
        char16_t* const limit = d + kStep;
        while (d < limit) {
#if defined(__SSE2__)
            if (end - p >= 16) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
                const unsigned stops = stopMask(v);
                const unsigned wide = unsigned(_mm_movemask_epi8(v));   // from 0x80 up: the table's
                const __m128i zero = _mm_setzero_si128();
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_unpacklo_epi8(v, zero));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 8), _mm_unpackhi_epi8(v, zero));
                if (!(stops | wide)) {
                    d += 16;
                    p += 16;
                    continue;
                }
                // The first byte that is not plain ASCII ends the block, and the characters before
                // it are already in place. If it is a stop, the run is over; otherwise it is a
                // byte from 0x80 up, which the table translates before the scan resumes behind it.
                const int k = std::countr_zero(stops | wide);
                d += k;
                p += k;
                if (stops >> k & 1u) {
                    m_paraText.setEnd(d);
                    return reinterpret_cast<const char*>(p);
                }
                d = putParagraphChar(table[*p++], d);
                continue;
            }
#endif
            if (p == end || !kPlain[*p]) {
                m_paraText.setEnd(d);
                return reinterpret_cast<const char*>(p);
            }
            d = putParagraphChar(table[*p++], d);
        }
        m_paraText.setEnd(d);
    }
}

// A \'xx escape counts as one fallback character whatever its value. Otherwise the byte joins
// m_pending undecoded, since it may be half of a double-byte character.
void TReader::hexByte(unsigned char b)
{
    if (m_skipChars > 0) {
        --m_skipChars;
        return;
    }
    m_starPending = false;
    if (collectsText())
        m_pending.append(char(b));
}

// Stands where a byte would have been: it still counts as a \uN fallback character.
void TReader::badHexEscape()
{
    if (m_skipChars > 0) {
        --m_skipChars;
        return;
    }
    m_starPending = false;
}

// Starts a new line within the cell unless one has just started.
void TReader::breakLineInCell()
{
    if (m_paraText.isEmpty())
        return;
    // A tab means that a new cell has just begun and a line separator that the line is already
    // new; in both cases another break would show as an empty line.
    const char16_t last = m_paraText.constData()[m_paraText.size() - 1].unicode();
    if (last != u'\t' && last != QChar::LineSeparator)
        emitChar(QChar::LineSeparator);
}

void TReader::openGroup()
{
    // The flush has to come before the push, so that waiting bytes are decoded with the font they
    // were written in. Fallback skipping also stops at a brace, because a fallback does not extend
    // over a group boundary.
    flushBytes();
    resolveHighSurrogate();
    m_skipChars = 0;
    // Past the limit no state is saved, so formatting set in such a group acts on the deepest
    // stacked one. Counting them keeps the braces paired, and the outer groups still close where
    // they should.
    if (int(m_stack.size()) >= kMaxDepth) {
        ++m_overflow;
        m_tooDeep = true;
        return;
    }
    m_stack.push_back(m_cur);
}

void TReader::closeGroup()
{
    flushBytes();
    resolveHighSurrogate();
    m_skipChars = 0;
    m_starPending = false;
    if (m_overflow > 0) {
        --m_overflow;
        return;
    }
    if (m_stack.empty()) {
        m_rootClosed = true;
        return;
    }
    const bool hasText = !m_paraText.isEmpty() || !m_runs.empty();
    // One state left on the stack means that the outermost group is closing. The paragraph has to
    // end before the state is popped, because endParagraph() takes alignment, margins and list
    // from m_cur.
    if (hasText && m_stack.size() == 1)
        endParagraph();   // a last paragraph without \par keeps the paragraph format it was given
    else if (hasText && m_cur.dest == Dest::Text && m_stack.back().dest == Dest::Shape) {
        // A text box's last paragraph ends with the box, in the box's format.
        if (m_cur.boxInCell)
            breakLineInCell();
        else
            endParagraph();
    }
    TGroupState child = std::move(m_cur);
    m_cur = std::move(m_stack.back());
    m_stack.pop_back();
    // Covers an entry such as {\f0 Arial} whose name has no semicolon. After a regular commit
    // m_fontOpen is false, so the entry is not stored twice.
    if (child.dest == Dest::FontTable && m_fontOpen && !m_fontBuild.name.isEmpty())
        commitFont();
    // Nested groups inherit the destination, so a difference shows that this brace closes the
    // group which opened it. By now m_cur is the parent, and finishDestination() writes its
    // results there.
    if (child.dest != m_cur.dest)
        finishDestination(child);
    if (m_stack.empty())
        m_rootClosed = true;
}

const TFont* TReader::font(int number) const
{
    // A negative number stands for text that named no font and gets the \deff one. The result is
    // null if the table has no such entry.
    const auto it = m_fonts.find(number < 0 ? m_defaultFont : number);
    return it == m_fonts.end() ? nullptr : &it->second;
}

int TReader::currentCodePage()
{
    if (m_cur.dest != Dest::FontTable) {
        // Text runs ask again and again for the same font.
        if (m_cpCacheValid && m_cpCacheFont == m_cur.chr.font)
            return m_cpCacheValue;
        m_cpCacheFont = m_cur.chr.font;
        m_cpCacheValue = codePageOf(font(m_cur.chr.font));
        m_cpCacheValid = true;
        return m_cpCacheValue;
    }
    // Inside the font table the code page is that of the entry being read, as a font name is
    // written in the charset of its own font.
    return codePageOf(m_fontOpen ? &m_fontBuild : nullptr);
}

// The most specific source wins: the Symbol chart, then an explicit \cpg, then the charset, and at
// last the document's code page, which also serves when the font is unknown or its charset maps to
// 0.
int TReader::codePageOf(const TFont* f) const
{
    if (f) {
        if (f->symbolChart)
            return rtf::kSymbolFontChart;
        if (f->cpg > 0)
            return f->cpg;
        if (f->charset >= 0) {
            const int cp = rtf::CodePageForCharset(f->charset);
            if (cp != 0)
                return cp;
        }
    }
    return m_docCodePage;
}

// Decodes with the font and destination in force at this moment. That is why control words and
// braces call it before they change either.
void TReader::flushBytes()
{
    if (m_pending.isEmpty())
        return;
    m_decoded.truncate(0);
    m_decoder.Append(currentCodePage(), m_pending.constData(), m_pending.size(), m_decoded);
    m_pending.truncate(0);
    emitText(m_decoded.constData(), m_decoded.size());
}

void TReader::resolveHighSurrogate()
{
    // The field is cleared before emitting: emitText() calls back here while it is set, which
    // would recurse without end.
    if (m_highSurrogate) {
        m_highSurrogate = 0;
        emitChar(0xFFFD);
    }
}

void TReader::emitUnit(char16_t u)
{
    if (QChar::isHighSurrogate(u)) {
        resolveHighSurrogate();
        m_highSurrogate = u;
        return;
    }
    if (QChar::isLowSurrogate(u)) {
        if (!m_highSurrogate) {
            emitChar(0xFFFD);
            return;
        }
        const QChar pair[2] = {QChar(m_highSurrogate), QChar(u)};
        m_highSurrogate = 0;
        emitText(pair, 2);
        return;
    }
    emitChar(u);
}

// Sends decoded text to the place that the current destination collects in; in other destinations
// it is dropped.
void TReader::emitText(const QChar* s, qsizetype n)
{
    if (n == 0)
        return;
    if (m_highSurrogate)
        resolveHighSurrogate();
    switch (m_cur.dest) {
    case Dest::Text:
        appendParagraphText(s, n);
        break;
    case Dest::FontTable:
        m_fontBuild.name.append(s, n);
        break;
    case Dest::LevelText:
        m_levelText.append(s, n);
        break;
    case Dest::PnBefore:
        m_pnBuild.before.append(s, n);
        break;
    case Dest::PnAfter:
        m_pnBuild.after.append(s, n);
        break;
    case Dest::FieldInst:
        m_fieldInst.append(s, n);
        break;
    default:
        break;
    }
}

// Has to be called before anything is added to the paragraph. It opens a run at the present end of
// the text if the format differs from the last run's, so neighbouring pieces in one format share a
// run. It returns false for hidden text, which must then not be written.
bool TReader::startParagraphText()
{
    if (m_cur.chr.hidden)
        return false;
    m_trailingCellTab = false;
    if (m_runs.empty() || !(m_runs.back().state == m_cur.chr))
        m_runs.push_back({m_paraText.size(), m_cur.chr});
    return true;
}

void TReader::appendParagraphText(const QChar* s, qsizetype n)
{
    if (!startParagraphText())
        return;
    qsizetype from = 0;
    // Copies the stretches between unwanted characters in one piece each. For 'a', 0x01, 'b' it
    // appends 'a' when it meets the control character and 'b' after the loop; from points to the
    // first character not yet copied.
    for (qsizetype k = 0; k < n; ++k) {
        const char16_t c = s[k].unicode();
        if ((c >= 0x20 && c < 0x2028) || !isDroppedChar(c))
            continue;
        m_paraText.append(s + from, k - from);
        if (c == 0x2029)
            m_paraText.append(char16_t(QChar::LineSeparator));
        from = k + 1;
    }
    m_paraText.append(s + from, n - from);
}

void TReader::controlSymbol(char c)
{
    if (m_skipChars > 0) {
        --m_skipChars;
        return;
    }
    if (c == '*') {
        m_starPending = true;
        return;
    }
    m_starPending = false;
    flushBytes();
    switch (c) {
    // Escaped braces and backslashes are ordinary text bytes, so they take the same way through
    // the code page as literal text does.
    case '\\': case '{': case '}':
        if (collectsText())
            m_pending.append(c);
        break;
    case '~': emitChar(0x00A0); break;
    case '-': emitChar(0x00AD); break;
    case '_': emitChar(0x2011); break;
    // A backslash before a line end means \par. Of a CR LF pair just the CR arrives here; the LF
    // is then ignored by the lexer loop, so there is one paragraph end and not two.
    case '\r': case '\n':
        apply(Cw::par, 0, false);
        break;
    default:
        break;
    }
}

void TReader::controlWord(std::string_view name, bool hasParam, int param)
{
    flushBytes();
    if (m_skipChars > 0) {
        --m_skipChars;
        m_starPending = false;
        return;
    }
    const bool star = std::exchange(m_starPending, false);
    if (m_cur.dest == Dest::Skip)
        return;
    const TEntry* found = controlWords().find(name);
    if (!found) {
        // An unknown word after \* marks a group that may be ignored, so its text is dropped.
        // Without the star only the word is ignored and the text after it still shows.
        if (star)
            m_cur.dest = Dest::Skip;
        return;
    }
    const TEntry& e = *found;
    if (m_cur.dest == Dest::Upr && e.id != Cw::ud) {
        // Only the Unicode alternative of an \upr group counts.
        if (e.kind == Kind::Destination)
            m_cur.dest = Dest::Skip;
        return;
    }
    switch (e.kind) {
    case Kind::Destination:
        startDestination(e);
        return;
    case Kind::Symbol:
        if (star)
            m_cur.dest = Dest::Skip;
        else
            emitChar(e.symbol);
        return;
    case Kind::Toggle:
        if (star) {
            m_cur.dest = Dest::Skip;
            return;
        }
        // A bare \b arrives as 1, \b0 as 0 and \b5 as 1, so apply() can use the value as a bool.
        apply(e.id, hasParam ? (param != 0) : 1, true);
        return;
    case Kind::Flag:
    case Kind::Value:
        if (star) {
            m_cur.dest = Dest::Skip;
            return;
        }
        apply(e.id, param, hasParam);
        return;
    }
}

// Sets the destination of the group just opened. Most table words are accepted only inside the
// group they belong to; elsewhere they are skipped, which keeps later code from editing a list,
// level or override that was not started.
void TReader::startDestination(const TEntry& e)
{
    Dest& d = m_cur.dest;
    const Dest parent = d;
    switch (e.id) {
    case Cw::fonttbl: d = Dest::FontTable; break;
    case Cw::colortbl:
        d = Dest::ColorTable;
        m_red = m_green = m_blue = 0;
        m_colorSet = false;
        break;
    case Cw::listtable: d = Dest::ListTable; break;
    case Cw::list:
        if (parent != Dest::ListTable) {
            d = Dest::Skip;
            break;
        }
        d = Dest::List;
        m_lists.emplace_back();
        m_listCache.valid = false;
        break;
    case Cw::listlevel:
        if (parent != Dest::List || m_lists.empty()) {
            d = Dest::Skip;
            break;
        }
        d = Dest::ListLevel;
        m_lists.back().levels.emplace_back();
        m_listCache.valid = false;
        break;
    case Cw::leveltext:
        if (parent != Dest::ListLevel) {
            d = Dest::Skip;
            break;
        }
        d = Dest::LevelText;
        m_levelText.clear();
        break;
    case Cw::listoverridetable: d = Dest::OverrideTable; break;
    case Cw::listoverride:
        if (parent != Dest::OverrideTable) {
            d = Dest::Skip;
            break;
        }
        d = Dest::Override;
        m_overrides.emplace_back();
        m_listCache.valid = false;
        break;
    case Cw::lfolevel:
        if (parent != Dest::Override || m_overrides.empty()) {
            d = Dest::Skip;
            break;
        }
        d = Dest::OverrideLevel;
        ++m_overrides.back().levelCount;
        m_listCache.valid = false;
        break;
    case Cw::pn:
        if (parent != Dest::Text) {
            d = Dest::Skip;
            break;
        }
        d = Dest::Pn;
        m_pnBuild = TPnState();
        // A \pn group counts as numbering until \pnlvlblt says that it is a bullet.
        m_pnBuild.kind = PnKind::Number;
        break;
    case Cw::pntxta:
    case Cw::pntxtb:
        if (parent != Dest::Pn) {
            d = Dest::Skip;
            break;
        }
        d = e.id == Cw::pntxta ? Dest::PnAfter : Dest::PnBefore;
        (d == Dest::PnAfter ? m_pnBuild.after : m_pnBuild.before).clear();
        break;
    case Cw::field:
        break;   // the field's result is ordinary text
    case Cw::fldinst:
        if (parent != Dest::Text) {
            d = Dest::Skip;
            break;
        }
        d = Dest::FieldInst;
        m_fieldInst.clear();
        break;
    case Cw::fldrslt:
        if (parent != Dest::Text)
            d = Dest::Skip;
        break;
    case Cw::upr:
        m_cur.beforeUpr = parent;
        d = Dest::Upr;
        break;
    case Cw::ud:
        d = parent == Dest::Upr ? m_cur.beforeUpr : Dest::Skip;
        break;
    case Cw::shape:
        d = (parent == Dest::Text || parent == Dest::Shape) ? Dest::Shape : Dest::Skip;
        break;
    case Cw::textbox:
        if (parent != Dest::Shape) {
            d = Dest::Skip;
            break;
        }
        // The box's text stands apart from the paragraph the shape is anchored in.
        d = Dest::Text;
        // Kept outside the paragraph state because a \pard inside the box resets inTable, yet the
        // lines of the box must go on staying within the row.
        m_cur.boxInCell = m_cur.para.inTable;
        if (m_cur.boxInCell)
            breakLineInCell();
        else if (!m_paraText.isEmpty() || !m_runs.empty())
            endParagraph();
        break;
    default:
        d = Dest::Skip;
        break;
    }
}

void TReader::finishDestination(const TGroupState& child)
{
    switch (child.dest) {
    case Dest::LevelText:
        parseLevelText();
        break;
    case Dest::Pn:
        // The numbering goes to the paragraph state of the group around \pn, so it holds for the
        // following paragraphs until \pard or the end of that group.
        m_cur.para.pn = m_pnBuild;
        break;
    case Dest::PnBefore:
    case Dest::PnAfter:
        break;   // kept in m_pnBuild until the \pn group closes
    case Dest::FieldInst:
        parseFieldInstruction();
        break;
    default:
        break;
    }
}

void TReader::commitFont()
{
    if (!m_fontOpen)
        return;
    m_fontBuild.name = m_fontBuild.name.trimmed();
    // The Symbol font is recognised by its name and not by its charset; codePageOf() then picks
    // its own chart before it looks at any other setting.
    m_fontBuild.symbolChart = m_fontBuild.name.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0;
    m_fonts[m_fontNumber] = m_fontBuild;
    // A cached code page may have been worked out before this font was known. If a number occurs
    // twice, the later entry replaces the earlier one.
    m_cpCacheValid = false;
    m_fontBuild = TFont();
    m_fontOpen = false;
}

void TReader::commitColor()
{
    m_colors.push_back(m_colorSet ? QColor(m_red, m_green, m_blue) : QColor());
    m_red = m_green = m_blue = 0;
    m_colorSet = false;
}

void TReader::parseLevelText()
{
    if (m_lists.empty() || m_lists.back().levels.empty())
        return;
    m_listCache.valid = false;
    m_lists.back().levels.back().text = m_levelText;
    m_levelText.clear();
}

void TReader::parseFieldInstruction()
{
    // HYPERLINK "target" or HYPERLINK \l "anchor"; other fields just show their result.
    const QString inst = m_fieldInst.trimmed();
    m_fieldInst.clear();
    if (!inst.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive))
        return;
    // The 9 is the length of HYPERLINK. For HYPERLINK \l "intro" the rest becomes "intro" in
    // quotes; the closing quote is at 6, so 5 characters are taken and the target is #intro.
    QString rest = inst.mid(9).trimmed();
    QString prefix;
    if (rest.startsWith(QLatin1String("\\l"))) {
        prefix = QStringLiteral("#");
        rest = rest.mid(2).trimmed();
    }
    QString target;
    if (rest.startsWith(u'"')) {
        const qsizetype close = rest.indexOf(u'"', 1);
        // Without a closing quote the length is -1, which makes mid() take everything up to the
        // end.
        target = rest.mid(1, close < 0 ? -1 : close - 1);
    } else {
        target = rest.section(u' ', 0, 0);
    }
    if (target.isEmpty())
        return;
    m_hrefs.push_back(prefix + target);
    // Set on the group around \fldinst, normally the \field group: the result group that opens
    // later inherits the link, and the link ends when the field closes.
    m_cur.chr.href = int(m_hrefs.size()) - 1;
}

// Carries out a word on the current group state, the tables or the text. Words that belong to one
// table check the destination first, so the same word elsewhere does no harm to the table.
void TReader::apply(Cw id, int value, bool hasParam)
{
    TCharState& c = m_cur.chr;
    TParaState& p = m_cur.para;
    const Dest dest = m_cur.dest;
    switch (dest) {
    case Dest::List: case Dest::ListLevel: case Dest::Override: case Dest::OverrideLevel:
        m_listCache.valid = false;   // the list tables are changing
        break;
    default:
        break;
    }
    switch (id) {
    // --- text
    case Cw::par:
    case Cw::sect:
        if (dest != Dest::Text)
            break;
        // A row becomes one paragraph, so a paragraph end inside a cell turns into a line break.
        if (p.inTable || m_cur.boxInCell) {
            // A paragraph inside a table cell stays within the row.
            emitChar(QChar::LineSeparator);
            break;
        }
        endParagraph();
        break;
    case Cw::page:
        if (dest != Dest::Text)
            break;
        endParagraph();
        // Must follow endParagraph(), which clears this flag when it is done; set earlier, it
        // would move the break to the paragraph that is ending.
        m_breakBeforeNext = true;
        break;
    case Cw::line: emitChar(QChar::LineSeparator); break;
    case Cw::tab: emitChar(u'\t'); break;
    case Cw::cell:
    case Cw::nestcell:
        if (dest != Dest::Text)
            break;
    {
        // Comparing sizes shows whether the tab was really written: in hidden text emitChar() adds
        // nothing, and then there is no tab for the end of the row to remove.
        const qsizetype before = m_paraText.size();
        emitChar(u'\t');
        m_trailingCellTab = m_paraText.size() > before;
        break;
    }
    case Cw::row:
        if (dest == Dest::Text)
            endRow();
        break;
    case Cw::nestrow:
        if (dest == Dest::Text) {
            dropTrailingCellTab();
            emitChar(QChar::LineSeparator);
        }
        break;
    case Cw::u:
        if (!hasParam)
            break;
        // RTF numbers are signed 16-bit values, so characters from 0x8000 up arrive negative:
        // -10179 + 65536 = 55357, which is 0xD83D. The fallback that follows is skipped from here
        // on.
        emitUnit(char16_t(value < 0 ? value + 65536 : value));
        m_skipChars = m_cur.uc;
        break;
    case Cw::uc:
        m_cur.uc = std::clamp(value, 0, 16);
        break;

    // --- document
    case Cw::ansi: m_docCodePage = 1252; m_cpCacheValid = false; break;
    case Cw::mac: m_docCodePage = 10000; m_cpCacheValid = false; break;
    case Cw::pc: m_docCodePage = 437; m_cpCacheValid = false; break;
    case Cw::pca: m_docCodePage = 850; m_cpCacheValid = false; break;
    case Cw::ansicpg:
        if (value > 0)
            m_docCodePage = value;
        m_cpCacheValid = false;
        break;
    case Cw::deff:
        m_defaultFont = value;
        m_cpCacheValid = false;
        break;

    // --- tables of the header
    case Cw::f:
        if (dest == Dest::FontTable) {
            // Entries may follow each other without groups or semicolons, so a new \f first stores
            // the font before it.
            if (m_fontOpen && !m_fontBuild.name.isEmpty())
                commitFont();
            m_fontOpen = true;
            m_fontBuild = TFont();
            m_fontNumber = value;
        } else {
            c.font = value;
        }
        break;
    case Cw::fcharset:
        if (dest == Dest::FontTable)
            m_fontBuild.charset = value;
        break;
    case Cw::cpg:
        if (dest == Dest::FontTable)
            m_fontBuild.cpg = value;
        break;
    case Cw::red: m_red = std::clamp(value, 0, 255); m_colorSet = true; break;
    case Cw::green: m_green = std::clamp(value, 0, 255); m_colorSet = true; break;
    case Cw::blue: m_blue = std::clamp(value, 0, 255); m_colorSet = true; break;
    case Cw::listid:
        if (dest == Dest::List && !m_lists.empty())
            m_lists.back().id = value;
        else if (dest == Dest::Override && !m_overrides.empty())
            m_overrides.back().listId = value;
        break;
    case Cw::levelnfc:
        if (dest == Dest::ListLevel && !m_lists.empty() && !m_lists.back().levels.empty())
            m_lists.back().levels.back().nfc = value;
        break;
    case Cw::levelstartat:
        if (dest == Dest::ListLevel && !m_lists.empty() && !m_lists.back().levels.empty())
            m_lists.back().levels.back().start = value;
        else if (dest == Dest::OverrideLevel && !m_overrides.empty())
            m_overrides.back().starts.emplace_back(m_overrides.back().levelCount - 1, value);
        break;

    // --- character format
    case Cw::plain: {
        // The link comes from the field around the text and is not formatting; a \plain inside the
        // result would otherwise cut it off.
        const int href = c.href;
        c = TCharState();
        c.href = href;
        break;
    }
    case Cw::b: c.bold = value; break;
    case Cw::i: c.italic = value; break;
    case Cw::ul: c.underline = value; break;
    case Cw::ulnone: c.underline = false; break;
    case Cw::strike: c.strike = value; break;
    case Cw::v: c.hidden = value; break;
    // The size is in half points: 24 is 12 points, and the upper limit of 3276 is 1638 points. A
    // missing, zero or negative size falls back to 24.
    case Cw::fs: c.halfPoints = (hasParam && value > 0) ? std::min(value, 3276) : 24; break;
    case Cw::cf: c.fg = value; break;
    case Cw::cb:
    case Cw::highlight:
    case Cw::chcbpat:
        c.bg = value;
        break;
    case Cw::super: c.vertical = 1; break;
    case Cw::sub: c.vertical = -1; break;
    case Cw::nosupersub: c.vertical = 0; break;

    // --- paragraph format
    case Cw::pard: {
        p = TParaState();
        break;
    }
    case Cw::ql: p.align = 0; break;
    case Cw::qc: p.align = 1; break;
    case Cw::qr: p.align = 2; break;
    case Cw::qj: p.align = 3; break;
    case Cw::li: p.li = value; break;
    case Cw::ri: p.ri = value; break;
    case Cw::fi: p.fi = value; break;
    case Cw::sb: p.sb = value; break;
    case Cw::sa: p.sa = value; break;
    case Cw::sl: p.sl = value; break;
    case Cw::slmult: p.slMult = value != 0; break;
    case Cw::intbl: p.inTable = true; break;
    case Cw::pagebb: p.pageBreakBefore = !hasParam || value != 0; break;
    case Cw::ls:
        if (dest == Dest::Override) {
            if (!m_overrides.empty())
                m_overrides.back().ls = value;
        } else {
            p.ls = value;
        }
        break;
    // The range 0 to 8 lets endParagraph() index levels without a check for negatives, and makes
    // the level fit into the four low bits of its list key.
    case Cw::ilvl: p.ilvl = std::clamp(value, 0, 8); break;

    // --- the older paragraph numbering
    case Cw::pnlvlblt:
        m_pnBuild.kind = PnKind::Bullet;
        m_pnBuild.level = 1;
        break;
    case Cw::pnlvlbody:
        m_pnBuild.kind = PnKind::Number;
        m_pnBuild.level = 1;
        break;
    case Cw::pnlvl: m_pnBuild.level = std::clamp(value, 1, 9); break;
    case Cw::pndec: m_pnBuild.style = QTextListFormat::ListDecimal; break;
    case Cw::pnucltr: m_pnBuild.style = QTextListFormat::ListUpperAlpha; break;
    case Cw::pnlcltr: m_pnBuild.style = QTextListFormat::ListLowerAlpha; break;
    case Cw::pnucrm: m_pnBuild.style = QTextListFormat::ListUpperRoman; break;
    case Cw::pnlcrm: m_pnBuild.style = QTextListFormat::ListLowerRoman; break;
    case Cw::pnstart: m_pnBuild.start = value; break;

    default:
        break;
    }
}

// \cell ends a cell rather than separating two, so a row of cells a and b is read as a, tab, b,
// tab. Removing the last tab leaves no empty column at the end.
void TReader::dropTrailingCellTab()
{
    if (!m_trailingCellTab || m_paraText.isEmpty())
        return;
    m_paraText.chop(1);
    // If the tab had a run to itself, that run now starts at the end of the text and is empty, so
    // it goes as well.
    if (!m_runs.empty() && m_runs.back().start >= m_paraText.size())
        m_runs.pop_back();
    m_trailingCellTab = false;
}

void TReader::endRow()
{
    dropTrailingCellTab();
    endParagraph();
}

// Returns the same object for equal states, whichever cache answers. queueText() depends on this,
// as it tells formats apart by their address.
const QTextCharFormat& TReader::charFormat(const TCharState& s)
{
    // Text mostly goes back and forth between a handful of formats.
    for (const auto& [state, format] : m_recentFormats)
        if (format && state == s)
            return *format;
    const QTextCharFormat& f = lookUpFormat(s);
    // Shifts the entries back by one and drops the eighth. A hit does not reorder them, so the
    // oldest entry leaves first even if it is in use; it is then found again in the map.
    std::move_backward(m_recentFormats.begin(), m_recentFormats.end() - 1, m_recentFormats.end());
    m_recentFormats.front() = {s, &f};
    return f;
}

// Fonts, colours and links are looked up when a state is first used and the result is kept, so the
// header tables have to be read before the text that refers to them.
const QTextCharFormat& TReader::lookUpFormat(const TCharState& s)
{
    auto it = m_formats.find(s);
    if (it != m_formats.end())
        return it->second;
    QTextCharFormat f;
    if (const TFont* fd = font(s.font); fd && !fd->name.isEmpty())
        f.setFontFamilies({fd->name});
    f.setFontPointSize(s.halfPoints / 2.0);
    f.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(s.italic);
    f.setFontUnderline(s.underline);
    f.setFontStrikeOut(s.strike);
    // Index 0 is the automatic colour. It is left unset, like an index outside the table or an
    // entry without a colour, so the document's default applies.
    if (s.fg > 0 && s.fg < int(m_colors.size()) && m_colors[size_t(s.fg)].isValid())
        f.setForeground(m_colors[size_t(s.fg)]);
    if (s.bg > 0 && s.bg < int(m_colors.size()) && m_colors[size_t(s.bg)].isValid())
        f.setBackground(m_colors[size_t(s.bg)]);
    if (s.vertical)
        f.setVerticalAlignment(s.vertical > 0 ? QTextCharFormat::AlignSuperScript
                                              : QTextCharFormat::AlignSubScript);
    if (s.href >= 0 && s.href < int(m_hrefs.size())) {
        f.setAnchor(true);
        f.setAnchorHref(m_hrefs[size_t(s.href)]);
    }
    const QTextCharFormat& kept = m_formats.emplace(s, f).first->second;
    // Comparing computes the format's hash and keeps it with the shared data: every copy that
    // insertText makes then brings it along instead of hashing all properties again.
    static const QTextCharFormat probe = [] {
        QTextCharFormat c;
        c.setProperty(QTextFormat::UserProperty, 0);
        return c;
    }();
    [[maybe_unused]] const bool same = kept == probe;
    return kept;
}

QTextBlockFormat TReader::blockFormat(const TParaState& p, int listIndentTwips) const
{
    QTextBlockFormat f;
    static constexpr Qt::Alignment kAlign[4] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight,
                                                Qt::AlignJustify};
    f.setAlignment(kAlign[p.align]);
    const auto px = [](int twips) { return twips / kTwipsPerPixel; };
    // In a list the level already indents the block, so only the part of \li beyond it becomes a
    // margin: 1440 twips at the first level leave 1440 - 720 = 720, which is 48 pixels. \fi is not
    // used there.
    if (listIndentTwips > 0) {
        // The list draws its own marker and indent.
        if (p.li > listIndentTwips)
            f.setLeftMargin(px(p.li - listIndentTwips));
    } else {
        if (p.li)
            f.setLeftMargin(px(p.li));
        if (p.fi)
            f.setTextIndent(px(p.fi));
    }
    if (p.ri)
        f.setRightMargin(px(p.ri));
    if (p.sb)
        f.setTopMargin(px(p.sb));
    if (p.sa)
        f.setBottomMargin(px(p.sa));
    // With \slmult the value counts in 240ths of a line, so \sl360 gives 360 * 100 / 240 = 150
    // percent. Without it a positive value is a minimum height and a negative one an exact height;
    // 0 leaves the spacing to the document.
    if (p.sl != 0) {
        if (p.slMult)
            f.setLineHeight(std::abs(p.sl) * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
        else if (p.sl > 0)
            f.setLineHeight(px(p.sl), QTextBlockFormat::MinimumHeight);
        else
            f.setLineHeight(px(-p.sl), QTextBlockFormat::FixedHeight);
    }
    if (p.pageBreakBefore || m_breakBeforeNext)
        f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    return f;
}

const QTextBlockFormat& TReader::recentBlockFormat(const TBlockKey& key, const TParaState& p,
                                                   int listIndentTwips)
{
    // Only the filled entries are compared, because an unused one holds a zeroed key that would
    // match a plain paragraph. The reference returned is good until the next call, which may shift
    // the array.
    for (int k = 0; k < m_recentBlockCount; ++k)
        if (m_recentBlockFormats[size_t(k)].first == key)
            return m_recentBlockFormats[size_t(k)].second;
    // Oldest out.
    std::move_backward(m_recentBlockFormats.begin(), m_recentBlockFormats.end() - 1, m_recentBlockFormats.end());
    m_recentBlockFormats.front() = {key, blockFormat(p, listIndentTwips)};
    m_recentBlockCount = std::min<int>(m_recentBlockCount + 1, int(m_recentBlockFormats.size()));
    return m_recentBlockFormats.front().second;
}

// Turns the collected text and runs into a block. The steps depend on their order: find the list,
// since its indent is part of the block format; make the block; queue the text; and attach the
// block to its list once the text is in.
void TReader::endParagraph()
{
    flushBytes();
    resolveHighSurrogate();

    // Which list, if any, this paragraph belongs to.
    const TParaState& p = m_cur.para;
    int listIndent = 0;
    bool viaTable = false;
    const TOverride* ov = nullptr;
    const TLevel* level = nullptr;
    static const TLevel kBulletLevel;
    if (p.ls > 0) {
        // Documents with hundreds of lists ask for the same one paragraph after paragraph.
        if (!m_listCache.valid || m_listCache.ls != p.ls || m_listCache.ilvl != p.ilvl) {
            // The search does not stop at the first match, so of several overrides with the same
            // number the last one counts; the same goes for list definitions with equal ids.
            for (const TOverride& o : m_overrides)
                if (o.ls == p.ls)
                    ov = &o;
            // Stands in when the override, the list or the level cannot be found: the paragraph
            // then still becomes a bullet item.
            level = &kBulletLevel;
            if (ov)
                for (const TListDef& d : m_lists)
                    if (d.id == ov->listId && size_t(p.ilvl) < d.levels.size())
                        level = &d.levels[size_t(p.ilvl)];
            m_listCache = {p.ls, p.ilvl, ov, level, true};
        }
        ov = m_listCache.ov;
        level = m_listCache.level;
        // With 255 the paragraph does not join a table list; it may still be an item through \pn.
        // Otherwise the indent grows by half an inch per level, so \ilvl1 gives 720 * 2 = 1440
        // twips.
        if (level->nfc != 255) {
            viaTable = true;
            listIndent = kListLevelTwips * (p.ilvl + 1);
        }
    }
    // Files may carry both kinds of numbering for one paragraph. The list table wins, so the
    // paragraph is not put into two lists.
    const bool viaPn = !viaTable && p.pn.kind != PnKind::None;
    if (viaPn)
        listIndent = kListLevelTwips * p.pn.level;

    // Most paragraphs are formatted like the one before: no new QTextBlockFormat for them.
    const TBlockKey key {p.align, p.li, p.ri, p.fi, p.sb, p.sa, p.sl, listIndent, p.slMult,
                         p.pageBreakBefore || m_breakBeforeNext};
    // m_lastBlockKey means nothing before the first block is made, so that case is ruled out
    // first.
    const bool sameKey = !m_firstBlock && key == m_lastBlockKey;
    QTextBlockFormat bf = sameKey ? m_lastBlockFormat : recentBlockFormat(key, p, listIndent);
    // Typing at the start of the paragraph takes this format.
    const QTextCharFormat& cf = charFormat(m_runs.empty() ? m_cur.chr : m_runs.front().state);
    const bool inList = viaTable || viaPn;
    // An empty document already has one block. It is formatted and used for the first paragraph,
    // as inserting another would leave an empty line at the top.
    if (m_firstBlock) {
        m_cursor.setBlockFormat(bf);
        m_cursor.setBlockCharFormat(cf);
        m_firstBlock = false;
    } else if (!inList && !m_lastInList && (sameKey || bf == m_lastBlockFormat)) {
        // A separator in the text gives the new block the last block's format and the text's
        // format as its own character format: both what this paragraph needs.
        static constexpr QChar kSeparator = QChar::ParagraphSeparator;
        // The separator is static, so the pointer that queueText() may keep stays valid. List
        // paragraphs do not come this way: a block made by a separator copies the block before it,
        // and list membership has to be set separately.
        queueText(&kSeparator, 1, cf);
    } else {
        // Text still in the queue belongs to earlier paragraphs, so it must be inserted before the
        // cursor moves into the new block.
        flushQueue();
        m_cursor.insertBlock(bf, cf);
    }
    m_lastBlockFormat = std::move(bf);
    m_lastBlockKey = key;
    m_lastInList = inList;
    m_breakBeforeNext = false;
    for (size_t k = 0; k < m_runs.size(); ++k) {
        const qsizetype start = m_runs[k].start;
        const qsizetype end = k + 1 < m_runs.size() ? m_runs[k + 1].start : m_paraText.size();
        if (end > start)
            queueText(m_paraText.constData() + start, end - start, charFormat(m_runs[k].state));
    }
    releaseHeld();   // the paragraph's buffer is about to be reused
    m_paraText.clear();
    m_runs.clear();
    m_trailingCellTab = false;
    if (inList)
        flushQueue();   // the list takes the block the cursor is in

    if (viaTable) {
        // One QTextList for each pair of \ls number and level. The entry outlives body paragraphs
        // in between, so numbering goes on after them; an item of a higher level forgets the
        // deeper lists, and the next deeper item starts a new one.
        const long long key = (static_cast<long long>(p.ls) << 4) | p.ilvl;
        // A deeper level starts counting again after each item above it.
        for (int l = p.ilvl + 1; l < 9; ++l)
            m_lsLists.erase((static_cast<long long>(p.ls) << 4) | l);
        QTextList*& list = m_lsLists[key];
        if (list) {
            list->add(m_cursor.block());
        } else {
            QTextListFormat lf;
            if (level->nfc == 23) {
                lf.setStyle(bulletStyle(level->text));
            } else {
                lf.setStyle(numberStyle(level->nfc));
                // \leveltext: a length, then text with the level numbers as characters 0 to 8.
                const QString& t = level->text;
                // Starts at 1 to pass over the length. For the characters 3, '(', 0, ')' both
                // first and last are 2, so the prefix is "(" and the suffix ")". With several
                // level numbers, the text between them is left out.
                qsizetype first = -1, last = -1;
                for (qsizetype k = 1; k < t.size(); ++k)
                    if (t.at(k).unicode() < 9) {
                        if (first < 0)
                            first = k;
                        last = k;
                    }
                if (first > 0) {
                    QString suffix = t.mid(last + 1);
                    // The semicolon that closes the \leveltext entry is not part of the marker.
                    if (suffix.endsWith(u';'))
                        suffix.chop(1);
                    const QString prefix = t.mid(1, first - 1);
                    if (!prefix.isEmpty())
                        lf.setNumberPrefix(prefix);
                    if (suffix != QLatin1String("."))
                        lf.setNumberSuffix(suffix);
                }
                // A start given in the override beats the one in the list definition, and if the
                // override names the level twice, the later one holds.
                int start = level->start;
                if (ov)
                    for (const auto& [lvl, s] : ov->starts)
                        if (lvl == p.ilvl)
                            start = s;
                if (start != 1)
                    lf.setProperty(RtfListStartProperty, start);
            }
            lf.setIndent(p.ilvl + 1);
            list = m_cursor.createList(lf);
        }
        m_pnList = nullptr;
    } else if (viaPn) {
        const TPnState& pn = p.pn;
        // Items continue the list as long as kind, level and number style agree; for bullets the
        // style plays no part. The texts around the number and the start value are not compared,
        // so they are taken from the first item.
        const bool same = m_pnList && m_pnListState.kind == pn.kind && m_pnListState.level == pn.level &&
                          (pn.kind == PnKind::Bullet || m_pnListState.style == pn.style);
        if (same) {
            m_pnList->add(m_cursor.block());
        } else {
            QTextListFormat lf;
            if (pn.kind == PnKind::Bullet) {
                lf.setStyle(bulletStyle(pn.before));
            } else {
                lf.setStyle(pn.style);
                if (!pn.before.isEmpty())
                    lf.setNumberPrefix(pn.before);
                if (pn.after != QLatin1String("."))
                    lf.setNumberSuffix(pn.after);
                if (pn.start != 1)
                    lf.setProperty(RtfListStartProperty, pn.start);
            }
            lf.setIndent(pn.level);
            m_pnList = m_cursor.createList(lf);
            m_pnListState = pn;
        }
    } else {
        m_pnList = nullptr;
    }
}

// Collects text so that neighbouring pieces in one format reach the document in a single
// insertion. The caller must keep s unchanged until releaseHeld() or flushQueue() has run, as the
// first piece is remembered by its address.
void TReader::queueText(const QChar* s, qsizetype n, const QTextCharFormat& format)
{
    // Formats come from m_formats, whose elements never move: the address names the format.
    if (m_queueFormat != &format) {
        // Has to happen before m_queueFormat changes, since the flush inserts the waiting text
        // with the old format.
        flushQueue();
        m_queueFormat = &format;
    }
    if (m_queue.isEmpty() && !m_held) {
        // Most runs are followed by another format: they go in from where they are, uncopied.
        m_held = s;
        m_heldSize = n;
        return;
    }
    // A second piece has come, so the held one is copied into the queue first and the order of the
    // text is kept.
    releaseHeld();
    m_queue.append(s, n);
    // A bounded queue stays in the cache; the document joins the pieces again.
    if (m_queue.size() >= 32 * 1024)
        flushQueue();
}

void TReader::releaseHeld()
{
    if (m_held) {
        m_queue.append(m_held, m_heldSize);
        m_held = nullptr;
    }
}

void TReader::flushQueue()
{
    // Held text and a filled queue do not occur together, so returning early here loses nothing.
    // fromRawData() wraps the characters without copying them, which works because they stay in
    // place during the insertion.
    if (m_held) {
        m_cursor.insertText(QString::fromRawData(m_held, m_heldSize), *m_queueFormat);
        m_held = nullptr;
        return;
    }
    if (m_queue.isEmpty())
        return;
    m_cursor.insertText(m_queue, *m_queueFormat);
    m_queue.truncate(0);
}

} // namespace

int RtfListStart(const QTextListFormat& format)
{
    return format.hasProperty(RtfListStartProperty) ? format.intProperty(RtfListStartProperty) : 1;
}

TRtfReadResult ReadRtf(const QByteArray& rtf, QTextDocument& doc)
{
    const bool undo = doc.isUndoRedoEnabled();
    // Switched off before clear(), so that neither the clearing nor the import is recorded for
    // undo; the caller's setting is put back at the end, on failure as well.
    doc.setUndoRedoEnabled(false);
    doc.clear();
    TRtfReadResult result;
    {
        // The inner scope ends the reader, and with it its cursor on the document, before undo is
        // switched on again.
        TReader reader(rtf, doc);
        result = reader.run();
    }
    doc.setUndoRedoEnabled(undo);
    return result;
}

} // namespace penwell
