/*
 * Lets the user pick one encoding from a list and, when saving, whether the file starts with a
 * byte-order mark. Load keeps the caller's choice and makes its row current. Each change of the
 * current row runs selectionChanged, which sets the OK button and the mark box from that row. The
 * filter hides rows and may move the current one, which ends in the same handler. ChooseEncoding
 * runs the dialog and hands the result back only when it was accepted and names an encoding.
 */
#include "uDLGEncoding.h"

#include "Encodings.h"
#include "uModal.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace penwell {

namespace {

// The encoding's name is stored apart from the label on screen, so lookups and results do not
// depend on how a label is worded.
constexpr int kNameRole = Qt::UserRole;

void addEncoding(QListWidget* list, const QByteArray& name)
{
    auto* item = new QListWidgetItem(EncodingLabel(name), list);
    item->setData(kNameRole, name);
}

// The UTF-16 and UTF-32 forms are read back as such only after their mark.
bool needsMark(const QByteArray& encoding)
{
    return encoding.startsWith("UTF-16") || encoding.startsWith("UTF-32");
}

} // namespace

TfrmDLGEncoding::TfrmDLGEncoding(bool forSave, QWidget* parent) : QDialog(parent), m_forSave(forSave)
{
    setObjectName(QStringLiteral("frmDLGEncoding"));
    setWindowTitle(forSave ? tr("Save with Encoding") : tr("Reopen with Encoding"));
    resize(340, 420);

    auto* label = new QLabel(forSave ? tr("Write the document in:") : tr("Read the file as:"), this);
    txtFilter = new QLineEdit(this);
    txtFilter->setObjectName(QStringLiteral("txtFilter"));
    txtFilter->setPlaceholderText(tr("Find an encoding"));
    txtFilter->setClearButtonEnabled(true);
    lstEncodings = new QListWidget(this);
    lstEncodings->setObjectName(QStringLiteral("lstEncodings"));
    label->setBuddy(lstEncodings);

    const TEncodingList& encodings = AvailableEncodings();
    for (const QByteArray& name : encodings.Common)
        addEncoding(lstEncodings, name);
    // A thin separator between the two groups. It has no flags, so it cannot be picked, and no
    // kNameRole data, so its name reads as empty; filterChanged relies on that to tell it from an
    // encoding.
    auto* line = new QListWidgetItem(lstEncodings);
    line->setFlags(Qt::NoItemFlags);
    line->setSizeHint(QSize(0, 6));
    line->setData(Qt::AccessibleTextRole, QString());
    for (const QByteArray& name : encodings.Others)
        addEncoding(lstEncodings, name);

    chkBom = new QCheckBox(tr("Start the file with a byte-order mark"), this);
    chkBom->setObjectName(QStringLiteral("chkBom"));
    chkBom->setVisible(forSave);

    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
    Buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(txtFilter);
    layout->addWidget(lstEncodings, 1);
    layout->addWidget(chkBom);
    layout->addWidget(Buttons);

    connect(lstEncodings, &QListWidget::currentItemChanged, this, [this] { selectionChanged(); });
    connect(lstEncodings, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(txtFilter, &QLineEdit::textChanged, this, &TfrmDLGEncoding::filterChanged);
    Load(TEncodingChoice());
}

void TfrmDLGEncoding::Load(const TEncodingChoice& choice)
{
    // Must come before Select: a change of row runs selectionChanged at once, and that reads
    // m_loaded to set the mark box.
    m_loaded = choice;
    if (!Select(choice.Encoding))
        Select("UTF-8");
    // Needed when the wanted row was current already: the list then reports no change, yet the Bom
    // in m_loaded may be a different one.
    selectionChanged();
}

bool TfrmDLGEncoding::Select(const QByteArray& encoding)
{
    for (int i = 0; i < lstEncodings->count(); ++i) {
        QListWidgetItem* item = lstEncodings->item(i);
        if (item->data(kNameRole).toByteArray().compare(encoding, Qt::CaseInsensitive) == 0) {
            // The filter may have hidden this row; it is shown again so that the current row can
            // be seen.
            item->setHidden(false);
            lstEncodings->setCurrentItem(item);
            lstEncodings->scrollToItem(item);
            return true;
        }
    }
    return false;
}

TEncodingChoice TfrmDLGEncoding::Result() const
{
    TEncodingChoice out;
    if (const QListWidgetItem* item = lstEncodings->currentItem())
        out.Encoding = item->data(kNameRole).toByteArray();
    // When reading, the mark is false even if selectionChanged ticked the box, which is hidden in
    // that mode.
    out.Bom = m_forSave && chkBom->isEnabled() && chkBom->isChecked();
    return out;
}

void TfrmDLGEncoding::selectionChanged()
{
    const QListWidgetItem* item = lstEncodings->currentItem();
    const QByteArray encoding = item ? item->data(kNameRole).toByteArray() : QByteArray();
    // With no current row the name is empty and OK is disabled, as happens when a filter matches
    // nothing.
    Buttons->button(QDialogButtonBox::Ok)->setEnabled(!encoding.isEmpty());
    const bool hasMark = !BomOf(encoding).isEmpty();
    chkBom->setEnabled(hasMark);
    // The box is set afresh for each row, so a tick made by hand is lost on moving away. If UTF-8
    // was loaded with Bom true, an encoding without a mark clears the box, a UTF-16 one with a
    // mark ticks it, and going back to UTF-8 ticks it again from m_loaded. Other encodings that
    // have a mark start unticked.
    if (!hasMark)
        chkBom->setChecked(false);
    else if (needsMark(encoding))
        chkBom->setChecked(true);
    else
        chkBom->setChecked(encoding.compare(m_loaded.Encoding, Qt::CaseInsensitive) == 0 && m_loaded.Bom);
}

void TfrmDLGEncoding::filterChanged(const QString& text)
{
    const QString wanted = text.trimmed();
    QListWidgetItem* first = nullptr;
    for (int i = 0; i < lstEncodings->count(); ++i) {
        QListWidgetItem* item = lstEncodings->item(i);
        const QByteArray name = item->data(kNameRole).toByteArray();
        // Encodings are matched by their visible label, in any case. An empty filter matches them
        // all, and only then does the separator show.
        const bool shown = name.isEmpty() ? wanted.isEmpty() : item->text().contains(wanted, Qt::CaseInsensitive);
        item->setHidden(!shown);
        if (shown && !first && !name.isEmpty())
            first = item;
    }
    // A current row that still matches is kept. Otherwise the first match takes over; with no
    // match, first is null, which clears the current row and so disables OK.
    if (lstEncodings->currentItem() && lstEncodings->currentItem()->isHidden())
        lstEncodings->setCurrentItem(first);
}

bool ChooseEncoding(TModalRunner& modal, QWidget* parent, bool forSave, TEncodingChoice& choice)
{
    TfrmDLGEncoding dialog(forSave, parent);
    dialog.Load(choice);
    if (modal.Exec(dialog) != QDialog::Accepted)
        return false;
    const TEncodingChoice result = dialog.Result();
    if (result.Encoding.isEmpty())
        return false;
    choice = result;
    return true;
}

} // namespace penwell
