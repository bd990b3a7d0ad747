/*
 * Builds a search-and-replace dialog and moves its settings in and out as one TReplaceChoice: Load
 * writes the choice into the widgets and Result reads it back. No searching or replacing happens
 * here.
 */
#include "uDLGMemoReplace.h"

#include "ReplaceDialogParts.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QListWidget>

namespace penwell {

namespace {
// Positions in CheckListBox1, counted from 0, so they must follow the order of the captions given
// in the constructor: kReplaceAll is 1, "Replace All".
enum { kMatchCase, kReplaceAll, kWholeDocument };
}

TfrmDLGReplace::TfrmDLGReplace(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDLGReplace"));
    setWindowTitle(QStringLiteral("Search and Replace"));
    QFormLayout* form = ReplaceDialogForm(this);
    txtSearchText = ReplaceDialogField(this, form, "txtSearchText", QStringLiteral("Search Text : "));
    txtReplaceText = ReplaceDialogField(this, form, "txtReplaceText", QStringLiteral("Replace With : "));
    CheckListBox1 = ReplaceDialogOptions(this, form, "CheckListBox1",
                                         {QStringLiteral("Match Case"), QStringLiteral("Replace All"),
                                          QStringLiteral("Whole Document")});
    // Starts from the defaults of TReplaceChoice; this must come last, since Load uses the widgets
    // created above.
    Load(TReplaceChoice());
}

void TfrmDLGReplace::Load(const TReplaceChoice& choice)
{
    txtSearchText->setText(choice.SearchText);
    txtReplaceText->setText(choice.ReplaceText);
    SetOptionChecked(CheckListBox1, kMatchCase, choice.MatchCase);
    SetOptionChecked(CheckListBox1, kReplaceAll, choice.ReplaceAll);
    SetOptionChecked(CheckListBox1, kWholeDocument, choice.WholeDocument);
}

// Texts are returned exactly as typed, untrimmed and possibly empty, so the caller must handle an
// empty search text.
TReplaceChoice TfrmDLGReplace::Result() const
{
    TReplaceChoice c;
    c.SearchText = txtSearchText->text();
    c.ReplaceText = txtReplaceText->text();
    c.MatchCase = OptionChecked(CheckListBox1, kMatchCase);
    c.ReplaceAll = OptionChecked(CheckListBox1, kReplaceAll);
    c.WholeDocument = OptionChecked(CheckListBox1, kWholeDocument);
    return c;
}

} // namespace penwell
