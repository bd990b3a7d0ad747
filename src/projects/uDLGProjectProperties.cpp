/*
 * Edits the seven text properties of a plain project in a small form. The constructor makes the
 * fields, Load fills them and Result reads them back, with no checking or trimming in between.
 * EditProjectProperties creates the dialog for one run and leaves the running to RunDataDialog.
 */
#include "uDLGProjectProperties.h"

#include "DataDialog.h"
#include "DialogParts.h"
#include "uModal.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace penwell {

TfrmDLGProjectProperties::TfrmDLGProjectProperties(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDLGProjectProperties"));
    setWindowTitle(tr("Project Properties"));
    setMinimumWidth(420);
    auto* form = new QFormLayout;
    // Gives the order of the rows on screen. Each entry points at the member to fill, so the loop
    // below can create the field and store it; captions[] runs in parallel, so index 2 is
    // txtWebsite in one and "Website : " in the other. A new row needs an entry in both and a
    // higher loop bound.
    const std::pair<QLineEdit**, const char*> rows[] = {
        {&txtTitle, "txtTitle"},     {&txtAuthor, "txtAuthor"},     {&txtWebsite, "txtWebsite"},
        {&txtEmail, "txtEmail"},     {&txtSubject, "txtSubject"},   {&txtCategory, "txtCategory"},
        {&txtSummary, "txtSummary"}};
    const char* captions[] = {"Title : ", "Author : ", "Website : ", "E-Mail : ", "Subject : ", "Category : ",
                              "Summary : "};
    for (int i = 0; i < 7; ++i) {
        *rows[i].first = NamedLineEdit(rows[i].second, this);
        form->addRow(BoldLabel(QString::fromLatin1(captions[i]), *rows[i].first, this), *rows[i].first);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(OkCancelButtons(this));
}

void TfrmDLGProjectProperties::Load(const TProjectProperties& p)
{
    txtTitle->setText(p.Title);
    txtAuthor->setText(p.Author);
    txtWebsite->setText(p.Website);
    txtEmail->setText(p.Email);
    txtSubject->setText(p.Subject);
    txtCategory->setText(p.Category);
    txtSummary->setText(p.Summary);
}

TProjectProperties TfrmDLGProjectProperties::Result() const
{
    // The values go in by position, so they must follow the order of the members in
    // TProjectProperties, where Email comes before Website and Category before Subject. The form
    // shows both pairs the other way round, and as all are strings a swap would still compile.
    return {txtTitle->text(), txtAuthor->text(),  txtEmail->text(),  txtWebsite->text(),
            txtCategory->text(), txtSubject->text(), txtSummary->text()};
}

std::optional<TProjectProperties> EditProjectProperties(TModalRunner& modal, const QString& caption,
                                                        const TProjectProperties& shown, QWidget* parent)
{
    TfrmDLGProjectProperties dialog(parent);
    return RunDataDialog(modal, dialog, caption, shown);
}

} // namespace penwell
