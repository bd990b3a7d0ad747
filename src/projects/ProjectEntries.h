#pragma once

// The entries of a plain project as lvProject shows them: file name, kind and folder, worked
// out only for the rows on screen, so a project of many thousands of files opens at once.

#include <QAbstractTableModel>
#include <QIcon>
#include <QSet>
#include <QStringList>

namespace penwell {

class TProjectEntries : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int PathRole = Qt::UserRole;   // the full path, the entry's identity

    using QAbstractTableModel::QAbstractTableModel;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const QStringList& Paths() const { return m_paths; }
    const QString& Path(int row) const { return m_paths[row]; }
    // Exact comparison: Linux file names keep their case, so paths differing only in case
    // name two files.
    bool Contains(const QString& path) const;
    // The list must hold no repeats (DistinctEntries).
    void SetPaths(const QStringList& paths);
    void Append(const QString& path);
    void RemoveRows(QList<int> rows);

private:
    QStringList m_paths;
    // Built at the first question, so that loading a big project hashes its paths only once.
    mutable QSet<QString> m_known;
    mutable bool m_knownValid = false;
    QIcon m_icon;
};

} // namespace penwell
