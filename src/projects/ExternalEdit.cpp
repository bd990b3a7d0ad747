/*
 * Sends the text of an editor through an external program by way of a temporary file and puts the
 * result back. RunExternalEdit checks the program, writes the file, notes caret and scroll
 * position, starts the process and waits in a modal dialog; only then does it read the file and
 * replace the text. Each early return leaves the editor untouched. The temporary folder is
 * declared before the process, so it is removed after the process object is gone.
 */
#include "ExternalEdit.h"

#include "BigText.h"
#include "Markup.h"
#include "OutputLog.h"
#include "uDesktop.h"
#include "uModal.h"
#include "uWarning.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <Qsci/qsciscintilla.h>

namespace penwell {

TfrmDLGProofWait::TfrmDLGProofWait(QProcess& process, QWidget* parent)
    : TProgramWaitDialog(process, QStringLiteral("Penwell"), tr("Waiting for the proofing program to finish..."),
                         parent)
{
    setObjectName(QStringLiteral("frmDLGProofWait"));
}

QString ProofFileName(const QString& chapterTitle)
{
    return RemoveIllegalChars(chapterTitle) + QStringLiteral(".txt");
}

void RunExternalEdit(TPlatform& platform, QWidget* parent, TOutputLog& log, QsciScintilla* memo,
                     const QString& proofExe, const QString& chapterTitle)
{
    if (proofExe.isEmpty()) {
        ShowWarning(platform.Modal, QStringLiteral("Penwell"),
                    QStringLiteral("No External Proofing Tool Set!\n\rYou can do this via the settings menu"), parent);
        return;
    }
    if (!QFileInfo(proofExe).isFile()) {
        ShowWarning(platform.Modal, QStringLiteral("Penwell"), QStringLiteral("External Proofing Not Found!"), parent);
        return;
    }
    // A folder of our own (mode 0700) keeps the chapter from other users; it goes with its file.
    QTemporaryDir folder;
    const QString fileName = folder.filePath(ProofFileName(chapterTitle));
    QFile out(fileName);
    // The order of these calls counts: the permissions are narrowed before any text is written,
    // and the flush makes a full disk show up here, before the program could read a file cut
    // short.
    if (!folder.isValid() || !out.open(QIODevice::WriteOnly) ||
        !out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) || !WriteLines(memo, out) ||
        !out.flush()) {
        ShowWarning(platform.Modal, QStringLiteral("Penwell"),
                    QStringLiteral("Unable to write the chapter for the proofing program:\n\r") + out.errorString(),
                    parent);
        return;
    }
    out.close();

    // Noted before the text is replaced, because these values describe the old text and the
    // replacement loses them.
    const bool endedWithBreak = TextBytes(memo).endsWith('\n');
    const int firstLine = memo->firstVisibleLine();
    const int xOffset = memo->SendScintilla(QsciScintilla::SCI_GETXOFFSET);
    const long caret = memo->SendScintilla(QsciScintilla::SCI_GETCURRENTPOS);

    QProcess program;
    program.setProgram(proofExe);
    // The path is one list entry, so a title with spaces still arrives as a single argument.
    program.setArguments({fileName});
    program.setProcessChannelMode(QProcess::SeparateChannels);
    program.start();
    if (!program.waitForStarted(10000)) {
        ShowWarning(platform.Modal, QStringLiteral("Penwell"),
                    QStringLiteral("The proofing program could not be started:\n\r") + program.errorString(), parent);
        return;
    }
    TfrmDLGProofWait wait(program, parent);
    const int answer = platform.Modal.Exec(wait);
    // Both conditions are needed: a program that had already ended when the user cancelled has
    // left its result, which is then read back as usual.
    if (program.state() != QProcess::NotRunning && answer != QDialog::Accepted) {
        program.kill();
        program.waitForFinished(5000);
        log.AddOutputLine(QStringLiteral("The proofing program was stopped; the chapter is as it was."));
        return;
    }
    program.waitForFinished(-1);
    const QString output = QString::fromLocal8Bit(program.readAllStandardOutput()).trimmed();
    // The log gets a single line: output of "ok", CR, LF, "2 fixes" is entered as "ok 2 fixes".
    log.AddOutputLine(QString(output).replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r')));

    QFile back(fileName);
    if (!back.open(QIODevice::ReadOnly)) {
        ShowWarning(platform.Modal, QStringLiteral("orrFolio"), QStringLiteral("Unable to reload file!"), parent);
        return;
    }
    QString text = QString::fromUtf8(back.readAll());
    // CR LF pairs go first, as otherwise each would turn into two breaks. The check for a final
    // break below relies on this too, since it looks for a plain newline.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Every line was written with its break; the text ends in one only if it did before.
    if (!endedWithBreak && text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    // One undo step takes the program's changes back.
    const QByteArray bytes = text.toUtf8();
    memo->SendScintilla(QsciScintilla::SCI_BEGINUNDOACTION);
    memo->SendScintilla(QsciScintilla::SCI_SETTEXT, 0ul, bytes.constData());
    memo->SendScintilla(QsciScintilla::SCI_ENDUNDOACTION);
    const long length = memo->SendScintilla(QsciScintilla::SCI_GETLENGTH);
    // The caret is a byte offset and the text may have shrunk: 500 in a text now 420 bytes long
    // becomes 420. Going there can scroll the view, so the scroll position is restored after it.
    memo->SendScintilla(QsciScintilla::SCI_GOTOPOS, static_cast<unsigned long>(std::min<long>(caret, length)));
    memo->setFirstVisibleLine(firstLine);
    memo->SendScintilla(QsciScintilla::SCI_SETXOFFSET, static_cast<unsigned long>(xOffset));
}

} // namespace penwell
