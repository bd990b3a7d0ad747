/*
 * Serves a flat list of paths to a view as three columns, cutting name, kind and folder out of the
 * path whenever a cell is asked for. A set of the same paths answers Contains; it is built on the
 * first question and from then on follows each change until SetPaths drops it.
 */
#include "ProjectEntries.h"

#include "DocumentKinds.h"

#include <QDir>

#include <algorithm>

namespace penwell {

int TProjectEntries::rowCount(const QModelIndex& parent) const
{
    // Entries have no children; a valid parent must give 0, or a tree view would show the list
    // again below each row.
    return parent.isValid() ? 0 : int(m_paths.size());
}

int TProjectEntries::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant TProjectEntries::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_paths.size())
        return {};
    const QString& path = m_paths[index.row()];
    if (role == PathRole)
        return path;
    if (role == Qt::DecorationRole && index.column() == 0) {
        if (m_icon.isNull())
            const_cast<QIcon&>(m_icon) = QIcon::fromTheme(QStringLiteral("text-x-generic"));
        return m_icon;
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    // "/docs/a.txt" gives "a.txt" and "/docs/"; a bare "a.txt" has no slash, so the position is
    // -1, the whole text is the name and the folder reads "./".
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    switch (index.column()) {
    case 0: return path.mid(slash + 1);
    case 1: return DocumentKindName(ExtractExtension(path));
    default: return QDir::toNativeSeparators(slash < 0 ? QStringLiteral("./") : path.left(slash + 1));
    }
}

QVariant TProjectEntries::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char* const names[] = {"Filename", "Type", "Path"};
    return section >= 0 && section < 3 ? QString::fromLatin1(names[section]) : QVariant();
}

bool TProjectEntries::Contains(const QString& path) const
{
    if (!m_knownValid) {
        m_known = QSet<QString>(m_paths.cbegin(), m_paths.cend());
        m_knownValid = true;
    }
    return m_known.contains(path);
}

void TProjectEntries::SetPaths(const QStringList& paths)
{
    beginResetModel();
    m_paths = paths;
    m_known.clear();
    m_knownValid = false;
    endResetModel();
}

void TProjectEntries::Append(const QString& path)
{
    beginInsertRows({}, int(m_paths.size()), int(m_paths.size()));
    m_paths << path;
    // Before the first question there is no set to maintain; Contains will build it from the full
    // list.
    if (m_knownValid)
        m_known.insert(path);
    endInsertRows();
}

void TProjectEntries::RemoveRows(QList<int> rows)
{
    // Highest row first, so removing 5 leaves 2 where it was. Repeats are dropped, since a second
    // removal of 5 would take the entry that moved into its place.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (const int row : rows) {
        beginRemoveRows({}, row, row);
        const QString gone = m_paths.takeAt(row);
        // Correct only because the list holds no repeats; with a second copy left, Contains would
        // deny a path still listed.
        if (m_knownValid)
            m_known.remove(gone);
        endRemoveRows();
    }
}

} // namespace penwell
