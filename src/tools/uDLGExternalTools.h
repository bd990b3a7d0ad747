#pragma once

// The external tools dialog: the list of tools on the left, the shown tool's fields on the
// right. Definitions reach the settings file when another tool is clicked, on Save Current,
// Edit, Add and Delete, and on OK.

#include "ExternalTools.h"

#include <QDialog>

class QAction;
class QListWidget;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolBar;
class QToolButton;

namespace penwell {

class TModalRunner;
class TSettingsFile;

class TfrmDLGExternalTools : public QDialog {
    Q_OBJECT
public:
    TfrmDLGExternalTools(TModalRunner& modal, TSettingsFile& settings, QWidget* parent = nullptr);

    // The list position of the tool whose definition the fields show; -1 when none.
    int FEditIndex = -1;

    TToolDefinition Fields() const;
    void SetFields(const TToolDefinition& tool);

    void FormShow();
    void lbToolsClick();
    void actToolsAddExecute();
    void actToolsEditExecute();
    void actToolsDeleteExecute();
    void actToolsSaveCurrentExecute();
    void accept() override;

    QToolBar* tbTools;
    QAction* actToolsAdd;
    QAction* actToolsEdit;
    QAction* actToolsDelete;
    QAction* actToolsSaveCurrent;
    QListWidget* lbTools;
    QLineEdit* txtTitle;
    QLineEdit* feEXEFilename;
    QToolButton* btnEXEFilename;
    QLineEdit* txtParams;
    QLineEdit* deDirectory;
    QToolButton* btnDirectory;
    QListWidget* lbOptions;
    QPlainTextEdit* memMacros;
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    QStringList titles() const;
    void clearFields();
    // Writes the fields into the tool at FEditIndex, moving its section when its title changed.
    void storeEdited();
    void selectRow(int row);

    TModalRunner& m_modal;
    TSettingsFile& m_settings;
    bool m_selecting = false;
};

} // namespace penwell
