#pragma once

// The editor notebook: six fixed pages, one shown at a time, each with the editor that every
// text command reaches through TEditorPage.

#include "RichTextEdit.h"
#include "uEditorPage.h"

#include <QKeySequence>
#include <QList>
#include <QObject>

#include <array>
#include <functional>
#include <memory>

class QListWidget;
class QSplitter;
class QStackedWidget;
class QTextEdit;
class QToolBar;
class QWidget;
class QsciScintilla;

namespace penwell {

class TEditorPages : public QObject {
    Q_OBJECT
public:
    // The page indexes are fixed: stored choices and the refresh rules depend on them.
    enum Page {
        pgNone = -1,
        pgPlainText = 0,   // memEdit: plain and compressed text, Folio chapters
        pgRTFEditor = 1,   // rtfEdit: RTF and rich Penwell text
        pgCTDEditor = 2,   // lbSections + synEdit: sectioned documents
        pgWrenText = 3,    // memWrenText: Penwell text
        pgCodeEditor = 4,  // synCode: source code and every other extension
        pgBoiler = 5,      // lbBoiler + memBoiler: boilerplate
    };
    static constexpr int kPageCount = 6;
    static constexpr std::array<Page, kPageCount> kPages{pgPlainText, pgRTFEditor, pgCTDEditor,
                                                         pgWrenText, pgCodeEditor, pgBoiler};

    // Builds a page's tool bar from the window's commands: tbFolio, tbRTF, tbSections,
    // tbMarkup and tbBoiler.
    using ToolBarFactory = std::function<QToolBar*(const QString& name, QWidget* parent)>;

    explicit TEditorPages(const ToolBarFactory& makeToolBar, QObject* parent = nullptr);
    ~TEditorPages() override;

    // The shown page's editor, or none when no editor page is shown.
    TEditorPage* Active() const;
    TEditorPage& Editor(Page page) const { return *m_pages[size_t(page)]; }
    Page Shown() const;
    // Shows the page and gives its editor the keyboard focus.
    void Show(Page page);
    void FocusEditor();
    // Whether the page's editor is one of the plain memos (the word-wrap command's pages).
    static bool IsMemoPage(Page page);

    // Lets these keys through to the window's actions instead of Scintilla's own bindings.
    void ReleaseKeys(const QList<QKeySequence>& keys);
    void SetEditorFont(const QFont& font, const QColor& color);

    QStackedWidget* nbEditors;
    QsciScintilla* memEdit;
    TRichTextEdit* rtfEdit;
    QsciScintilla* synEdit;
    QsciScintilla* memWrenText;
    QsciScintilla* synCode;
    QsciScintilla* memBoiler;
    QListWidget* lbSections;
    QListWidget* lbBoiler;
    QWidget* pnlCTD;          // the section list's panel
    QSplitter* spltCTD;
    QWidget* pnlBoiler;
    QSplitter* spltBoiler;
    QToolBar* tbFolio;

signals:
    void ShownChanged(TEditorPages::Page page);
    // The user changed a page's text; `modified` is the editor's own modified state.
    void Edited(TEditorPages::Page page, bool modified);

private:
    std::array<std::unique_ptr<TEditorPage>, kPageCount> m_pages;
};

} // namespace penwell
