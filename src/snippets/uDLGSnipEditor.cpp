/*
 * Builds a dialog around one Scintilla editor that holds the text being worked on. Text enters
 * through Load, which Open also uses, and leaves through Result, which Save As also uses, so both
 * routes share the same preparation and line-end handling. OK and Cancel only accept or reject the
 * dialog and write nothing to disk. Prompts and warnings go through the modal runner, which is
 * kept by reference and so must outlive the dialog.
 */
#include "uDLGSnipEditor.h"

#include "EditorSetup.h"
#include "Snippets.h"
#include "ThemeIcon.h"
#include "uAsk.h"
#include "uModal.h"
#include "uSafeFile.h"
#include "uWarning.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QToolBar>
#include <QVBoxLayout>

#include <Qsci/qsciscintilla.h>

namespace penwell {

TfrmDLGSnipEditor::TfrmDLGSnipEditor(TModalRunner& modal, QWidget* parent) : QDialog(parent), m_modal(modal)
{
    setObjectName(QStringLiteral("TfrmDLGSnipEditor"));
    setWindowTitle(QStringLiteral("Snipet Editor"));
    resize(640, 440);
    auto* layout = new QVBoxLayout(this);

    tbMain = new QToolBar(this);
    tbMain->setObjectName(QStringLiteral("tbMain"));
    // Takes the action pointer by reference so that it fills the member itself. Each call appends
    // to the tool bar, so the order of the calls below is the order of the buttons, and tbMain
    // must exist before the first one.
    const auto action = [this](QAction*& a, const char* name, const QString& caption, const char* icon) {
        a = new QAction(ThemeIcon(QString::fromLatin1(icon)), caption, this);
        a->setObjectName(QString::fromLatin1(name));
        tbMain->addAction(a);
    };
    action(actFileNew, "actFileNew", QStringLiteral("&New"), "document-new");
    action(actFileOpen, "actFileOpen", QStringLiteral("&Open"), "document-open");
    action(actFileSaveAs, "actFileSaveAs", QStringLiteral("&Save As..."), "document-save-as");
    tbMain->addSeparator();
    action(actEditCut, "actEditCut", QStringLiteral("Cu&t"), "edit-cut");
    action(actEditCopy, "actEditCopy", QStringLiteral("&Copy to Clipboard"), "edit-copy");
    action(actEditPaste, "actEditPaste", QStringLiteral("&Paste from Clipboard"), "edit-paste");
    layout->addWidget(tbMain);

    synEdit = new QsciScintilla(this);
    synEdit->setObjectName(QStringLiteral("synEdit"));
    ConfigureSourceEditor(synEdit);
    layout->addWidget(synEdit, 1);

    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(Buttons);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    connect(actFileNew, &QAction::triggered, this, &TfrmDLGSnipEditor::actFileNewExecute);
    connect(actFileOpen, &QAction::triggered, this, &TfrmDLGSnipEditor::actFileOpenExecute);
    connect(actFileSaveAs, &QAction::triggered, this, &TfrmDLGSnipEditor::actFileSaveAsExecute);
    // The clipboard actions go straight to the editor's own slots, so synEdit has to be created
    // before these connections are made.
    connect(actEditCut, &QAction::triggered, synEdit, &QsciScintilla::cut);
    connect(actEditCopy, &QAction::triggered, synEdit, &QsciScintilla::copy);
    connect(actEditPaste, &QAction::triggered, synEdit, &QsciScintilla::paste);
}

void TfrmDLGSnipEditor::Load(const QString& text)
{
    synEdit->setText(text);
    // What was loaded is the starting point: only later edits are marked as changes.
    ClearChangeMarks(synEdit);
    synEdit->setModified(false);
    // The line-number margin is sized after the text is in, since the number of lines may have
    // changed.
    UpdateLineNumberWidth(synEdit);
}

QString TfrmDLGSnipEditor::Result() const
{
    // Windows line ends become plain \n: "a\r\nb" comes back as "a\nb". A lone \r is left as it
    // is.
    QString text = synEdit->text();
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

void TfrmDLGSnipEditor::actFileNewExecute()
{
    if (AskYesNo(m_modal, QStringLiteral("Are you sure?"), this) != mrNo)
        synEdit->clear();
}

void TfrmDLGSnipEditor::actFileOpenExecute()
{
    TFileDialogOptions o;
    o.Filter = QStringLiteral("Any File|*.*");
    const QString path = PromptOpenFile(m_modal, this, o);
    // An empty path means no file was chosen, and the current text stays. It also stays when
    // reading fails, since Load runs only for an Ok state.
    if (path.isEmpty())
        return;
    const TSnipText snip = ReadSnip(path);
    if (snip.State == TSnipText::Ok)
        Load(snip.Text);
    else
        ShowWarning(m_modal, QStringLiteral("Penwell"),
                    snip.State == TSnipText::Missing ? QStringLiteral("The file is gone:\n\r") + path
                                                     : SnipReadProblem(snip, path),
                    this);
}

void TfrmDLGSnipEditor::actFileSaveAsExecute()
{
    TFileDialogOptions o;
    o.Filter = QStringLiteral("Plain Text Files|*.txt");
    o.DefaultExt = QStringLiteral("txt");
    const QString path = PromptSaveFile(m_modal, this, o);
    if (path.isEmpty())
        return;
    QString error;
    // Saves a copy and leaves the dialog open, with the editor's text and modified state
    // untouched. A failed write is reported with the message that WriteFileSafely filled in.
    if (!WriteFileSafely(path, SnipFileBytes(Result()), &error))
        ShowWarning(m_modal, QStringLiteral("Penwell"), error, this);
}

} // namespace penwell
