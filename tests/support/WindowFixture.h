#pragma once

// The real main window for a test: a throw-away settings folder, the recording desktop, the
// dictionary answer, and at the end the check that no dialog came unasked.

#include "DocumentController.h"
#include "FakeDesktop.h"
#include "TestFiles.h"
#include "uAsk.h"
#include "uMain.h"
#include "uSystem.h"
#include "uWarning.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TWindowFixture {
public:
    TWindowFixture()
    {
        qputenv("XDG_CONFIG_HOME", Home.path().toUtf8());
        qputenv("XDG_STATE_HOME", Home.filePath(QStringLiteral("state")).toUtf8());
    }

    QTemporaryDir Home;
    std::unique_ptr<TFakeDesktop> Desk = std::make_unique<TFakeDesktop>();
    std::unique_ptr<TfrmMain> Win;

    TScriptedModal& Modal() { return Desk->Modal; }
    QString File(const QString& name, const QByteArray& bytes)
    {
        const QString p = Home.filePath(name);
        testfiles::write(p, bytes);
        return p;
    }
    QString CfgPath() const { return Home.filePath("Wren/Wren.cfg"); }

    // Builds the window (and shows it, which runs the first show). The missing-dictionary
    // message is answered when the test program has no dictionary beside it.
    TfrmMain& Start(const QStringList& args = {}, bool show = true)
    {
        if (!QFile::exists(penwell::DataFileBesideExecutable(QStringLiteral(".dict"))))
            ExpectWarning(QStringLiteral("Dictionary Missing"));
        Win = std::make_unique<TfrmMain>(Desk->Platform, args);
        if (show) {
            Win->show();
            QApplication::setActiveWindow(Win.get());
        }
        return *Win;
    }

    // Closes the window with nothing left to ask, and fails the test on any dialog that came
    // unasked or a step that met another dialog than it expected.
    void Finish()
    {
        if (Win) {
            Win->Documents().FModified = false;
            Win->close();
            Win.reset();
        }
        QVERIFY2(Desk->Modal.Unexpected.isEmpty(),
                 qPrintable("unexpected dialog: " + Desk->Modal.Unexpected.value(0).Kind + " \"" +
                            Desk->Modal.Unexpected.value(0).Text + "\""));
        QVERIFY2(Desk->Modal.Mismatched.isEmpty(), qPrintable(Desk->Modal.Mismatched.value(0)));
        QVERIFY2(Desk->Modal.Pending() == 0, "a scripted dialog never came");
    }

    TScriptedModal& ExpectWarning(const QString& text)
    {
        return Desk->Modal.Expect<penwell::TfrmDLGWarning>([](penwell::TfrmDLGWarning&) { return int(QDialog::Accepted); },
                                                          text);
    }
    TScriptedModal& ExpectQuestion(const QString& text, int answer)
    {
        return Desk->Modal.Expect<penwell::TfrmAsk>([answer](penwell::TfrmAsk&) { return answer; }, text);
    }
};
