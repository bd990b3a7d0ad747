/*
 * Checks the prompt helpers and the filter translation with no person at the screen. Each test
 * loads a scripted modal object with answers, passes it to the helpers, and compares what they
 * return. The object's Shown and Unexpected lists then tell what the helpers asked for, so both
 * directions of the exchange are checked.
 */
#include "uModal.h"
#include "ScriptedModal.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace penwell;

class tst_Modal : public QObject {
    Q_OBJECT
private slots:
    void promptsReturnWhatWasAnswered();
    void unexpectedDialogNeverHangs();
    void filterTranslation();
};

void tst_Modal::promptsReturnWhatWasAnswered()
{
    QTemporaryDir dir;
    const QString target = dir.filePath("notes.txt");
    TScriptedModal modal;
    // Answers are used up in the order queued, so these five must match the five prompt calls
    // below one for one.
    modal.Then(TScriptedModal::Type("typed"))
         .Then(TScriptedModal::Cancel())
         .Then(TScriptedModal::PickFile(target))
         .Then(TScriptedModal::PickFile(dir.filePath("report")))
         .Then(TScriptedModal::Cancel());
    QCOMPARE(InputBox(modal, nullptr, "Cap", "Name:", "dflt"), QString("typed"));
    // A cancelled input box gives back the default, not an empty string.
    QCOMPARE(InputBox(modal, nullptr, "Cap", "Name:", "dflt"), QString("dflt"));
    QCOMPARE(PromptSaveFile(modal, nullptr, {"Save As", "Text|*.txt", "txt", dir.path(), {}, 1}), target);
    // The picked name "report" has no extension, so "html" is added to it; "notes.txt" above stays
    // as picked.
    QCOMPARE(PromptSaveFile(modal, nullptr, {"Save As", "HTML|*.html", "html", dir.path(), {}, 1}),
             dir.filePath("report.html"));
    QCOMPARE(PromptOpenFile(modal, nullptr, {"Open", "All|*.*", {}, dir.path(), {}, 1}), QString());
    QCOMPARE(modal.Shown.size(), 5);
    QCOMPARE(modal.Shown[0].Text, QString("Name:"));
    QCOMPARE(modal.Shown[0].Title, QString("Cap"));
    QCOMPARE(modal.Shown[2].Kind, QString("SaveDialog"));
    QCOMPARE(modal.Shown[2].Title, QString("Save As"));
    QVERIFY(modal.Unexpected.isEmpty());
}

void tst_Modal::unexpectedDialogNeverHangs()
{
    TScriptedModal modal;
    // No answer is queued here, so the call has to return by itself and leave a record.
    ShowPlainMessage(modal, nullptr, "File may be in use!");
    QCOMPARE(modal.Unexpected.size(), 1);
    QCOMPARE(modal.Unexpected[0].Text, QString("File may be in use!"));
    QCOMPARE(modal.Unexpected[0].Title, QString("Penwell"));
}

void tst_Modal::filterTranslation()
{
    // Semicolons between patterns become blanks, as Qt expects.
    QCOMPARE(FilterToQt("Text Files|*.txt|HTML Files|*.htm;*.html"),
             (QStringList{"Text Files (*.txt)", "HTML Files (*.htm *.html)"}));
    QCOMPARE(FilterToQt(""), QStringList());
}

QTEST_MAIN(tst_Modal)
#include "tst_Modal.moc"
