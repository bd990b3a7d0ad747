/*
 * Shows document properties in a dialog with a General and a Notes page and hands back the edited
 * set. EditCTDProperties drives it: it builds the dialog, Load copies the values into the widgets,
 * the modal runner shows it, and Result reads the widgets back if the user accepted. The widgets
 * hold the only working copy, so a cancelled dialog changes nothing for the caller.
 * PropertiesToShow is a separate step that blanks default values and supplies a missing ID;
 * EditCTDProperties does not call it.
 */
#include "uDLGCTDProperties.h"

#include "DialogParts.h"
#include "uModal.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace penwell {

namespace {

// The list only suggests: the box is editable, so other values can be typed, and NoInsert keeps
// Enter from adding them to the list.
QComboBox* choice(const char* name, const QStringList& items, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(items);
    return box;
}

} // namespace

// Built on the first call and kept until the program ends, so the returned reference stays valid.
// The order here is the order in the drop-down.
const QStringList& TfrmDLGCTDProperties::Genres()
{
    static const QStringList genres{QStringLiteral("Action"),     QStringLiteral("Adventure"), QStringLiteral("Romance"),
                                    QStringLiteral("Humour"),     QStringLiteral("Historical"), QStringLiteral("Erotica"),
                                    QStringLiteral("Other")};
    return genres;
}

const QStringList& TfrmDLGCTDProperties::Ratings()
{
    static const QStringList ratings{QStringLiteral("K"), QStringLiteral("K+"), QStringLiteral("T"),
                                     QStringLiteral("M"), QStringLiteral("MA")};
    return ratings;
}

// Each widget gets a parent, which deletes it, so the class needs no clean-up of its own for them.
TfrmDLGCTDProperties::TfrmDLGCTDProperties(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDLGCTDProperties"));
    setWindowTitle(tr("CTD File Properties"));
    setMinimumWidth(480);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    tsGeneral = new QWidget(PageControl1);
    tsGeneral->setObjectName(QStringLiteral("tsGeneral"));
    tsNotes = new QWidget(PageControl1);
    tsNotes->setObjectName(QStringLiteral("tsNotes"));
    PageControl1->addTab(tsGeneral, tr("General"));
    PageControl1->addTab(tsNotes, tr("Notes"));

    txtTitle = NamedLineEdit("txtTitle", tsGeneral);
    txtAuthor = NamedLineEdit("txtAuthor", tsGeneral);
    txtWebsite = NamedLineEdit("txtWebsite", tsGeneral);
    txtEmail = NamedLineEdit("txtEmail", tsGeneral);
    txtSubject = NamedLineEdit("txtSubject", tsGeneral);
    txtCategory = NamedLineEdit("txtCategory", tsGeneral);
    txtTags = NamedLineEdit("txtTags", tsGeneral);
    cboGenre = choice("cboGenre", Genres(), tsGeneral);
    txtSummary = NamedLineEdit("txtSummary", tsGeneral);
    cboRating = choice("cboRating", Ratings(), tsGeneral);
    txtGUIID = NamedLineEdit("txtGUIID", tsGeneral);
    // Read-only for the user, but setText still works, so the ID changes only through Load and the
    // button beside it.
    txtGUIID->setReadOnly(true);
    txtGUIID->setBackgroundRole(QPalette::Button);
    txtGUIID->setStyleSheet(QStringLiteral("QLineEdit { background: palette(button); }"));
    btnRegenGUIID = new QToolButton(tsGeneral);
    btnRegenGUIID->setObjectName(QStringLiteral("btnRegenGUIID"));
    btnRegenGUIID->setText(QStringLiteral("..."));
    btnRegenGUIID->setToolTip(tr("Make a new ID"));
    // A form row takes one field widget, so the ID and its button are put together in a plain
    // container that serves as the field.
    auto* idRow = new QWidget(tsGeneral);
    auto* idLayout = new QHBoxLayout(idRow);
    idLayout->setContentsMargins(0, 0, 0, 0);
    idLayout->setSpacing(2);
    txtGUIID->setParent(idRow);
    btnRegenGUIID->setParent(idRow);
    // The stretch of 1 gives spare width to the ID, while the button keeps its own size.
    idLayout->addWidget(txtGUIID, 1);
    idLayout->addWidget(btnRegenGUIID);

    auto* form = new QFormLayout(tsGeneral);
    form->addRow(BoldLabel(tr("Title : "), txtTitle, tsGeneral), txtTitle);
    form->addRow(BoldLabel(tr("Author : "), txtAuthor, tsGeneral), txtAuthor);
    form->addRow(BoldLabel(tr("Website : "), txtWebsite, tsGeneral), txtWebsite);
    form->addRow(BoldLabel(tr("E-Mail : "), txtEmail, tsGeneral), txtEmail);
    form->addRow(BoldLabel(tr("Subject : "), txtSubject, tsGeneral), txtSubject);
    form->addRow(BoldLabel(tr("Category : "), txtCategory, tsGeneral), txtCategory);
    form->addRow(BoldLabel(tr("Tags : "), txtTags, tsGeneral), txtTags);
    form->addRow(BoldLabel(tr("Genre : "), cboGenre, tsGeneral), cboGenre);
    form->addRow(BoldLabel(tr("Summary : "), txtSummary, tsGeneral), txtSummary);
    form->addRow(BoldLabel(tr("Rating : "), cboRating, tsGeneral), cboRating);
    // The label is given the edit itself, but the row holds the container, or the button would be
    // left out of the form.
    form->addRow(BoldLabel(tr("ID : "), txtGUIID, tsGeneral), idRow);

    memNotes = new QPlainTextEdit(tsNotes);
    memNotes->setObjectName(QStringLiteral("memNotes"));
    memNotes->setLineWrapMode(QPlainTextEdit::NoWrap);   // both scroll bars
    // Tab types a tab character into the notes instead of moving to the next widget.
    memNotes->setTabChangesFocus(false);
    auto* notesLayout = new QVBoxLayout(tsNotes);
    notesLayout->addWidget(BoldLabel(tr("Notes : "), memNotes, tsNotes));
    notesLayout->addWidget(memNotes, 1);

    Buttons = OkCancelButtons(this);
    connect(btnRegenGUIID, &QToolButton::clicked, this, &TfrmDLGCTDProperties::btnRegenGUIIDClick);

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(PageControl1, 1);
    outer->addWidget(Buttons);
}

