/*
 * Builds the stack of editor pages and gives the rest of the program one way to reach whichever is
 * shown. The constructor makes the widgets, configures them, wraps each editor in a page object
 * and joins their different change signals into Edited. A Page value serves both as index in the
 * stack and as index in m_pages, so the order in which pages are added must match it. Showing and
 * focusing concern the current page, while fonts and released keys are passed to editors on hidden
 * pages too.
 */
#include "EditorPages.h"

#include "RichTextEdit.h"

#include "EditFeed.h"
#include "EditorSetup.h"
#include "Highlighters.h"

#include <QApplication>
#include <QListWidget>
#include <QPainter>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QStackedWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

#include <Qsci/qsciscintilla.h>

namespace penwell {

namespace {

// Appends to the stack, so the order of the calls decides each page's index. The stack becomes the
// new widget's parent and owner.
QWidget* addPage(QStackedWidget* notebook, const char* name)
{
    auto* w = new QWidget;
    w->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    notebook->addWidget(w);
    return w;
}

QsciScintilla* scintilla(QWidget* parent, const char* name)
{
    auto* e = new QsciScintilla(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

} // namespace

namespace {

// The section list's rows: striped, the name left of room for a list image, one fixed height.
class TSectionRows : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static constexpr int kImageSize = 16;   // the list images' width and height

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Everything is drawn here without the base class, so an item's own icon, font or colours
        // have no effect.
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& palette = option.palette;
        painter->fillRect(option.rect, selected ? palette.highlight()
                                       : index.row() % 2 == 0 ? palette.base() : palette.alternateBase());
        painter->setPen(selected ? palette.highlightedText().color() : palette.text().color());
        // The name starts 24 pixels in and is shortened to what remains: a row 200 pixels wide
        // leaves it 176.
        const QRect text = option.rect.adjusted(kImageSize + 8, 0, 0, 0);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                          option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, text.width()));
    }
    // The image height, or the font's where that is taller, so that no name is cut.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // A font 12 pixels high gives rows of 16, the image's height; one 20 high gives rows of
        // 22.
        return {QStyledItemDelegate::sizeHint(option, index).width(),
                std::max(kImageSize, option.fontMetrics.height() + 2)};
    }
};

} // namespace

