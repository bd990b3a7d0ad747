#pragma once

// Spelling as you type: misspelt words underlined in the memos, the Penwell text page and the
// rich editor, only on the lines in view, again after typing, scrolling and resizing; and the
// editor's context menu offering suggestions, "Add to Dictionary" and "Ignore".

#include "EditorPages.h"
#include "SpellWords.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class QEvent;
class QMenu;
class QPoint;
class QTextEdit;
class QsciScintilla;

namespace penwell {

class TOutputLog;
class TSpeller;

// Where the dictionaries are and which locale picks one; the program uses the defaults.
struct TSpellingSource {
    QString DictionaryFolder = QStringLiteral("/usr/share/hunspell");
    QString Locale;   // empty: the user's locale
};

// The indicator that draws the marks on Scintilla pages.
inline constexpr int kSpellingIndicator = 18;

class TSpellingController : public QObject {
    Q_OBJECT
public:
    // `personalList` is the file of the words the user added.
    TSpellingController(TEditorPages& pages, TOutputLog& log, const QString& personalList,
                        const TSpellingSource& source = {}, QObject* parent = nullptr);
    ~TSpellingController() override;

    bool FSpellingEnabled = true;
    // Off removes every mark; on marks the shown page.
    void SetEnabled(bool on);

    // Whether the page's text is checked at all.
    static bool IsCheckedPage(TEditorPages::Page page);
    // Loads the dictionary the first time; false when there is none (said once in the log).
    bool Available();

    // Marks the lines in view of the page now (what the timers end in).
    void CheckVisible(TEditorPages::Page page);
    // The words marked on the page, in text order (for looking at the result).
    QStringList MarkedWords(TEditorPages::Page page) const;

    // The menu for a right click at `at` (the editor's own coordinates): on a misspelt word,
    // its suggestions, "Add to Dictionary" and "Ignore" above the usual items, in a menu of
    // its own that goes when it closes; elsewhere `usual` itself.
    QMenu* ContextMenu(TEditorPages::Page page, const QPoint& at, QMenu* usual);

    void AddToDictionary(const QString& word);
    void Ignore(const QString& word);

    static constexpr int kTypingDelayMs = 300;
    static constexpr int kViewDelayMs = 40;
    static constexpr int kMarginLines = 3;
    static constexpr int kMaxSuggestions = 8;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TWordAt {
        qsizetype Start = -1;   // in the widget's positions: bytes for Scintilla, characters for the rich page
        qsizetype Length = 0;
        QString Word;
    };
    QsciScintilla* scintilla(TEditorPages::Page page) const;
    void watch(TEditorPages::Page page);
    void scheduleTyping(TEditorPages::Page page);
    void scheduleView(TEditorPages::Page page);
    void checkScintilla(QsciScintilla* editor);
    void checkRich(QTextEdit* editor);
    void clearMarks(TEditorPages::Page page);
    void recheckShown();
    TWordAt wordAt(TEditorPages::Page page, const QPoint& at) const;
    void replaceWord(TEditorPages::Page page, const TWordAt& word, const QString& with);

    TEditorPages& m_pages;
    TOutputLog& m_log;
    QString m_personalList;
    TSpellingSource m_source;
    std::unique_ptr<TSpeller> m_speller;
    bool m_loadTried = false;
    QStringList m_personalWords;
    QTimer m_typing, m_view;
};

} // namespace penwell