// Overwrites every field, so nothing from an earlier Load remains.
void TfrmDLGCTDProperties::Load(const TSectionedProperties& p)
{
    txtTitle->setText(p.Title);
    txtAuthor->setText(p.Author);
    txtWebsite->setText(p.Website);
    txtEmail->setText(p.EMail);
    txtSubject->setText(p.Subject);
    txtCategory->setText(p.Category);
    txtTags->setText(p.Tags);
    // Sets the text and not an index, so a stored genre outside the list, such as "Mystery", is
    // shown unchanged and comes back through currentText.
    cboGenre->setEditText(p.Genre);
    txtSummary->setText(p.Summary);
    cboRating->setEditText(p.Rating);
    txtGUIID->setText(p.GUIID);
    // One list entry becomes one line; Result splits at the same character, so "a", "" and "b"
    // return as the same three entries.
    memNotes->setPlainText(p.Notes.join(QLatin1Char('\n')));
}

TSectionedProperties TfrmDLGCTDProperties::Result() const
{
    TSectionedProperties p;
    p.Title = txtTitle->text();
    p.Author = txtAuthor->text();
    p.Website = txtWebsite->text();
    p.EMail = txtEmail->text();
    p.Subject = txtSubject->text();
    p.Category = txtCategory->text();
    p.Tags = txtTags->text();
    p.Genre = cboGenre->currentText();
    p.Summary = txtSummary->text();
    p.Rating = cboRating->currentText();
    p.GUIID = txtGUIID->text();
    const QString notes = memNotes->toPlainText();
    // Splitting an empty string would give a list with one empty entry, so empty notes would come
    // back as one blank line instead of none.
    if (!notes.isEmpty())
        p.Notes = notes.split(QLatin1Char('\n'));
    return p;
}

// Replaces only the ID on show; it reaches the caller through Result, and Cancel drops it.
void TfrmDLGCTDProperties::btnRegenGUIIDClick()
{
    txtGUIID->setText(NewGUIDString());
}

// Works on its own copy, so the caller's properties keep their values.
TSectionedProperties PropertiesToShow(TSectionedProperties p, const QString& userName)
{
    // An author equal to the user name, in any letter case, is shown as blank: "ANNA" is cleared
    // for the user "anna", "Anna B" is not.
    if (p.Author.compare(userName, Qt::CaseInsensitive) == 0)
        p.Author.clear();
    // Only the bare prefix counts as unset; an address with anything after it stays.
    if (p.Website.compare(QLatin1String("http://"), Qt::CaseInsensitive) == 0)
        p.Website.clear();
    // An ID already present is kept, so showing the properties does not by itself give a document
    // a new one.
    if (p.GUIID.isEmpty())
        p.GUIID = NewGUIDString();
    return p;
}

// Returns nullopt for every outcome but Accepted, so a caller can tell a cancelled dialog from one
// accepted without edits.
std::optional<TSectionedProperties> EditCTDProperties(TModalRunner& modal, const TSectionedProperties& shown,
                                                      QWidget* parent)
{
    TfrmDLGCTDProperties dialog(parent);
    dialog.Load(shown);
    if (modal.Exec(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.Result();
}

} // namespace penwell