TEditorPages::TEditorPages(const ToolBarFactory& makeToolBar, QObject* parent) : QObject(parent)
{
    nbEditors = new QStackedWidget;
    nbEditors->setObjectName(QStringLiteral("nbEditors"));

    QWidget* pgPlainTextWidget = addPage(nbEditors, "pgPlainText");
    tbFolio = makeToolBar(QStringLiteral("tbFolio"), pgPlainTextWidget);
    // An explicitly hidden widget stays hidden when its page is shown, so this bar appears only
    // once something shows it.
    tbFolio->hide();
    memEdit = scintilla(pgPlainTextWidget, "memEdit");
    pgPlainTextWidget->layout()->addWidget(tbFolio);
    pgPlainTextWidget->layout()->addWidget(memEdit);

    QWidget* pgRTFEditorWidget = addPage(nbEditors, "pgRTFEditor");
    rtfEdit = new TRichTextEdit(pgRTFEditorWidget);
    rtfEdit->setObjectName(QStringLiteral("rtfEdit"));
    rtfEdit->setTabChangesFocus(false);
    rtfEdit->setAcceptRichText(true);
    // A rich document brings colours chosen for white paper: its page stays paper in any theme.
    QPalette paper = rtfEdit->palette();
    // Colours set on the widget itself take precedence over the application's palette, so a later
    // theme change leaves these two alone.
    paper.setColor(QPalette::Base, Qt::white);
    paper.setColor(QPalette::Text, Qt::black);
    rtfEdit->setPalette(paper);
    pgRTFEditorWidget->layout()->addWidget(makeToolBar(QStringLiteral("tbRTF"), pgRTFEditorWidget));
    pgRTFEditorWidget->layout()->addWidget(rtfEdit);

    QWidget* pgCTDEditorWidget = addPage(nbEditors, "pgCTDEditor");
    spltCTD = new QSplitter(Qt::Horizontal, pgCTDEditorWidget);
    spltCTD->setObjectName(QStringLiteral("spltCTD"));
    pnlCTD = new QWidget(spltCTD);
    pnlCTD->setObjectName(QStringLiteral("pnlCTD"));
    auto* sectionsLayout = new QVBoxLayout(pnlCTD);
    sectionsLayout->setContentsMargins(0, 0, 0, 0);
    sectionsLayout->addWidget(makeToolBar(QStringLiteral("tbSections"), pnlCTD));
    lbSections = new QListWidget(pnlCTD);
    lbSections->setObjectName(QStringLiteral("lbSections"));
    // The list does not take ownership of a delegate; making it the parent gets the delegate
    // deleted with it.
    lbSections->setItemDelegate(new TSectionRows(lbSections));
    // Lets the view measure one row and use that height for the rest. This holds because
    // TSectionRows derives the height from the font and image size, not from the item.
    lbSections->setUniformItemSizes(true);
    sectionsLayout->addWidget(lbSections);
    auto* markupPanel = new QWidget(spltCTD);
    auto* markupLayout = new QVBoxLayout(markupPanel);
    markupLayout->setContentsMargins(0, 0, 0, 0);
    markupLayout->addWidget(makeToolBar(QStringLiteral("tbMarkup"), markupPanel));
    synEdit = scintilla(markupPanel, "synEdit");
    markupLayout->addWidget(synEdit);
    spltCTD->addWidget(pnlCTD);
    spltCTD->addWidget(markupPanel);
    // These act as proportions, since the splitter shares out the width it really has: 250 of 1123
    // gives the list about 22 percent.
    spltCTD->setSizes({250, 873});
    pgCTDEditorWidget->layout()->addWidget(spltCTD);

    QWidget* pgWrenTextWidget = addPage(nbEditors, "pgWrenText");
    memWrenText = scintilla(pgWrenTextWidget, "memWrenText");
    pgWrenTextWidget->layout()->addWidget(memWrenText);

    QWidget* pgCodeEditorWidget = addPage(nbEditors, "pgCodeEditor");
    synCode = scintilla(pgCodeEditorWidget, "synCode");
    pgCodeEditorWidget->layout()->addWidget(synCode);

    QWidget* pgBoilerWidget = addPage(nbEditors, "pgBoiler");
    spltBoiler = new QSplitter(Qt::Horizontal, pgBoilerWidget);
    spltBoiler->setObjectName(QStringLiteral("spltBoiler"));
    pnlBoiler = new QWidget(spltBoiler);
    pnlBoiler->setObjectName(QStringLiteral("pnlBoiler"));
    auto* boilerLayout = new QVBoxLayout(pnlBoiler);
    boilerLayout->setContentsMargins(0, 0, 0, 0);
    boilerLayout->addWidget(makeToolBar(QStringLiteral("tbBoiler"), pnlBoiler));
    lbBoiler = new QListWidget(pnlBoiler);
    lbBoiler->setObjectName(QStringLiteral("lbBoiler"));
    boilerLayout->addWidget(lbBoiler);
    memBoiler = scintilla(spltBoiler, "memBoiler");
    spltBoiler->addWidget(pnlBoiler);
    spltBoiler->addWidget(memBoiler);
    spltBoiler->setSizes({225, 898});
    pgBoilerWidget->layout()->addWidget(spltBoiler);

    // Empty pages at indexes 6 to 8, behind the six built above. The stack ignores a request for
    // an index it does not have, so without them showing one of these would leave the old page up.
    for (int i = 6; i <= 8; ++i)
        nbEditors->addWidget(new QWidget);

    ConfigureMemo(memEdit, true);
    ConfigureMemo(memWrenText, true);
    ConfigureMemo(memBoiler, false);
    ConfigureSourceEditor(synEdit, 120);
    SetHighlighter(synEdit, 1);
    ConfigureSourceEditor(synCode);

    // Each entry must wrap the editor that sits on the stack page of the same number, or Active()
    // would hand out an editor the user is not looking at.
    m_pages[pgPlainText] = MakeScintillaPage(memEdit);
    m_pages[pgRTFEditor] = MakeRichPage(rtfEdit);
    m_pages[pgCTDEditor] = MakeScintillaPage(synEdit);
    m_pages[pgWrenText] = MakeScintillaPage(memWrenText);
    m_pages[pgCodeEditor] = MakeScintillaPage(synCode);
    m_pages[pgBoiler] = MakeScintillaPage(memBoiler);

    // These four report a change of state, not each edit: true when the text leaves its save
    // point, false when it returns there, for instance by undo.
    for (const auto& [editor, page] : {std::pair{memEdit, pgPlainText}, std::pair{memWrenText, pgWrenText},
                                       std::pair{synCode, pgCodeEditor}, std::pair{synEdit, pgCTDEditor}})
        connect(editor, &QsciScintilla::modificationChanged, this,
                [this, page = page](bool m) { emit Edited(page, m); });
    // This page and the rich text page report true at every edit and never send false. For the
    // rich text page, text set by code counts as an edit too.
    connect(&TEditFeed::Of(memBoiler), &TEditFeed::Edited, this, [this] { emit Edited(pgBoiler, true); });
    connect(rtfEdit, &QTextEdit::textChanged, this, [this] { emit Edited(pgRTFEditor, true); });
    // Connected after the pages are added, so the stack's selection of its first page is not
    // announced.
    connect(nbEditors, &QStackedWidget::currentChanged, this, [this] { emit ShownChanged(Shown()); });
}

