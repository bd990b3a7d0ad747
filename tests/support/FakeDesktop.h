/*
 * Gives tests a desktop whose effects can be read back: each service notes its calls in a public
 * list that a test compares afterwards. Trash and processes still act for real, so files vanish
 * and programs run. The platform built at the end bundles the services with the scripted dialogs,
 * and it is what a window under test receives.
 */
#pragma once

// Recording stand-ins for the desktop services, bundled as a TPlatform.

#include "uDesktop.h"
#include "ScriptedModal.h"

#include <QList>
#include <QPair>

struct TFakeTray : penwell::TTrayService {
    QList<QPair<QString, QString>> Notices;
    void Notice(const QString& title, const QString& text) override { Notices.append({title, text}); }
};

struct TFakeSound : penwell::TSoundService {
    QStringList Played;
    void PlayWav(const QString& path) override { Played << path; }
};

struct TFakeUrl : penwell::TUrlService {
    QList<QUrl> Opened;
    bool Open(const QUrl& url) override { Opened << url; return true; }
};

struct TFakeTrash : penwell::TTrashService {
    QStringList Trashed;
    bool Refuse = false;   // as a trash on another device, or full, refuses
    bool MoveToTrash(const QString& path) override
    {
        // A refusal leaves both the file and the record untouched.
        if (Refuse)
            return false;
        Trashed << path;
        // The path is recorded first, so it stays listed even if the removal fails and false is
        // returned.
        return QFile::remove(path);
    }
};

// Runs processes for real (tests use real programs), and records what was asked.
struct TRecordingProcess : penwell::TSystemProcess {
    QList<QStringList> Started;
    bool StartDetached(const QString& program, const QStringList& args, const QString& workDir) override
    {
        // Noted before the start, program first, so a program that fails to start is listed too.
        Started << (QStringList{program} + args);
        return penwell::TSystemProcess::StartDetached(program, args, workDir);
    }
    penwell::TProcessResult RunAndWait(const QString& program, const QStringList& args,
                                       const QString& workDir, bool capture) override
    {
        Started << (QStringList{program} + args);
        return penwell::TSystemProcess::RunAndWait(program, args, workDir, capture);
    }
};

struct TFakeClock : penwell::TClockService {
    // Stands still until a test changes it.
    qint64 Now = 1000;
    qint64 TickCount() override { return Now; }
};

struct TFakeDesktop {
    TScriptedModal Modal;
    TFakeTray Tray;
    TFakeSound Sound;
    TFakeUrl Url;
    TFakeTrash Trash;
    TRecordingProcess Process;
    TFakeClock Clock;
    // Must stay last: members are built in declaration order, and this one is built from those
    // above.
    penwell::TPlatform Platform{Modal, Tray, Sound, Url, Trash, Process, Clock};
};
