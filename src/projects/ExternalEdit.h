#pragma once

// The round trip of a chapter through an external proofing program: the text goes to a
// private file, the program runs on it (no shell, the file as its one argument) while the
// window waits with a Cancel, and the text comes back into the editor.

#include "uProgramWait.h"

#include <QDialog>
#include <QString>

class QLabel;
class QProcess;
class QPushButton;
class QsciScintilla;

namespace penwell {

class TOutputLog;
struct TPlatform;

class TfrmDLGProofWait : public TProgramWaitDialog {
    Q_OBJECT
public:
    TfrmDLGProofWait(QProcess& process, QWidget* parent = nullptr);
};

// The file name the chapter is written to: its title without the characters a file name must
// not hold, and ".txt".
QString ProofFileName(const QString& chapterTitle);

// Runs the round trip on `memo`; messages for a program not set, not found or not started, and
// for a text that cannot be read back. The caret and the scroll position stay where they were.
void RunExternalEdit(TPlatform& platform, QWidget* parent, TOutputLog& log, QsciScintilla* memo,
                     const QString& proofExe, const QString& chapterTitle);

} // namespace penwell
