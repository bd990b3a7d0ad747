#pragma once

// The real window for a benchmark: offscreen unless a platform is named, settings in a
// throw-away folder, the recording desktop answering the missing-dictionary warning, and
// the timers stopped so that nothing runs between the measured steps but what is called.

#include "FakeDesktop.h"
#include "uMain.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>

class TBenchWindow {
public:
    TBenchWindow(int& argc, char** argv) : m_environment(prepare(Config)), App(argc, argv)
    {
        // No dictionary beside the benchmark: the start-up warning about it is answered.
        Desk.Modal.Then([](QDialog&) { return int(QDialog::Accepted); });
        Win = std::make_unique<TfrmMain>(Desk.Platform, QStringList());
        Win->show();
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        Win->tmrUpdate->stop();
        Win->tmrAutoSave->stop();
    }

    // The status, after telling of any dialog that came unasked (a figure taken past one
    // measures the wrong thing).
    int Finish(int status) const
    {
        if (!Desk.Modal.Unexpected.isEmpty())
            std::printf("unexpected dialog: %s\n", qPrintable(Desk.Modal.Unexpected.first().Text));
        return status;
    }

    QString Path(const char* name) const { return Work.filePath(QString::fromLatin1(name)); }

    QTemporaryDir Config, Work;

private:
    static bool prepare(const QTemporaryDir& config)
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        return true;
    }
    bool m_environment;

public:
    QApplication App;
    TFakeDesktop Desk;
    std::unique_ptr<TfrmMain> Win;
};
