// A chapter through an external proofing program, with a small real program written here.

#include "WindowFixture.h"
#include "DocumentController.h"
#include "ExternalEdit.h"
#include "ProjectController.h"
#include "uDLGFolioProperties.h"
#include "uEditorPage.h"

#include <QAction>
#include <QFile>
#include <QListWidget>
#include <QTreeWidget>
#include <QtTest>

#include <Qsci/qsciscintilla.h>

#include <memory>

using namespace penwell;

class tst_ExternalEdit : public QObject {
    Q_OBJECT

    std::unique_ptr<TWindowFixture> m_fx;

    TfrmMain& w() { return *m_fx->Win; }
    TEditorPage& memo() { return w().Pages().Editor(TEditorPages::pgPlainText); }
    TScriptedModal& modal() { return m_fx->Modal(); }
    void run(const char* action)
    {
        w().tmrUpdateTimer();
        w().Action(QString::fromLatin1(action))->trigger();
    }
    QString program(const char* name, const QByteArray& script)
    {
        const QString path = m_fx->File(name, "#!/bin/sh\n" + script);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }
    // A Folio project whose shown chapter is titled `title` and holds `text`.
    void chapter(const QString& title, const QString& text)
    {
        modal().Then(TScriptedModal::PickFile(m_fx->Home.filePath("book.folio")));
        modal().Expect<TfrmDLGFolioProperties>([](TfrmDLGFolioProperties&) { return int(QDialog::Rejected); });
        run("actProjectNewFolio");
        modal().Then(TScriptedModal::Type(title));
        run("actProjectAdd");
        QCOMPARE(w().lvFolio->topLevelItem(w().Projects().FCurrentChapter)->text(0), title);
        memo().SetText(text);
    }

private slots:
    void init()
    {
        m_fx = std::make_unique<TWindowFixture>();
        m_fx->Start();
    }
    void cleanup()
    {
        m_fx->Finish();
        m_fx.reset();
    }

    void roundTrip();
    void missingOrStoppedProgram();
};

void tst_ExternalEdit::roundTrip()
{
    chapter("Part: One?", "teh cat\nsat on teh mat");
    memo().SetSelStart(5);
    // The file is the program's one argument, whatever its name holds; it is private.
    w().FProofEXE = program("proof.sh", "sed -i 's/teh/the/g' \"$1\"\n"
                                        "printf 'fixed %s, mode %s\\n' \"$(basename \"$1\")\" \"$(stat -c %a \"$1\")\"\n");
    modal().ExpectFill<TfrmDLGProofWait>([](TfrmDLGProofWait& d) { d.WaitForProgram(); });
    run("actFolioExternalEdit");
    QCOMPARE(memo().Text(), QString("the cat\nsat on the mat"));
    QCOMPARE(memo().SelStart(), 5);
    QVERIFY2(w().lbOutput->item(0)->text().endsWith("fixed Part One.txt, mode 600"),
             qPrintable(w().lbOutput->item(0)->text()));
    w().Pages().memEdit->undo();   // one step takes the program's changes back
    QCOMPARE(memo().Text(), QString("teh cat\nsat on teh mat"));
}

void tst_ExternalEdit::missingOrStoppedProgram()
{
    chapter("Chapter 2", "as it was");
    w().FProofEXE.clear();
    m_fx->ExpectWarning("No External Proofing Tool Set!\n\rYou can do this via the settings menu");
    run("actFolioExternalEdit");
    w().FProofEXE = m_fx->Home.filePath("nowhere.sh");
    m_fx->ExpectWarning("External Proofing Not Found!");
    run("actFolioExternalEdit");

    // A program that would run for five minutes is stopped by Cancel, well before it could end
    // by itself, and the chapter stays as it was.
    w().FProofEXE = program("hang.sh", "echo 'changed' > \"$1\"\nexec sleep 300\n");
    modal().ExpectFill<TfrmDLGProofWait>([](TfrmDLGProofWait&) {}, QDialog::Rejected);
    QElapsedTimer clock;
    clock.start();
    run("actFolioExternalEdit");
    QVERIFY(clock.elapsed() < 300000);
    QCOMPARE(memo().Text(), QString("as it was"));
}

QTEST_MAIN(tst_ExternalEdit)
#include "tst_ExternalEdit.moc"
