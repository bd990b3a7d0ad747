#pragma once

// The offer at start to restore documents whose unsaved text outlived a crash: one row per
// recovery file with the document's path (or "Untitled"), its kind and when it was kept.

#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QString>

class QTreeWidget;
class QPushButton;

namespace penwell {

struct TRecoveredEntry {
    QString Path;    // empty: untitled
    QString Kind;
    QDateTime Time;
};

class TfrmDLGRecover : public QDialog {
    Q_OBJECT
public:
    // Result codes besides Rejected, which means "later".
    enum { mrRestore = 100, mrDiscard = 101 };

    explicit TfrmDLGRecover(QWidget* parent = nullptr);
    void Load(const QList<TRecoveredEntry>& entries);
    // The row chosen, -1 when none.
    int Chosen() const;
    void Choose(int row);

    QTreeWidget* lvRecovered;
    QPushButton* btnRestore;
    QPushButton* btnDiscard;
    QPushButton* btnLater;
};

} // namespace penwell
