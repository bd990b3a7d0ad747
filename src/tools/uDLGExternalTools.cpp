/*
 * Edits the external tools, with their titles in a list on the left and one tool's fields on the
 * right. FEditIndex is the row the fields belong to, or -1 for none, and need not be the selected
 * row. lbToolsClick is the hub: it stores the fields through storeEdited, moves FEditIndex to the
 * selected row and loads that tool from the settings. m_selecting silences the list's change
 * signal while code moves the selection. FormShow has to run before the dialog is used, since it
 * fills the list and loads the first tool.
 */
#include "uDLGExternalTools.h"

#include "SettingsFile.h"
#include "ThemeIcon.h"
#include "uAsk.h"
#include "uModal.h"
#include "uSystem.h"
#include "uWarning.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace penwell {

namespace {

const QString kCaption = QStringLiteral("Penwell");

QLineEdit* lineEdit(QWidget* parent, const char* name, const char* hint)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setPlaceholderText(QString::fromLatin1(hint));
    return edit;
}

// Puts `edit` and a new "..." button side by side. The layout moves `edit` under the row widget,
// and `button` is an out parameter, so it is usable only after this call.
QWidget* withButton(QWidget* parent, QLineEdit* edit, QToolButton*& button, const char* name)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    button = new QToolButton(row);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(QStringLiteral("..."));
    layout->addWidget(edit, 1);
    layout->addWidget(button);
    return row;
}

// An empty folder stays empty because that means no folder; adding a separator would turn it into
// a path.
QString withTrailingSeparator(const QString& folder)
{
    return folder.isEmpty() ? folder : AddTrailingBackslash(folder);
}

} // namespace

TfrmDLGExternalTools::TfrmDLGExternalTools(TModalRunner& modal, TSettingsFile& settings, QWidget* parent)
    : QDialog(parent), m_modal(modal), m_settings(settings)
{
    setObjectName(QStringLiteral("frmDLGExternalTools"));
    setWindowTitle(QStringLiteral("External Tools"));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    tbTools = new QToolBar(this);
    tbTools->setObjectName(QStringLiteral("tbTools"));
    tbTools->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    const auto action = [this](const char* name, const char* caption, const char* keys, const char* icon) {
        auto* a = new QAction(ThemeIcon(QString::fromLatin1(icon)), QString::fromLatin1(caption), this);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(QKeySequence(QString::fromLatin1(keys)));
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // With this shortcut context the keys work while the action's widget or a child of it has
        // focus. Adding the action to the dialog covers the list and the fields; the toolbar alone
        // would not.
        addAction(a);
        tbTools->addAction(a);
        return a;
    };
    actToolsAdd = action("actToolsAdd", "&Add", "Ctrl+A", "list-add");
    actToolsEdit = action("actToolsEdit", "Edit", "Ctrl+Return", "document-edit");
    actToolsDelete = action("actToolsDelete", "Delete", "Ctrl+Del", "list-remove");
    actToolsSaveCurrent = action("actToolsSaveCurrent", "&Save Current", "Ctrl+S", "document-save");
    connect(actToolsAdd, &QAction::triggered, this, &TfrmDLGExternalTools::actToolsAddExecute);
    connect(actToolsEdit, &QAction::triggered, this, &TfrmDLGExternalTools::actToolsEditExecute);
    connect(actToolsDelete, &QAction::triggered, this, &TfrmDLGExternalTools::actToolsDeleteExecute);
    connect(actToolsSaveCurrent, &QAction::triggered, this, &TfrmDLGExternalTools::actToolsSaveCurrentExecute);

    lbTools = new QListWidget(this);
    lbTools->setObjectName(QStringLiteral("lbTools"));
    connect(lbTools, &QListWidget::itemClicked, this, [this] { lbToolsClick(); });
    // Keys move the selection too; the fields follow it as a click would.
    connect(lbTools, &QListWidget::currentRowChanged, this, [this](int row) {
        // On a mouse click this runs first and moves FEditIndex, and itemClicked then calls
        // lbToolsClick for the same row. A row of -1 means no current item, and m_selecting marks
        // moves made by selectRow or a delete.
        if (!m_selecting && row >= 0 && row != FEditIndex)
            lbToolsClick();
    });

    txtTitle = lineEdit(this, "txtTitle", "Enter a title");
    feEXEFilename = lineEdit(this, "feEXEFilename", "Select or enter the EXE Filename");
    txtParams = lineEdit(this, "txtParams", "Enter parameters");
    deDirectory = lineEdit(this, "deDirectory", "Select or Enter Directory to Run In");
    lbOptions = new QListWidget(this);
    lbOptions->setObjectName(QStringLiteral("lbOptions"));
    // Rows 0 to 4 are read and written by number in Fields and SetFields, so a new option or
    // another order has to change there too.
    for (const char* option : {"Wait for Completion ?", "Save Editor First ?", "Save Project First ?",
                               "Reload Editor After Run ? ", "Reload Project After Run ? "}) {
        auto* item = new QListWidgetItem(QString::fromLatin1(option), lbOptions);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }
    lbOptions->setMaximumHeight(110);
    memMacros = new QPlainTextEdit(this);
    memMacros->setObjectName(QStringLiteral("memMacros"));
    memMacros->setReadOnly(true);
    memMacros->setPlainText(QStringLiteral("#EditorFile# - The Current Editor Filename\n"
                                           "#ProjectFile# - The Current Project Filename\n"
                                           "#ProjectDir# - The Current Project Directory\n"
                                           "#EditorDir# - The Current Editor File Directory"));
    memMacros->setMaximumHeight(80);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Title : "), txtTitle);
    form->addRow(QStringLiteral("EXE Filename : "), withButton(this, feEXEFilename, btnEXEFilename, "btnEXEFilename"));
    form->addRow(QStringLiteral("Parameters : "), txtParams);
    form->addRow(QStringLiteral("Directory : "), withButton(this, deDirectory, btnDirectory, "btnDirectory"));
    form->addRow(QStringLiteral("Options : "), lbOptions);
    form->addRow(QStringLiteral("Parameter Macro's : "), memMacros);

    connect(btnEXEFilename, &QToolButton::clicked, this, [this] {
        TFileDialogOptions o;
        o.Title = QStringLiteral("Select EXE Filename");
        // Programs carry no extension here.
        o.Filter = QStringLiteral("Application Files|*");
        o.FileName = feEXEFilename->text();
        const QString chosen = PromptOpenFile(m_modal, this, o);
        if (!chosen.isEmpty())
            feEXEFilename->setText(chosen);
    });
    connect(btnDirectory, &QToolButton::clicked, this, [this] {
        const QString chosen =
            PromptFolder(m_modal, this, QStringLiteral("Select Directory to Run In"), deDirectory->text());
        if (!chosen.isEmpty())
            deDirectory->setText(chosen);
    });

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* left = new QVBoxLayout;
    left->addWidget(tbTools);
    left->addWidget(lbTools, 1);
    auto* top = new QHBoxLayout;
    top->addLayout(left, 2);
    top->addLayout(form, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);
    resize(720, 420);
    setFixedSize(sizeHint().expandedTo(QSize(720, 420)));
}

