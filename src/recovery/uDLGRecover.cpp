/*
 * Shows the kept documents in a list and lets the user restore one, discard or decide later. The
 * caller fills the list, runs the dialog, then reads the result code together with the chosen row.
 * That row is an index into the entries last loaded, so the two must stay in the same order.
 */
#include "uDLGRecover.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace penwell {

TfrmDLGRecover::TfrmDLGRecover(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDLGRecover"));
    setWindowTitle(tr("Recover Unsaved Documents"));
    const QString text = tr("Penwell did not close normally. The unsaved text of these documents was kept. "
                            "A restored document opens as modified: save it to keep it.");
    setProperty("modalText", text);
    auto* label = new QLabel(text, this);
    label->setWordWrap(true);
    lvRecovered = new QTreeWidget(this);
    lvRecovered->setObjectName(QStringLiteral("lvRecovered"));
    lvRecovered->setHeaderLabels({tr("Document"), tr("Kind"), tr("Kept at")});
    lvRecovered->setRootIsDecorated(false);
    // The header stretches its last section by default; turning that off leaves the spare width to
    // the path column.
    lvRecovered->header()->setStretchLastSection(false);
    lvRecovered->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    btnRestore = new QPushButton(tr("&Restore"), this);
    btnRestore->setObjectName(QStringLiteral("btnRestore"));
    btnRestore->setDefault(true);
    btnDiscard = new QPushButton(tr("&Discard"), this);
    btnDiscard->setObjectName(QStringLiteral("btnDiscard"));
    btnLater = new QPushButton(tr("&Later"), this);
    btnLater->setObjectName(QStringLiteral("btnLater"));
    // done() closes the dialog with its own code, distinct from Qt's Accepted (1) and Rejected
    // (0).
    connect(btnRestore, &QPushButton::clicked, this, [this] { done(mrRestore); });
    connect(btnDiscard, &QPushButton::clicked, this, [this] { done(mrDiscard); });
    // Escape and closing the window also end in reject(), so leaving without a choice counts as
    // "later".
    connect(btnLater, &QPushButton::clicked, this, &QDialog::reject);
    connect(lvRecovered, &QTreeWidget::itemDoubleClicked, this, [this] { done(mrRestore); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnRestore);
    buttons->addWidget(btnDiscard);
    buttons->addWidget(btnLater);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(lvRecovered, 1);
    layout->addLayout(buttons);
    resize(640, 300);
}

// Replaces the rows, adding one per entry in the order given; the tree is not sorted, so row 2 is
// entries[2].
void TfrmDLGRecover::Load(const QList<TRecoveredEntry>& entries)
{
    lvRecovered->clear();
    const QLocale locale;
    for (const TRecoveredEntry& e : entries) {
        auto* item = new QTreeWidgetItem(lvRecovered);
        item->setText(0, e.Path.isEmpty() ? tr("Untitled") : QDir::toNativeSeparators(e.Path));
        // The tooltip gives the full path when the column is too narrow for it.
        item->setToolTip(0, item->text(0));
        item->setText(1, e.Kind);
        item->setText(2, locale.toString(e.Time.toLocalTime(), QLocale::ShortFormat));
    }
    // Done after the rows are in, since the widths come from their contents.
    lvRecovered->resizeColumnToContents(1);
    lvRecovered->resizeColumnToContents(2);
    // Preselects the first row so that Restore has a target at once; with no entries Chosen()
    // stays at -1.
    if (!entries.isEmpty())
        Choose(0);
}

int TfrmDLGRecover::Chosen() const
{
    QTreeWidgetItem* item = lvRecovered->currentItem();
    return item ? lvRecovered->indexOfTopLevelItem(item) : -1;
}

void TfrmDLGRecover::Choose(int row)
{
    lvRecovered->setCurrentItem(lvRecovered->topLevelItem(row));
}

} // namespace penwell
