/*
 * Marks misspelled words in the editor pages as the user types, scrolls, resizes or switches
 * pages, and offers corrections in the context menu. Signals and filtered events start one of two
 * timers; both end in recheckShown, which passes the page then shown to CheckVisible. That checks
 * the lines near the view with one shared speller, loaded on first need by Available, and marks
 * them in the way of the page's widget: an indicator in Scintilla, extra selections in a
 * QTextEdit. Scintilla positions count UTF-8 bytes, QTextEdit positions UTF-16 units, so most
 * steps have two branches.
 */
#include "SpellingController.h"

#include "OutputLog.h"
#include "Speller.h"

#include <Qsci/qsciscintilla.h>

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QEvent>
#include <QLocale>
#include <QMenu>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>

#include <algorithm>

namespace penwell {

namespace {

using Sci = QsciScintillaBase;

// A line longer than this is checked only around the part in view, with some slack.
constexpr long kLongLine = 8192;
// In Scintilla pages this counts characters, stepped with relative(), so that a cut never falls
// inside a multi-byte character. In rich text it counts UTF-16 units.
constexpr long kSlackChars = 1024;
// Around a right click, so that a click in a long line does not read all of it.
constexpr long kClickChars = 256;

long sci(QsciScintilla* e, unsigned int message, unsigned long w = 0, long l = 0)
{
    return e->SendScintilla(message, w, l);
}

// A position `chars` characters away, kept within [low, high].
long relative(QsciScintilla* e, long pos, long chars, long low, long high)
{
    // Going back past the start of the document also answers 0, which the clamp below turns into
    // low. Only a forward step needs the separate case, as 0 would otherwise become low instead of
    // high.
    const long moved = sci(e, Sci::SCI_POSITIONRELATIVE, pos, chars);
    // Past either end of the document Scintilla answers 0.
    if (moved == 0 && chars > 0)
        return high;
    return std::clamp(moved, low, high);
}

QByteArray textRange(QsciScintilla* e, long from, long to)
{
    // Scintilla writes a terminating NUL after the text, so the buffer has one byte more than the
    // range, cut off again before returning.
    QByteArray bytes(to - from + 1, '\0');
    e->SendScintilla(Sci::SCI_GETTEXTRANGE, from, to, bytes.data());
    bytes.chop(1);
    return bytes;
}

QTextCharFormat markFormat()
{
    QTextCharFormat format;
    format.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    format.setUnderlineColor(Qt::red);
    return format;
}

} // namespace

TSpellingController::TSpellingController(TEditorPages& pages, TOutputLog& log, const QString& personalList,
                                         const TSpellingSource& source, QObject* parent)
    : QObject(parent), m_pages(pages), m_log(log), m_personalList(personalList), m_source(source)
{
    // Both timers fire once per start but are started differently. Each text change restarts
    // m_typing, so its check waits for a pause in typing; m_view runs to its end once started. The
    // pages and the log are held by reference and must outlive this object.
    m_typing.setSingleShot(true);
    m_typing.setInterval(kTypingDelayMs);
    m_view.setSingleShot(true);
    m_view.setInterval(kViewDelayMs);
    connect(&m_typing, &QTimer::timeout, this, &TSpellingController::recheckShown);
    connect(&m_view, &QTimer::timeout, this, &TSpellingController::recheckShown);
    for (const TEditorPages::Page page : TEditorPages::kPages)
        if (IsCheckedPage(page))
            watch(page);
    connect(&m_pages, &TEditorPages::ShownChanged, this, [this](TEditorPages::Page page) { scheduleView(page); });
}

TSpellingController::~TSpellingController() = default;

bool TSpellingController::IsCheckedPage(TEditorPages::Page page)
{
    return page == TEditorPages::pgPlainText || page == TEditorPages::pgRTFEditor ||
           page == TEditorPages::pgWrenText || page == TEditorPages::pgBoiler;
}

QsciScintilla* TSpellingController::scintilla(TEditorPages::Page page) const
{
    // Null for a page whose widget is not a Scintilla editor. The callers use this to choose their
    // branch and then try QTextEdit.
    return qobject_cast<QsciScintilla*>(m_pages.Editor(page).Widget());
}

void TSpellingController::watch(TEditorPages::Page page)
{
    QWidget* widget = m_pages.Editor(page).Widget();
    if (QsciScintilla* editor = scintilla(page)) {
        sci(editor, Sci::SCI_INDICSETSTYLE, kSpellingIndicator, Sci::INDIC_SQUIGGLE);
        sci(editor, Sci::SCI_INDICSETFORE, kSpellingIndicator, 0x0000FF);   // red, as 0xBBGGRR
        connect(editor, &QsciScintilla::textChanged, this, [this, page] { scheduleTyping(page); });
        connect(editor, &Sci::SCN_UPDATEUI, this, [this, page](int updated) {
            // Scintilla also sends this signal for caret, selection and content changes. Only
            // scrolling counts here, as edits already arrive through textChanged.
            if (updated & (Sci::SC_UPDATE_V_SCROLL | Sci::SC_UPDATE_H_SCROLL))
                scheduleView(page);
        });
    } else if (auto* rich = qobject_cast<QTextEdit*>(widget)) {
        connect(rich, &QTextEdit::textChanged, this, [this, page] { scheduleTyping(page); });
        connect(rich->verticalScrollBar(), &QScrollBar::valueChanged, this, [this, page] { scheduleView(page); });
    }
    // A new size shows other lines, or the same lines wrapped otherwise.
    widget->installEventFilter(this);
    // eventFilter reads the page back from this property, so each object it is installed on needs
    // it: without the property toInt would give 0, the number of some page or other.
    widget->setProperty("spellingPage", int(page));
    if (QsciScintilla* editor = scintilla(page)) {
        // A document loaded whole is swapped in without a change report: the next paint tells.
        editor->viewport()->installEventFilter(this);
        editor->viewport()->setProperty("spellingPage", int(page));
    }
}

bool TSpellingController::eventFilter(QObject* watched, QEvent* event)
{
    const auto page = TEditorPages::Page(watched->property("spellingPage").toInt());
    if (event->type() == QEvent::Resize) {
        scheduleView(page);
    } else if (event->type() == QEvent::Paint) {
        if (QsciScintilla* editor = scintilla(page)) {
            const QVariant document = QVariant::fromValue(qulonglong(sci(editor, Sci::SCI_GETDOCPOINTER)));
            // The property holds the document seen at the last paint. It is unset before the first
            // paint, so that one schedules a check too. Storing the new pointer at once keeps
            // later paints of the same document, including those caused by drawing the marks, from
            // scheduling more checks.
            if (editor->property("spellingDocument") != document) {
                editor->setProperty("spellingDocument", document);
                scheduleView(page);
            }
        }
    }
    // The event is only observed: the base class returns false, so the widget still handles it.
    return QObject::eventFilter(watched, event);
}

void TSpellingController::scheduleTyping(TEditorPages::Page page)
{
    // Starting a running timer restarts it, which pushes the check back with each keystroke.
    // Changes to a page that is not shown are ignored, as showing it schedules a check of its own.
    if (FSpellingEnabled && page == m_pages.Shown())
        m_typing.start();
}

void TSpellingController::scheduleView(TEditorPages::Page page)
{
    // Not restarted while it runs, so that steady scrolling still gets marks on the way.
    if (FSpellingEnabled && IsCheckedPage(page) && page == m_pages.Shown() && !m_view.isActive())
        m_view.start();
}

void TSpellingController::recheckShown()
{
    // The page is asked for now and not remembered from when the timer started, since another one
    // may have been shown in between.
    const TEditorPages::Page page = m_pages.Shown();
    if (IsCheckedPage(page))
        CheckVisible(page);
}

bool TSpellingController::Available()
{
    // Loading is tried once only. The flag is set before the attempt, so after a failure the
    // reason is logged a single time and later calls just return false.
    if (!m_loadTried) {
        m_loadTried = true;
        const QString locale = m_source.Locale.isEmpty() ? QLocale::system().name() : m_source.Locale;
        const QString base = ChooseDictionary(m_source.DictionaryFolder, locale);
        QString error;
        if (base.isEmpty())
            error = QStringLiteral("no Hunspell dictionary in ") + m_source.DictionaryFolder;
        else
            m_speller = TSpeller::Load(base, &error);
        if (!m_speller) {
            m_log.AddOutputLine(QStringLiteral("Spelling as you type is off: ") + error);
            return false;
        }
        m_personalWords = ReadWordList(m_personalList);
        // The dictionary files know nothing of the personal words, so they are added to the
        // speller anew after each load.
        for (const QString& word : std::as_const(m_personalWords))
            m_speller->Add(word);
    }
    return m_speller != nullptr;
}

void TSpellingController::SetEnabled(bool on)
{
    FSpellingEnabled = on;
    if (on) {
        // Only the shown page needs a check now; the others get theirs when they are shown.
        scheduleView(m_pages.Shown());
        return;
    }
    // Pending checks are dropped before the marks are cleared. The speller stays loaded, so
    // switching on again does not read the dictionary a second time.
    m_typing.stop();
    m_view.stop();
    for (const TEditorPages::Page page : TEditorPages::kPages)
        if (IsCheckedPage(page))
            clearMarks(page);
}

void TSpellingController::clearMarks(TEditorPages::Page page)
{
    if (QsciScintilla* editor = scintilla(page)) {
        // The clear and fill messages act on Scintilla's current indicator, so it has to be
        // selected first, here and in checkScintilla.
        sci(editor, Sci::SCI_SETINDICATORCURRENT, kSpellingIndicator);
        sci(editor, Sci::SCI_INDICATORCLEARRANGE, 0, sci(editor, Sci::SCI_GETLENGTH));
    } else if (auto* rich = qobject_cast<QTextEdit*>(m_pages.Editor(page).Widget())) {
        // Extra selections are set as one whole list, so on these pages the list belongs to the
        // spelling marks.
        rich->setExtraSelections({});
    }
}

void TSpellingController::CheckVisible(TEditorPages::Page page)
{
    if (!FSpellingEnabled || !IsCheckedPage(page))
        return;
    // An empty page needs no dictionary: none is read at start-up for nothing.
    QsciScintilla* editor = scintilla(page);
    auto* rich = qobject_cast<QTextEdit*>(m_pages.Editor(page).Widget());
    if ((editor && sci(editor, Sci::SCI_GETLENGTH) == 0) || (rich && rich->document()->isEmpty()))
        return;
    if (!Available())
        return;
    if (editor)
        checkScintilla(editor);
    else if (rich)
        checkRich(rich);
}

void TSpellingController::checkScintilla(QsciScintilla* editor)
{
    const long lineCount = sci(editor, Sci::SCI_GETLINECOUNT);
    const long firstShown = sci(editor, Sci::SCI_GETFIRSTVISIBLELINE);
    // Visible lines count wrapped rows and skip folded lines, so both ends of the view are turned
    // into document lines before the margin is added.
    const long first = sci(editor, Sci::SCI_DOCLINEFROMVISIBLE, firstShown);
    const long last = sci(editor, Sci::SCI_DOCLINEFROMVISIBLE, firstShown + sci(editor, Sci::SCI_LINESONSCREEN));
    const TLineWindow lines = LinesToCheck(int(first), int(last), int(lineCount), kMarginLines);
    const int width = editor->viewport()->width(), height = editor->viewport()->height();
    sci(editor, Sci::SCI_SETINDICATORCURRENT, kSpellingIndicator);
    for (int line = lines.First; line <= lines.Last; ++line) {
        const long start = sci(editor, Sci::SCI_POSITIONFROMLINE, line);
        const long end = sci(editor, Sci::SCI_GETLINEENDPOSITION, line);
        long from = start, to = end;
        if (end - start > kLongLine) {
            // Only what is in view of this line: from its top left to its bottom right corner.
            const long top = sci(editor, Sci::SCI_POINTYFROMPOSITION, 0, start);
            const long bottom = sci(editor, Sci::SCI_POINTYFROMPOSITION, 0, end) +
                                sci(editor, Sci::SCI_TEXTHEIGHT, line);
            // Coordinates are held inside the viewport and the resulting positions inside this
            // line. For a long margin line that ends above the view, both corners resolve to later
            // text and clamp to its end, so only its last 1024 characters are checked.
            const long shownFrom = sci(editor, Sci::SCI_POSITIONFROMPOINT, 0, std::clamp(top, 0L, long(height - 1)));
            const long shownTo = sci(editor, Sci::SCI_POSITIONFROMPOINT, width,
                                     std::clamp(bottom - 1, 0L, long(height - 1)));
            from = relative(editor, std::clamp(shownFrom, start, end), -kSlackChars, start, end);
            to = relative(editor, std::clamp(shownTo, start, end), kSlackChars, start, end);
            // If the corners give an empty or reversed range, 2048 characters from its start are
            // checked instead, or fewer where the line ends sooner.
            if (to <= from)
                to = relative(editor, from, 2 * kSlackChars, start, end);
        }
        // Old marks go before new ones are set, so a corrected word loses its underline. Only the
        // checked range is cleared: marks elsewhere stay until their lines are checked again.
        sci(editor, Sci::SCI_INDICATORCLEARRANGE, from, to - from);
        if (to <= from)
            continue;
        const QString text = QString::fromUtf8(textRange(editor, from, to));
        QList<TWordSpan> wrong;
        // The two flags tell SplitWords that the range was cut inside the line, so that half a
        // word at a cut is not reported as an error.
        for (const TWordSpan& span : SplitWords(text, from > start, to < end))
            if (!m_speller->Check(text.sliced(span.Start, span.Length)))
                wrong << span;
        // Words are split in UTF-16 units but marked in bytes. In "naïve wrod" the wrong word is
        // {6,4}, in bytes {7,4} because ï takes two; with from = 100 the underline covers 107 to
        // 111.
        SpansToUtf8(text, wrong);
        for (const TWordSpan& span : std::as_const(wrong))
            sci(editor, Sci::SCI_INDICATORFILLRANGE, from + span.Start, span.Length);
    }
}

void TSpellingController::checkRich(QTextEdit* editor)
{
    // Points in the document's margin hit no line: the corners are taken inside it, and the
    // last line in view from its start (a long line keeps some slack beyond).
    const QWidget* view = editor->viewport();
    const int inside = int(editor->document()->documentMargin()) + 1;
    const int topPos = editor->cursorForPosition(QPoint(inside, inside)).position();
    const int bottomPos = editor->cursorForPosition(QPoint(inside, std::max(inside, view->height() - inside))).position();
    // The margin is counted in text blocks, that is paragraphs, and not in wrapped rows. Each walk
    // stops early at the end of the document.
    QTextBlock block = editor->document()->findBlock(topPos);
    for (int i = 0; i < kMarginLines && block.previous().isValid(); ++i)
        block = block.previous();
    QTextBlock lastBlock = editor->document()->findBlock(bottomPos);
    for (int i = 0; i < kMarginLines && lastBlock.next().isValid(); ++i)
        lastBlock = lastBlock.next();

    const QTextCharFormat format = markFormat();
    QList<QTextEdit::ExtraSelection> marks;
    for (; block.isValid(); block = block.next()) {
        const QString text = block.text();
        const int at = block.position();
        int from = 0, to = int(text.size());
        if (to > kLongLine) {
            // topPos and bottomPos are document positions, so the block's own start is taken off.
            // A block of 20000 units at 1000, with 9000 to 11000 in view, is checked from 6976 to
            // 11024. Using from as the lower bound of to keeps the length from going negative.
            from = std::clamp(topPos - at - int(kSlackChars), 0, to);
            to = std::clamp(bottomPos - at + int(kSlackChars), from, to);
        }
        const QStringView piece = QStringView(text).sliced(from, to - from);
        for (const TWordSpan& span : SplitWords(piece, from > 0, to < text.size())) {
            if (m_speller->Check(piece.sliced(span.Start, span.Length).toString()))
                continue;
            QTextCursor cursor(editor->document());
            // SplitWords counts from the start of the piece, so both the block's position and the
            // cut are added back to get a document position.
            cursor.setPosition(at + from + int(span.Start));
            cursor.setPosition(at + from + int(span.Start + span.Length), QTextCursor::KeepAnchor);
            marks.append({cursor, format});
        }
        if (block == lastBlock)
            break;
    }
    // This replaces the previous list, so words outside the checked blocks lose their marks,
    // unlike in Scintilla pages, where they keep them.
    editor->setExtraSelections(marks);
}

QStringList TSpellingController::MarkedWords(TEditorPages::Page page) const
{
    QStringList words;
    if (QsciScintilla* editor = scintilla(page)) {
        const long length = sci(editor, Sci::SCI_GETLENGTH);
        long pos = 0;
        while (pos < length) {
            // Gives the end of the run at pos, whether marked or not, so the loop goes from run to
            // run and keeps only the marked ones. An end that does not advance stops it, as the
            // loop would otherwise never finish.
            const long end = sci(editor, Sci::SCI_INDICATOREND, kSpellingIndicator, pos);
            if (end <= pos)
                break;
            if (sci(editor, Sci::SCI_INDICATORVALUEAT, kSpellingIndicator, pos))
                words << QString::fromUtf8(textRange(editor, pos, end));
            pos = end;
        }
    } else if (auto* rich = qobject_cast<QTextEdit*>(m_pages.Editor(page).Widget())) {
        for (const QTextEdit::ExtraSelection& mark : rich->extraSelections())
            words << mark.cursor.selectedText();
    }
    return words;
}

TSpellingController::TWordAt TSpellingController::wordAt(TEditorPages::Page page, const QPoint& at) const
{
    TWordAt found;
    if (QsciScintilla* editor = scintilla(page)) {
        // Answers -1 when the point is not close to any text, so a click in empty space finds no
        // word.
        const long pos = sci(editor, Sci::SCI_POSITIONFROMPOINTCLOSE, at.x(), at.y());
        if (pos < 0)
            return found;
        const long line = sci(editor, Sci::SCI_LINEFROMPOSITION, pos);
        const long start = sci(editor, Sci::SCI_POSITIONFROMLINE, line);
        const long end = sci(editor, Sci::SCI_GETLINEENDPOSITION, line);
        const long from = relative(editor, pos, -kClickChars, start, end);
        const long to = relative(editor, pos, kClickChars, start, end);
        const QString text = QString::fromUtf8(textRange(editor, from, to));
        const QList<TWordSpan> words = SplitWords(text, from > start, to < end);
        // Both forms are needed: the byte spans to compare with pos and to give the result its
        // place, the original ones to cut the word out of the text. The two lists keep the same
        // order, so one index serves both.
        QList<TWordSpan> bytes = words;
        SpansToUtf8(text, bytes);
        for (qsizetype i = 0; i < words.size(); ++i) {
            // The end is included, so a click just behind the last letter still finds the word.
            // Neighbouring words have at least one character between them, so no position fits
            // two.
            if (from + bytes[i].Start <= pos && pos <= from + bytes[i].Start + bytes[i].Length) {
                found = {from + bytes[i].Start, bytes[i].Length, text.sliced(words[i].Start, words[i].Length)};
                break;
            }
        }
    } else if (auto* rich = qobject_cast<QTextEdit*>(m_pages.Editor(page).Widget())) {
        const QTextCursor cursor = rich->cursorForPosition(at);
        const QTextBlock block = cursor.block();
        const QString text = block.text();
        const int pos = cursor.position() - block.position();
        const int from = std::max(0, pos - int(kClickChars));
        const int to = std::min(int(text.size()), pos + int(kClickChars));
        for (const TWordSpan& span : SplitWords(QStringView(text).sliced(from, to - from), from > 0, to < text.size())) {
            if (from + span.Start <= pos && pos <= from + span.Start + span.Length) {
                // Start and Length are in document positions here and in bytes for Scintilla.
                // replaceWord relies on the same units for the same page.
                found = {block.position() + from + span.Start, span.Length, text.mid(from + span.Start, span.Length)};
                break;
            }
        }
    }
    return found;
}

QMenu* TSpellingController::ContextMenu(TEditorPages::Page page, const QPoint& at, QMenu* usual)
{
    // The order matters: Available comes last, so a right click does not load the dictionary while
    // spelling is off or on an unchecked page.
    if (!FSpellingEnabled || !IsCheckedPage(page) || !Available())
        return usual;
    const TWordAt word = wordAt(page, at);
    if (word.Start < 0 || m_speller->Check(word.Word))
        return usual;

    auto* menu = new QMenu(m_pages.Editor(page).Widget());
    menu->setObjectName(QStringLiteral("popSpelling"));
    const QStringList suggestions = m_speller->Suggest(word.Word, kMaxSuggestions);
    for (const QString& suggestion : suggestions) {
        QAction* action = menu->addAction(suggestion);
        action->setObjectName(QStringLiteral("mnuSpellingSuggestion"));
        // Word and suggestion are captured by value, because the action fires after this function
        // has returned.
        connect(action, &QAction::triggered, this, [this, page, word, suggestion] { replaceWord(page, word, suggestion); });
    }
    if (suggestions.isEmpty())
        menu->addAction(QStringLiteral("(No Suggestions)"))->setEnabled(false);
    menu->addSeparator();
    QAction* add = menu->addAction(QStringLiteral("Add to Dictionary"));
    add->setObjectName(QStringLiteral("mnuSpellingAdd"));
    connect(add, &QAction::triggered, this, [this, text = word.Word] { AddToDictionary(text); });
    QAction* ignore = menu->addAction(QStringLiteral("Ignore"));
    ignore->setObjectName(QStringLiteral("mnuSpellingIgnore"));
    connect(ignore, &QAction::triggered, this, [this, text = word.Word] { Ignore(text); });
    menu->addSeparator();
    // The usual actions are shared with the new menu and stay owned as before, so they must live
    // on while it is open.
    menu->addActions(usual->actions());
    // The menu hides before the chosen action is triggered. Deferred deletion leaves it alive for
    // that signal; deleting it at once would take the action with it.
    connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    return menu;
}

void TSpellingController::replaceWord(TEditorPages::Page page, const TWordAt& word, const QString& with)
{
    if (QsciScintilla* editor = scintilla(page)) {
        // The text may have changed while the menu was open. Unless the stored range still holds
        // the same word, nothing is replaced.
        if (QString::fromUtf8(textRange(editor, long(word.Start), long(word.Start + word.Length))) != word.Word)
            return;
        const QByteArray bytes = with.toUtf8();
        // The grouping makes the replacement a single step for undo. Afterwards the caret goes
        // behind the new text: for a word at 107 replaced by four bytes, to 111.
        sci(editor, Sci::SCI_BEGINUNDOACTION);
        sci(editor, Sci::SCI_SETTARGETRANGE, word.Start, word.Start + word.Length);
        editor->SendScintilla(Sci::SCI_REPLACETARGET, bytes.size(), bytes.constData());
        sci(editor, Sci::SCI_ENDUNDOACTION);
        sci(editor, Sci::SCI_GOTOPOS, word.Start + bytes.size());
    } else if (auto* rich = qobject_cast<QTextEdit*>(m_pages.Editor(page).Widget())) {
        QTextCursor cursor(rich->document());
        cursor.setPosition(int(word.Start));
        cursor.setPosition(int(word.Start + word.Length), QTextCursor::KeepAnchor);
        if (cursor.selectedText() != word.Word)
            return;
        cursor.beginEditBlock();
        cursor.insertText(with);
        cursor.endEditBlock();
        rich->setTextCursor(cursor);
    }
    // Checks at once, so the old mark does not linger until the typing timer, which the edit has
    // also started, runs out.
    CheckVisible(page);
}

void TSpellingController::AddToDictionary(const QString& word)
{
    // Besides giving a speller, this reads the personal list on first use. The whole list is
    // written below, so saving without that step would replace the file with the new word alone.
    if (!Available())
        return;
    m_speller->Add(word);
    if (!m_personalWords.contains(word)) {
        m_personalWords << word;
        QString error;
        // When writing fails, the word is still accepted for this session and stays in the list,
        // so it goes out with the next new word that is saved.
        if (!WriteWordList(m_personalList, m_personalWords, &error))
            m_log.AddOutputLine(QStringLiteral("The word was not added to the personal word list: ") + error);
    }
    recheckShown();
}

void TSpellingController::Ignore(const QString& word)
{
    if (!Available())
        return;
    // The word goes to the speller but not into the personal list, so it is accepted only as long
    // as this speller lives.
    m_speller->Add(word);
    recheckShown();
}

} // namespace penwell
