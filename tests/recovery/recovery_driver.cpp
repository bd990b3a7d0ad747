// Runs the real window for the crash test, with answers for its dialogs given here:
//   recovery_driver type plain|rich <text file>
//   recovery_driver type wren <text file> <document> <password>
//       a new document of that kind (or the encrypted document opened), the text typed key by
//       key, then "WRITTEN <recovery file>" once a snapshot is on disk; runs until killed.
//   recovery_driver restore <result file> [password]
//       starts, restores the first document offered, writes what the window then shows
//       (page, file name, modified flag, text) to the result file and closes cleanly.
//   recovery_driver list
//       starts, prints "OFFERED <n>" for the documents offered, answers "later", closes.
// The environment (XDG_CONFIG_HOME, XDG_STATE_HOME, QT_QPA_PLATFORM) is the test's.

#include "FakeDesktop.h"
#include "DocumentController.h"
#include "EditorPages.h"
#include "RecoveryController.h"
#include "uAsk.h"
#include "uDLGPassword.h"
#include "uDLGRecover.h"
#include "uMain.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>

using namespace penwell;

namespace {

class TDriverModal : public TModalRunner {
public:
    QString Password;
    bool Restore = false;
    int Offered = 0;

    int Exec(QDialog& dialog) override
    {
        const TModalShown shown = Describe(dialog);
        std::fprintf(stderr, "dialog %s: %s\n", qPrintable(shown.Kind), qPrintable(shown.Text));
        if (auto* recover = qobject_cast<TfrmDLGRecover*>(&dialog)) {
            Offered = recover->lvRecovered->topLevelItemCount();
            recover->Choose(0);
            return Restore ? int(TfrmDLGRecover::mrRestore) : int(QDialog::Rejected);
        }
        if (auto* password = qobject_cast<TfrmDLGPassword*>(&dialog)) {
            password->txtPassword->setText(Password);
            return QDialog::Accepted;
        }
        if (qobject_cast<TfrmAsk*>(&dialog))
            return mrNo;
        return QDialog::Accepted;   // the missing dictionary, and any other notice
    }
};

void type(QWidget* editor, const QString& text)
{
    for (const QChar ch : text) {
        const bool enter = ch == QLatin1Char('\n');
        QKeyEvent press(QEvent::KeyPress, enter ? Qt::Key_Return : 0, Qt::NoModifier,
                        enter ? QStringLiteral("\r") : QString(ch));
        QCoreApplication::sendEvent(editor, &press);
        QKeyEvent release(QEvent::KeyRelease, enter ? Qt::Key_Return : 0, Qt::NoModifier,
                          enter ? QStringLiteral("\r") : QString(ch));
        QCoreApplication::sendEvent(editor, &release);
        QCoreApplication::processEvents();
    }
}

int usage()
{
    std::fputs("usage: recovery_driver type|restore|list ...\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString mode = args[0];
    TFakeDesktop desk;
    TDriverModal modal;
    TPlatform platform{modal, desk.Tray, desk.Sound, desk.Url, desk.Trash, desk.Process, desk.Clock};

    if (mode == QLatin1String("type") && args.size() >= 3) {
        QFile textFile(args[2]);
        if (!textFile.open(QIODevice::ReadOnly))
            return usage();
        const QString text = QString::fromUtf8(textFile.readAll());
        if (args.size() >= 5)
            modal.Password = args[4];
        TfrmMain win(platform, {});
        win.show();
        TDocumentController& doc = win.Documents();
        if (args[1] == QLatin1String("plain"))
            doc.actFileNewTextDocumentExecute();
        else if (args[1] == QLatin1String("rich"))
            doc.actFileNewRTFDocumentExecute();
        else if (args[1] == QLatin1String("wren") && args.size() >= 5) {
            if (!doc.OpenDocument(args[3]))
                return 3;
        } else
            return usage();
        TEditorPage* editor = win.Pages().Active();
        editor->SetSelStart(int(editor->Text().size()));
        // One snapshot, once every key is in, whatever pauses a busy machine makes while typing.
        TRecoveryController& recovery = win.Recovery();
        recovery.DebounceMs = recovery.MaxDelayMs = 3600000;
        QObject::connect(&recovery, &TRecoveryController::Written, [](const QString& path) {
            std::printf("WRITTEN %s\n", qPrintable(path));
            std::fflush(stdout);
        });
        type(editor->Widget(), text);
        recovery.Snapshot();
        return app.exec();   // until killed
    }
    if (mode == QLatin1String("restore") && args.size() >= 2) {
        modal.Restore = true;
        if (args.size() >= 3)
            modal.Password = args[2];
        TfrmMain win(platform, {});
        win.show();
        QCoreApplication::processEvents();
        const TDocumentController& doc = win.Documents();
        const TEditorPages::Page page = win.Pages().Shown();
        const QString text = page == TEditorPages::pgRTFEditor ? win.Pages().rtfEdit->toPlainText()
                                                               : win.Pages().Active()->Text();
        QFile out(args[1]);
        if (!out.open(QIODevice::WriteOnly))
            return 4;
        out.write(QStringLiteral("page=%1\nfile=%2\nmodified=%3\noffered=%4\n")
                      .arg(int(page))
                      .arg(doc.FFileName)
                      .arg(doc.FModified ? 1 : 0)
                      .arg(modal.Offered)
                      .toUtf8());
        out.write(text.toUtf8());
        out.close();
        win.close();
        return 0;
    }
    if (mode == QLatin1String("list")) {
        TfrmMain win(platform, {});
        win.show();
        QCoreApplication::processEvents();
        std::printf("OFFERED %d\n", modal.Offered);
        std::fflush(stdout);
        win.close();
        return 0;
    }
    return usage();
}