TEditorPages::~TEditorPages() = default;

// The stack can stand on an index outside the known pages, or on -1 when it is empty; both give
// pgNone.
TEditorPages::Page TEditorPages::Shown() const
{
    const int i = nbEditors->currentIndex();
    return i >= 0 && i < kPageCount ? Page(i) : pgNone;
}

// Null when no known page is shown, so callers have to check.
TEditorPage* TEditorPages::Active() const
{
    const Page p = Shown();
    return p == pgNone ? nullptr : m_pages[size_t(p)].get();
}

void TEditorPages::Show(Page page)
{
    // The switch comes first because FocusEditor() asks the stack which page is current. If the
    // page really changes, ShownChanged is sent before the focus moves.
    nbEditors->setCurrentIndex(int(page));
    FocusEditor();
}

void TEditorPages::FocusEditor()
{
    if (TEditorPage* editor = Active())
        editor->Widget()->setFocus(Qt::OtherFocusReason);
}

// True for all the editors except the two set up with ConfigureSourceEditor().
bool TEditorPages::IsMemoPage(Page page)
{
    return page == pgPlainText || page == pgRTFEditor || page == pgWrenText || page == pgBoiler;
}

void TEditorPages::ReleaseKeys(const QList<QKeySequence>& keys)
{
    // The namespace is spelled out because the member of the same name hides the free function.
    // The rich text editor is not in this list and keeps its keys.
    for (QsciScintilla* e : {memEdit, synEdit, memWrenText, synCode, memBoiler})
        penwell::ReleaseKeys(e, keys);
}

void TEditorPages::SetEditorFont(const QFont& font, const QColor& color)
{
    // Scintilla keeps the palette it was made with; the looks follow the theme of the moment.
    for (QsciScintilla* e : {memEdit, synEdit, memWrenText, synCode, memBoiler})
        e->setPalette(QApplication::palette(e));
    // This loop takes in the rich text page as well, whose white paper the palette loop above
    // leaves alone. Run the method after a change of theme as well as of font, or the Scintilla
    // editors keep their old palette.
    for (const auto& page : m_pages)
        page->SetEditorFont(font, color);
}

} // namespace penwell
