#pragma once

// The snippet editor: a source-text editor with line numbers and change marks, a tool bar to
// start over, load another file, save a copy, and use the clipboard. It loads from and returns
// plain text; the caller writes the snippet file on OK.

#include <QDialog>
#include <QString>

class QAction;
class QDialogButtonBox;
class QToolBar;
class QsciScintilla;

namespace penwell {

class TModalRunner;

class TfrmDLGSnipEditor : public QDialog {
    Q_OBJECT
public:
    TfrmDLGSnipEditor(TModalRunner& modal, QWidget* parent = nullptr);

    void Load(const QString& text);
    QString Result() const;

    QToolBar* tbMain;
    QsciScintilla* synEdit;
    QAction* actFileNew;
    QAction* actFileOpen;
    QAction* actFileSaveAs;
    QAction* actEditCut;
    QAction* actEditCopy;
    QAction* actEditPaste;
    QDialogButtonBox* Buttons;

    void actFileNewExecute();
    void actFileOpenExecute();
    void actFileSaveAsExecute();

private:
    TModalRunner& m_modal;
};

} // namespace penwell
