#include "EditFeed.h"

#include <Qsci/qsciscintilla.h>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QList>
#include <QPointer>

namespace penwell {

namespace {

using Base = QsciScintillaBase;

// Counting the characters this far costs about a millisecond.
constexpr long kNearStart = 256 * 1024;
// An edit this large costs more than the count.
constexpr long kLargeEdit = 64 * 1024;

constexpr long kTextReports = Base::SC_MOD_INSERTTEXT | Base::SC_MOD_DELETETEXT;
// Scintilla reports a modification when any of its bits is in the mask: the bits telling how
// an insertion or deletion came about must go too.
constexpr long kHowBits = Base::SC_PERFORMED_USER | Base::SC_PERFORMED_UNDO | Base::SC_PERFORMED_REDO |
                          Base::SC_MULTISTEPUNDOREDO | Base::SC_LASTSTEPINUNDOREDO |
                          Base::SC_MULTILINEUNDOREDO | Base::SC_STARTACTION;

bool g_listening = false;

QList<QPointer<QsciScintilla>>& Editors()
{
    static QList<QPointer<QsciScintilla>> editors;
    return editors;
}

// Most derived class first: answering for QsciScintilla keeps QScintilla's own object (made
// for its base class) away while nobody listens.
QAccessibleInterface* PlainEditorAccessible(const QString& className, QObject* object)
{
    if (g_listening || className != QLatin1String("QsciScintilla") || !object || !object->isWidgetType())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::EditableText);
}

class TListeningObserver final : public QAccessible::ActivationObserver {
public:
    void accessibilityActiveChanged(bool active) override { TEditFeed::AccessibilityListening(active); }
};

void InstallAccessibility()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    g_listening = QAccessible::isActive();
    QAccessible::installFactory(PlainEditorAccessible);
    static TListeningObserver observer;
    QAccessible::installActivationObserver(&observer);
}

} // namespace

TEditFeed& TEditFeed::Of(QsciScintilla* editor)
{
    auto* feed = editor->findChild<TEditFeed*>(QString(), Qt::FindDirectChildrenOnly);
    return feed ? *feed : *new TEditFeed(editor);
}

TEditFeed::TEditFeed(QsciScintilla* editor) : QObject(editor), m_editor(editor)
{
    InstallAccessibility();
    Editors().removeAll(nullptr);
    Editors().append(editor);
    connect(editor, &Base::SCN_MODIFIED, this,
            [this](int position, int type, const char*, int length, int linesAdded, int, int, int,
                   int, int) { Modified(position, type, length, linesAdded); });
    // Each comes after the edit that caused it.
    connect(editor, &Base::SCN_CHARADDED, this, &TEditFeed::Flush);
    connect(editor, &Base::SCN_UPDATEUI, this, &TEditFeed::Flush);
    ApplyMask(g_listening);
}

void TEditFeed::AccessibilityListening(bool listening)
{
    g_listening = listening;
    for (QsciScintilla* editor : Editors()) {
        if (!editor)
            continue;
        TEditFeed& feed = Of(editor);
        feed.Flush();
        feed.ApplyMask(listening);
        // The object made while nobody listened gives way to QScintilla's own.
        if (listening)
            if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(editor))
                QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
}

void TEditFeed::ApplyMask(bool reportText)
{
    m_editor->SendScintilla(Base::SCI_SETMODEVENTMASK,
                            static_cast<unsigned long>(Base::SC_MODEVENTMASKALL &
                                                       ~(reportText ? 0 : kTextReports | kHowBits)));
}

void TEditFeed::Modified(int position, int type, int length, int linesAdded)
{
    if (type & kTextReports) {
        if (m_letThrough) {
            m_letThrough = false;
            ApplyMask(g_listening);
        }
        emit Edited(position, (type & Base::SC_MOD_INSERTTEXT) ? length : -length, linesAdded);
        return;
    }
    // Anything else Scintilla reports comes after the edit before it.
    Flush();
    if (!(type & (Base::SC_MOD_BEFOREINSERT | Base::SC_MOD_BEFOREDELETE)) || g_listening)
        return;
    if (position < kNearStart || length >= kLargeEdit) {
        m_letThrough = true;
        ApplyMask(true);
        return;
    }
    const auto send = [this](unsigned int message, unsigned long w = 0) { return m_editor->SendScintilla(message, w); };
    m_pending.Document = reinterpret_cast<void*>(send(Base::SCI_GETDOCPOINTER));
    m_pending.Position = position;
    if (type & Base::SC_MOD_BEFOREINSERT) {
        m_pending.Length = length;
        m_pending.LinesBefore = send(Base::SCI_GETLINECOUNT);
    } else {
        m_pending.Length = -length;
        m_pending.LinesBefore = -1;
        m_pending.LinesAdded = send(Base::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position)) -
                               send(Base::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position + length));
    }
}

void TEditFeed::Flush()
{
    if (!m_pending.Document)
        return;
    const TPending edit = m_pending;
    m_pending = {};
    // An edit of a document the editor no longer shows concerns nobody.
    if (edit.Document != reinterpret_cast<void*>(m_editor->SendScintilla(Base::SCI_GETDOCPOINTER)))
        return;
    const long linesAdded = edit.LinesBefore >= 0
                                ? m_editor->SendScintilla(Base::SCI_GETLINECOUNT) - edit.LinesBefore
                                : edit.LinesAdded;
    emit Edited(edit.Position, edit.Length, linesAdded);
}

} // namespace penwell