TToolDefinition TfrmDLGExternalTools::Fields() const
{
    TToolDefinition t;
    t.Title = txtTitle->text();
    t.EXEFilename = feEXEFilename->text();
    t.Params = txtParams->text();
    t.Directory = withTrailingSeparator(deDirectory->text());
    const auto checked = [this](int row) { return lbOptions->item(row)->checkState() == Qt::Checked; };
    t.Wait = checked(0);
    t.SaveEditor = checked(1);
    t.SaveProject = checked(2);
    t.ReloadEditor = checked(3);
    t.ReloadProject = checked(4);
    return t;
}

void TfrmDLGExternalTools::SetFields(const TToolDefinition& t)
{
    txtTitle->setText(t.Title);
    feEXEFilename->setText(t.EXEFilename);
    txtParams->setText(t.Params);
    deDirectory->setText(withTrailingSeparator(t.Directory));
    const bool options[] = {t.Wait, t.SaveEditor, t.SaveProject, t.ReloadEditor, t.ReloadProject};
    for (int row = 0; row < 5; ++row)
        lbOptions->item(row)->setCheckState(options[row] ? Qt::Checked : Qt::Unchecked);
}

void TfrmDLGExternalTools::clearFields()
{
    SetFields({});
}

QStringList TfrmDLGExternalTools::titles() const
{
    QStringList out;
    for (int i = 0; i < lbTools->count(); ++i)
        out << lbTools->item(i)->text();
    return out;
}

// Moves the selection without loading or storing anything, because the change signal is ignored
// meanwhile. Callers that want the fields to follow call lbToolsClick themselves.
void TfrmDLGExternalTools::selectRow(int row)
{
    m_selecting = true;
    lbTools->setCurrentRow(row);
    // Current row and selection are separate in Qt, and lbToolsClick asks for both.
    if (row < 0)
        lbTools->clearSelection();
    m_selecting = false;
}

void TfrmDLGExternalTools::FormShow()
{
    // Set before the list is touched, so that the lbToolsClick below finds nothing to store and
    // only loads the first tool. With no tools it returns at once.
    FEditIndex = -1;
    QStringList list;
    m_settings.Use([&](TBigIniFile& ini) { list = ReadToolTitles(ini); });
    lbTools->clear();
    lbTools->addItems(list);
    if (!list.isEmpty())
        selectRow(0);
    lbToolsClick();
}

