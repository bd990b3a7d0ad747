#pragma once

// Access keys of a menu bar's titles that follow what is shown. The toolkit registers every
// title's Alt+letter with the window, hidden titles too, and an Alt+letter that two titles
// share goes to whichever one its turn has come to, hidden or not. Attached to a menu bar,
// this object answers Alt+letter itself for shown titles: the first shown title with that key
// opens, and pressing it again while that title's menu is open moves to the next, cycling.
// A hidden title drops the letter's marker from its text until it is shown again, so the
// toolkit registers nothing for it and the key stays free for commands.

#include <QHash>
#include <QObject>
#include <QPointer>

class QAction;
class QMenuBar;

namespace penwell {

class TMenuAccessKeys : public QObject {
    Q_OBJECT
public:
    // Lives as long as the menu bar (its parent); follows titles added, removed, shown, hidden
    // or renamed from then on.
    explicit TMenuAccessKeys(QMenuBar* bar);
    ~TMenuAccessKeys() override;

    // Brings hidden titles' texts in line again; the bar's own events already do this.
    void Refresh();

    // "Se&lection" -> Qt::Key_L; 0 when the text has no access key.
    static int AccessKey(const QString& text);
    // A title's text as the window set it, with its access key even while hidden.
    QString TitleText(const QAction* title) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The bar while it is one: not once its destruction has begun.
    QMenuBar* bar() const;
    bool inOpenMenu(QObject* receiver) const;
    bool ours(QObject* receiver) const;
    QAction* titleFor(int key) const;
    void open(QAction* title);
    void sync(QAction* title);

    QPointer<QObject> m_bar;
    QHash<QAction*, QString> m_hiddenText;   // hidden titles: the text the window gave them
    bool m_syncing = false;
    QPointer<QObject> m_heldAlt;   // the open menu whose Alt press waits for its release
    bool m_replayingAlt = false;
};

} // namespace penwell
