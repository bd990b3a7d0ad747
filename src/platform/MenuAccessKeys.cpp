#include "MenuAccessKeys.h"

#include <QAction>
#include <QActionEvent>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace penwell {

namespace {

// Drops the '&' that marks the access key; "&&", a literal ampersand, stays as it is.
QString withoutAccessKey(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            out += text[i];
        else if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) {
            out += QStringLiteral("&&");
            ++i;
        }
    }
    return out;
}

bool altOnly(const QKeyEvent* key)
{
    return (key->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier;
}

} // namespace

TMenuAccessKeys::TMenuAccessKeys(QMenuBar* bar) : QObject(bar), m_bar(bar)
{
    qApp->installEventFilter(this);
    Refresh();
}

TMenuAccessKeys::~TMenuAccessKeys()
{
    qApp->removeEventFilter(this);
    QMenuBar* const menuBar = bar();
    if (!menuBar)
        return;   // the bar is going too, and its titles with it
    m_syncing = true;
    for (QAction* title : menuBar->actions())
        if (m_hiddenText.contains(title))
            title->setText(m_hiddenText.take(title));
}

QMenuBar* TMenuAccessKeys::bar() const
{
    // Once the bar's own destructor has run it is a mere QWidget, which the cast sees.
    return qobject_cast<QMenuBar*>(m_bar.data());
}

int TMenuAccessKeys::AccessKey(const QString& text)
{
    const QKeySequence mnemonic = QKeySequence::mnemonic(text);
    return mnemonic.isEmpty() ? 0 : int(mnemonic[0].key());
}

QString TMenuAccessKeys::TitleText(const QAction* title) const
{
    return m_hiddenText.value(const_cast<QAction*>(title), title->text());
}

void TMenuAccessKeys::Refresh()
{
    if (QMenuBar* menuBar = bar())
        for (QAction* title : menuBar->actions())
            sync(title);
}

void TMenuAccessKeys::sync(QAction* title)
{
    if (m_syncing)
        return;
    m_syncing = true;
    const auto kept = m_hiddenText.constFind(title);
    if (title->isVisible()) {
        if (kept != m_hiddenText.constEnd()) {
            // Shown again: back to the text it had, unless it was renamed while hidden.
            if (title->text() == withoutAccessKey(*kept))
                title->setText(*kept);
            m_hiddenText.erase(kept);
        }
    } else if (AccessKey(title->text()) != 0) {
        // Hidden, and given a text with a key (at first, or renamed while hidden).
        if (kept == m_hiddenText.constEnd())
            connect(title, &QObject::destroyed, this, [this, title] { m_hiddenText.remove(title); });
        m_hiddenText.insert(title, title->text());
        title->setText(withoutAccessKey(title->text()));
    }
    m_syncing = false;
}

// Key events for a menu opened from one of the bar's titles (or from one of their submenus).
bool TMenuAccessKeys::inOpenMenu(QObject* receiver) const
{
    auto* widget = qobject_cast<QWidget*>(receiver);
    QMenuBar* const menuBar = bar();
    if (!widget || !menuBar)
        return false;
    QAction* open = menuBar->activeAction();
    return open && open->menu() && open->menu()->isVisible() && qobject_cast<QMenu*>(widget->window());
}

// Key events for the bar's window, or for a menu opened from it.
bool TMenuAccessKeys::ours(QObject* receiver) const
{
    auto* widget = qobject_cast<QWidget*>(receiver);
    QMenuBar* const menuBar = bar();
    if (!widget || !menuBar || !menuBar->isVisible())
        return false;
    return widget->window() == menuBar->window() || inOpenMenu(receiver);
}

QAction* TMenuAccessKeys::titleFor(int key) const
{
    QMenuBar* const menuBar = bar();
    QList<QAction*> candidates;
    for (QAction* title : menuBar->actions())
        if (title->isVisible() && title->isEnabled() && AccessKey(title->text()) == key)
            candidates.append(title);
    if (candidates.isEmpty())
        return nullptr;
    QAction* open = menuBar->activeAction();
    const qsizetype at = open && open->menu() && open->menu()->isVisible() ? candidates.indexOf(open) : -1;
    return candidates.at(at < 0 ? 0 : (at + 1) % candidates.size());
}

void TMenuAccessKeys::open(QAction* title)
{
    if (!title->menu()) {
        title->trigger();
        return;
    }
    bar()->setActiveAction(title);
    // As when the bar opens a menu from the keyboard: its first item is ready for Enter.
    for (QAction* item : title->menu()->actions())
        if (item->isVisible() && item->isEnabled() && !item->isSeparator()) {
            title->menu()->setActiveAction(item);
            break;
        }
}

bool TMenuAccessKeys::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ActionAdded:
    case QEvent::ActionChanged:
        if (watched == m_bar && bar())
            sync(static_cast<QActionEvent*>(event)->action());
        break;
    case QEvent::ActionRemoved:
        if (watched == m_bar && bar() && !m_syncing) {
            QAction* title = static_cast<QActionEvent*>(event)->action();
            if (m_hiddenText.contains(title)) {
                m_syncing = true;
                title->setText(m_hiddenText.take(title));
                m_syncing = false;
            }
        }
        break;
    case QEvent::KeyRelease:
        // Alt let go with no letter: the open menu closes now, as it would have on the press.
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Alt && m_heldAlt && watched == m_heldAlt) {
            QPointer<QObject> menu = m_heldAlt;
            m_heldAlt = nullptr;
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
            m_replayingAlt = true;
            QCoreApplication::sendEvent(menu, &press);
            m_replayingAlt = false;
        }
        break;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (event->type() == QEvent::KeyPress) {
            if (key->key() == Qt::Key_Alt && !m_replayingAlt && inOpenMenu(watched)) {
                // An open menu closes on Alt by itself, which would leave the second Alt+letter
                // of a shared key nothing to move on from: hold the Alt until it is let go.
                m_heldAlt = watched;
                return true;
            }
            if (key->key() != Qt::Key_Alt)
                m_heldAlt = nullptr;
        }
        if (!altOnly(key) || !ours(watched))
            break;
        QAction* title = titleFor(key->key());
        if (!title)
            break;
        // Claiming the override keeps the window's shortcuts, the bar's own among them, from
        // acting on it; the key press then comes here.
        event->accept();
        if (event->type() == QEvent::KeyPress && !key->isAutoRepeat())
            open(title);
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace penwell