// Writes the fields to the settings under the tool at FEditIndex, and does nothing when they
// belong to none. A blank or taken title falls back to the old one while the other fields are
// still stored.
void TfrmDLGExternalTools::storeEdited()
{
    if (FEditIndex < 0 || FEditIndex >= lbTools->count())
        return;
    QStringList list = titles();
    const QString old = list[FEditIndex];
    TToolDefinition tool = Fields();
    if (tool.Title.trimmed().isEmpty()) {
        tool.Title = old;
    } else if (tool.Title != old) {
        const int other = FindToolTitle(list, tool.Title);
        // Letter case is ignored in the search, so changing "make" to "Make" finds the tool itself
        // at FEditIndex and is allowed, while the name of another row is refused.
        if (other >= 0 && other != FEditIndex) {
            ShowWarning(m_modal, kCaption, QStringLiteral("That name isn't unique!"), this);
            tool.Title = old;
        }
    }
    list[FEditIndex] = tool.Title;
    m_settings.Use([&](TBigIniFile& ini) {
        // A renamed tool takes its keys along, so the menu finds them under the new title.
        if (tool.Title != old)
            ini.EraseSection(ToolSection(old));
        WriteTool(ini, ToolSection(tool.Title), tool);
        WriteToolTitles(ini, list);
    });
    // lbToolsClick builds the section name from this text, so it has to carry the new title before
    // the tool is read again.
    lbTools->item(FEditIndex)->setText(tool.Title);
}

void TfrmDLGExternalTools::lbToolsClick()
{
    const int row = lbTools->currentRow();
    if (row < 0 || !lbTools->item(row)->isSelected())
        return;
    // Must come before FEditIndex moves: going from row 0 to row 2, the fields still hold tool 0
    // and would otherwise be written over tool 2. When both are the same row, this saves the tool
    // and the code below reads it back.
    storeEdited();
    clearFields();
    FEditIndex = row;
    TToolDefinition tool;
    m_settings.Use([&](TBigIniFile& ini) { tool = ReadTool(ini, ToolSection(lbTools->item(row)->text())); });
    SetFields(tool);
}

void TfrmDLGExternalTools::actToolsAddExecute()
{
    clearFields();
    // The cleared fields belong to no tool now, so nothing may store them over one.
    FEditIndex = -1;
    selectRow(-1);
    const QString title = InputBox(m_modal, this, kCaption, QStringLiteral("Enter Tool Title (Unique): "), QString());
    if (title.trimmed().isEmpty())
        return;
    QStringList list = titles();
    if (FindToolTitle(list, title) >= 0) {
        ShowWarning(m_modal, kCaption, QStringLiteral("That name isn't unique!"), this);
        return;
    }
    txtTitle->setText(title);
    list << title;
    // Only the title list is written now; the tool's own section follows when storeEdited next
    // runs for this row.
    m_settings.Use([&](TBigIniFile& ini) { WriteToolTitles(ini, list); });
    lbTools->addItem(title);
    FEditIndex = lbTools->count() - 1;
    selectRow(FEditIndex);
}

void TfrmDLGExternalTools::actToolsEditExecute()
{
    lbToolsClick();
}

void TfrmDLGExternalTools::actToolsDeleteExecute()
{
    const int row = lbTools->currentRow();
    if (row < 0 || !lbTools->item(row)->isSelected())
        return;
    if (AskYesNo(m_modal, QStringLiteral("Are you sure?"), this) == mrNo)
        return;
    const QString title = lbTools->item(row)->text();
    if (title.isEmpty())
        return;
    // Taken while the item is still in the widget, so `row` means the same in both.
    QStringList list = titles();
    list.removeAt(row);
    m_settings.Use([&](TBigIniFile& ini) {
        ini.EraseSection(ToolSection(title));
        WriteToolTitles(ini, list);
    });
    // Removing the current row makes the list pick another, and its signal would reach storeEdited
    // with the deleted tool's fields still in place and could write them back.
    m_selecting = true;
    delete lbTools->takeItem(row);
    m_selecting = false;
    // The fields keep showing the tool they belong to, wherever it stands now.
    if (row == FEditIndex) {
        clearFields();
        FEditIndex = -1;
    } else if (row < FEditIndex) {
        // Editing row 3 and deleting row 1 moves the edited tool to row 2. Deleting a later row
        // leaves the index as it is.
        --FEditIndex;
    }
    selectRow(FEditIndex);
}

// The fields always belong to the tool at FEditIndex (or to none), so Save Current stores them
// there and never into another selected row.
void TfrmDLGExternalTools::actToolsSaveCurrentExecute()
{
    // After this the current row equals FEditIndex, so lbToolsClick stores the fields and reads
    // the same tool back. At -1 there is nothing to store, and it just loads the selected row, if
    // there is one.
    if (FEditIndex >= 0)
        selectRow(FEditIndex);
    lbToolsClick();
}

// OK keeps what the fields show; Cancel drops it.
void TfrmDLGExternalTools::accept()
{
    // Comes before the base call closes the dialog. Tools edited earlier were stored when the
    // selection left them, so just the one now shown remains.
    storeEdited();
    QDialog::accept();
}

} // namespace penwell
