/*
 * Builds the ribbon from nested layouts: a tab holds a scrolling page, the page a row of panes,
 * and a pane a row of large buttons, separators and columns of small buttons. Callers add a tab
 * first, then its panes, then the buttons, passing back the indexes that AddTab and AddPane
 * returned. m_panes remembers for each pane where the next button goes. Buttons trigger their
 * QAction and follow its state, while their icons pass through an engine that lightens grey
 * artwork when it is drawn.
 */
#include "uRibbon.h"

#include <QAction>
#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QStyle>
#include <QStyleOption>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace penwell {

namespace {

// Qt style sheets write the "::" of a namespace as "--", hence penwell--TRibbon. The names after
// "#" must match the object names set on the widgets below, or those rules stop applying without
// any message.
const char* kStyle = R"(
penwell--TRibbon { background: #2b2b2b; }
QTabWidget::pane { border: none; background: #333333; }
QTabBar::tab { background: #2b2b2b; color: #dddddd; padding: 3px 12px; border: none; }
QTabBar::tab:selected { background: #333333; color: #ffffff; }
QToolButton { background: transparent; color: #eeeeee; border: 1px solid transparent; padding: 1px; }
QToolButton:hover { border: 1px solid #5a5a5a; background: #444444; }
QToolButton:disabled { color: #777777; }
QToolButton::menu-button { border: none; background: transparent; width: 12px; }
QToolButton::menu-indicator { subcontrol-origin: padding; subcontrol-position: bottom center; }
QLabel#ribbonPaneCaption { color: #aaaaaa; }
QScrollArea#ribbonScroller, QWidget#ribbonPage { background: #333333; }
QScrollBar:horizontal { height: 6px; background: #2b2b2b; }
QScrollBar::handle:horizontal { background: #5a5a5a; min-width: 24px; }
QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0px; }
QFrame#ribbonSeparator { color: #555555; }
)";

constexpr int kLargeMinWidth = 48;

// A caption on one line, or split at the space that makes the wider of two lines narrowest
// when that is narrower than one line.
QString WrapRibbonCaption(const QString& caption, const QFontMetrics& metrics)
{
    const auto width = [&metrics](const QString& line) {
        // Measured with mnemonics, so the "&" that marks a shortcut letter adds no width.
        return metrics.size(Qt::TextShowMnemonic, line).width();
    };
    const QString oneLine = caption.simplified();
    QString best = oneLine;
    int bestWidth = width(oneLine);
    for (qsizetype at = oneLine.indexOf(QLatin1Char(' ')); at >= 0; at = oneLine.indexOf(QLatin1Char(' '), at + 1)) {
        const QString first = oneLine.left(at), second = oneLine.mid(at + 1);
        const int wider = qMax(width(first), width(second));
        if (wider < bestWidth) {
            bestWidth = wider;
            best = first + QLatin1Char('\n') + second;
        }
    }
    return best;
}

// A large button never gets narrower than its caption: the caption is its icon's label and
// a clipped one ("Se…gs") tells nothing. Captions of several words go onto two lines, except
// under a drop-down arrow, which sits below the caption where a second line would go.
class TLargeButton : public QToolButton {
public:
    // Keeps the unwrapped caption, so that a later font change wraps the original words again and
    // not an already split text.
    void SetCaption(const QString& caption, bool twoLines)
    {
        m_caption = caption;
        m_twoLines = twoLines;
        setText(shown());
    }

    QSize sizeHint() const override
    {
        QSize size = QToolButton::sizeHint();
        size.setWidth(qMax(size.width(), kLargeMinWidth));
        return size;
    }
    // With the minimum equal to the preferred size, the layout cannot squeeze the button; the page
    // outgrows its scroll area and scrolls instead.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void changeEvent(QEvent* event) override
    {
        QToolButton::changeEvent(event);
        // The wrap depends on the font, which the button takes from the ribbon once placed.
        if (event->type() == QEvent::FontChange && !m_caption.isNull())
            setText(shown());
    }

private:
    QString shown() const { return m_twoLines ? WrapRibbonCaption(m_caption, fontMetrics()) : m_caption; }

    QString m_caption;
    bool m_twoLines = false;
};

} // namespace

TRibbon::TRibbon(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tbMain"));
    // A plain QWidget subclass does not paint the background from its style sheet without this
    // attribute.
    setAttribute(Qt::WA_StyledBackground, true);
    setFixedHeight(112);
    setStyleSheet(QString::fromLatin1(kStyle));

    m_menuButton = new QToolButton(this);
    m_menuButton->setObjectName(QStringLiteral("btnRibbonMenu"));
    m_menuButton->setText(tr("Menu"));
    m_menuButton->setPopupMode(QToolButton::InstantPopup);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tbMainTabs"));
    m_tabs->setDocumentMode(true);
    m_tabs->setCornerWidget(m_menuButton, Qt::TopLeftCorner);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tabs);
}

int TRibbon::AddTab(const QString& caption)
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("ribbonPage"));
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(2);
    // This stretch stays the last item of the row; AddPane relies on it when it works out where to
    // insert.
    row->addStretch(1);
    // A window narrower than a tab's buttons scrolls the tab rather than growing past the
    // screen or squeezing the captions.
    auto* scroller = new QScrollArea;
    scroller->setObjectName(QStringLiteral("ribbonScroller"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The page needs its layout before it is handed to the scroll area, which otherwise would not
    // show widgets added later.
    scroller->setWidget(page);
    // One entry for each tab, in tab order: the index returned below is used for both m_tabs and
    // m_panes, so tabs must be appended through this method.
    m_panes.emplace_back();
    return m_tabs->addTab(scroller, caption);
}

int TRibbon::AddPane(int tab, const QString& caption)
{
    // The casts are unchecked and rely on the structure AddTab builds: a QScrollArea whose page
    // has a QHBoxLayout.
    QWidget* page = static_cast<QScrollArea*>(m_tabs->widget(tab))->widget();
    auto* tabRow = static_cast<QHBoxLayout*>(page->layout());

    auto* box = new QWidget(page);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(2, 0, 2, 0);
    column->setSpacing(0);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(1);
    column->addLayout(buttons, 1);
    auto* label = new QLabel(caption, box);
    label->setObjectName(QStringLiteral("ribbonPaneCaption"));
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label);

    auto* line = new QFrame(page);
    line->setObjectName(QStringLiteral("ribbonSeparator"));
    line->setFrameShape(QFrame::VLine);

    // Keep the stretch last so that panes pack to the left.
    const int at = tabRow->count() - 1;
    tabRow->insertWidget(at, box);
    tabRow->insertWidget(at + 1, line);
    // The null column makes the first AddSmall start one.
    m_panes[tab].push_back({buttons, nullptr});
    return int(m_panes[tab].size()) - 1;
}

// An index that does not exist throws std::out_of_range. The reference must not be kept across an
// AddPane on the same tab, which may move the stored panes.
TRibbon::Pane& TRibbon::pane(int tab, int index)
{
    return m_panes.at(tab).at(index);
}

namespace {

// Theme icons are drawn for light backgrounds: grey ones are lightened for the dark ribbon,
// coloured ones keep their colours. Each size is drawn when it is first painted, so the
// buttons of tabs never shown cost nothing.
class TDarkIconEngine final : public QIconEngine {
public:
    explicit TDarkIconEngine(QIcon source) : m_source(std::move(source)) {}

    // The copy shares the source icon but starts with an empty cache and draws its pixmaps again
    // when needed.
    QIconEngine* clone() const override { return new TDarkIconEngine(m_source); }
    bool isNull() override { return m_source.isNull(); }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return m_source.actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return m_source.availableSizes(mode, state);
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        // On a high-density screen the pixmap is made with the device's full pixel count, so it is
        // not stretched when drawn into rect.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, scaledPixmap(rect.size(), mode, state, ratio));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // A 16x16 icon at scale 2 is requested as 32x32 pixels; the ratio set on the result
        // further down makes it take up 16x16 again.
        const QSize pixels = size * scale;
        const QString key = QStringLiteral("%1x%2/%3/%4").arg(pixels.width()).arg(pixels.height()).arg(int(mode)).arg(int(state));
        if (const auto found = m_cache.constFind(key); found != m_cache.constEnd())
            return *found;
        // The source is asked for its normal look whatever the mode, and the style derives the
        // disabled or selected look from the lightened result. In the other order, lightening
        // would paint a greyed-out icon in the same bright grey as an enabled one.
        QPixmap normal = lightened(m_source.pixmap(pixels, QIcon::Normal, state));
        if (mode != QIcon::Normal) {
            QStyleOption option;
            option.palette = QApplication::palette();
            normal = QApplication::style()->generatedIconPixmap(mode, normal, &option);
        }
        normal.setDevicePixelRatio(scale);
        m_cache.insert(key, normal);
        return normal;
    }

private:
    // Decides by average HSV saturation, on a scale of 0 to 255, over the clearly visible pixels.
    // One pure red pixel among three grey ones gives 255 / 4 = 63 and the icon is kept; one among
    // nine grey ones gives 25 and it is recoloured.
    static QPixmap lightened(const QPixmap& pixmap)
    {
        // This format stores each pixel as one QRgb with unmultiplied colour, which the cast below
        // and the saturation reading depend on.
        QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
        qint64 saturation = 0, opaque = 0;
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(line[x]) > 64) {
                    saturation += QColor::fromRgb(line[x]).hsvSaturation();
                    ++opaque;
                }
        }
        // The first test also guards the division: an icon with no visible pixels is returned as
        // it came.
        if (opaque == 0 || saturation / opaque >= 40)
            return pixmap;
        QPainter p(&image);
        // SourceIn replaces the colour but keeps each pixel's alpha, so the shape and its soft
        // edges survive as a single light grey.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(image.rect(), QColor(0xE0, 0xE0, 0xE0));
        p.end();
        return QPixmap::fromImage(image);
    }

    QIcon m_source;
    QHash<QString, QPixmap> m_cache;
};

} // namespace

QIcon TRibbon::ForDarkBackground(const QIcon& icon)
{
    // No isNull() here: that would look a lazily found icon up before it is ever drawn.
    return QIcon(new TDarkIconEngine(icon));
}

// Shared by large and small buttons. With an action, an empty caption falls back to the action's
// text without its "&"; without one, the button gets just the caption and, if given, the menu. The
// menu is not owned by the button and must outlive its use there.
void TRibbon::setUpButton(QToolButton* button, QAction* action, const QString& caption, ButtonStyle style,
                          QMenu* menu)
{
    if (action) {
        // The button follows the command's state but keeps its own caption and lighter icon.
        button->setText(caption.isEmpty() ? action->text().remove(QLatin1Char('&')) : caption);
        button->setIcon(ForDarkBackground(action->icon()));
        button->setToolTip(action->toolTip());
        button->setEnabled(action->isEnabled());
        QObject::connect(button, &QToolButton::clicked, action, &QAction::trigger);
        // Passing the button as context ends this connection when the button is destroyed, so the
        // lambda cannot run on a dead pointer.
        QObject::connect(action, &QAction::changed, button, [button, action] {
            button->setEnabled(action->isEnabled());
            button->setVisible(action->isVisible());
        });
    } else {
        button->setText(caption);
    }
    if (menu) {
        button->setMenu(menu);
        // WithDropDown splits the button: the main part triggers the action and the arrow opens
        // the menu. Any other style opens the menu on a click anywhere.
        button->setPopupMode(style == WithDropDown ? QToolButton::MenuButtonPopup : QToolButton::InstantPopup);
    }
    button->setAutoRaise(true);
}

QToolButton* TRibbon::AddLarge(int tab, int paneIndex, QAction* action, const QString& caption,
                               ButtonStyle style, QMenu* menu)
{
    Pane& p = pane(tab, paneIndex);
    // Closes the current column, so that a small button added next starts a new one to the right
    // of this button.
    p.smallColumn = nullptr;
    auto* button = new TLargeButton;
    setUpButton(button, action, caption, style, menu);
    if (!action && caption.isEmpty() && menu)
        button->setText(menu->title());
    if (!action && menu)
        button->setIcon(ForDarkBackground(menu->icon()));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIconSize(QSize(32, 32));
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    p.row->addWidget(button);
    // Comes last because it wraps whatever text the steps above settled on: the caption, the
    // action's text or the menu's title. Only a DropDown button with a menu stays on one line;
    // WithDropDown has its arrow at the side and may wrap.
    button->SetCaption(button->text(), !(menu && style == DropDown));
    return button;
}

QToolButton* TRibbon::AddSmall(int tab, int paneIndex, QAction* action)
{
    Pane& p = pane(tab, paneIndex);
    // Small buttons stack three to a column: the fourth in a row opens a second column, as does
    // the first after a large button or separator.
    if (!p.smallColumn || p.smallColumn->count() >= 3) {
        p.smallColumn = new QVBoxLayout;
        p.smallColumn->setSpacing(0);
        p.row->addLayout(p.smallColumn);
    }
    auto* button = new QToolButton;
    setUpButton(button, action, {}, Plain, nullptr);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setIconSize(QSize(16, 16));
    p.smallColumn->addWidget(button);
    return button;
}

void TRibbon::AddSeparator(int tab, int paneIndex)
{
    Pane& p = pane(tab, paneIndex);
    // As in AddLarge, small buttons added after the line must not join a column before it.
    p.smallColumn = nullptr;
    auto* line = new QFrame;
    line->setObjectName(QStringLiteral("ribbonSeparator"));
    line->setFrameShape(QFrame::VLine);
    p.row->addWidget(line);
}

} // namespace penwell
