#pragma once

// The snippet list on its tab of the project pane, and the commands that insert, make, edit
// and delete snippets.

#include <QObject>
#include <QString>

class QTabWidget;
class QToolButton;
class QTreeWidget;
class QWidget;

namespace penwell {

class TTextTools;
struct TPlatform;
class TTrashService;

struct TSnipPane {
    QTabWidget* pcProject;
    QTreeWidget* lvSnips;
    QToolButton* ToolButton26;   // new
    QToolButton* btnEditSnip;
    QToolButton* ToolButton41;   // delete
};

// Moves a file to the trash (or deletes it outright without `allowUndo`); false when the file
// is still there.
bool RecycleFile(TTrashService& trash, const QString& fileName, bool allowUndo);

class TSnipController : public QObject {
    Q_OBJECT
public:
    // `projectFile` is the current project's path, which decides whether the Folio snippets show.
    TSnipController(TPlatform& platform, QWidget* dialogParent, const TSnipPane& pane, TTextTools& textTools,
                    const QString& projectFile);

    QString FSnipsFolder;        // with a trailing separator
    QString FFolioSnipsFolder;   // the same

    void FillSnipList();
    void lvSnipsDblClick();
    void ToolButton26Click();
    void btnEditSnipClick();
    void ToolButton41Click();

    // The snippet list's row data: the full path and the image number.
    static constexpr int kImageRole = 0x0101;

private:
    QString selectedFile() const;
    // Runs the editor on `text`; true on OK, with the edited text in `text`.
    bool editText(QString& text);
    void warn(const QString& text);

    TPlatform& m_platform;
    QWidget* m_parent;
    TSnipPane m_pane;
    TTextTools& m_textTools;
    const QString& m_projectFile;
};

} // namespace penwell
