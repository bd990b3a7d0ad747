#pragma once

// Runs the independent Python reader and writer of Penwell text documents.

#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

#include <optional>

// Its output, or none when it did not run or ended with another status than `expectedExit`.
inline std::optional<QByteArray> RunWrenPeer(const QString& script, const QStringList& args,
                                             const QByteArray& input = {}, int expectedExit = 0)
{
    // Debian's interpreter is the one its cipher package serves.
    const QString python = QFile::exists("/usr/bin/python3") ? QStringLiteral("/usr/bin/python3")
                                                              : QStringLiteral("python3");
    QProcess peer;
    peer.start(python, QStringList{script} + args);
    if (!peer.waitForStarted(10000)) {
        qWarning("peer not started: %s", qPrintable(peer.errorString()));
        return std::nullopt;
    }
    peer.write(input);
    peer.closeWriteChannel();
    peer.waitForFinished(120000);
    if (peer.exitStatus() != QProcess::NormalExit || peer.exitCode() != expectedExit) {
        // Only the command: the arguments may hold a password.
        qWarning("peer %s: exit %d, %s", qPrintable(args.value(0)), peer.exitCode(),
                 peer.readAllStandardError().constData());
        return std::nullopt;
    }
    return peer.readAllStandardOutput();
}

// What the peer reads from a file: its header keys, "Content" and "Form".
inline QJsonObject ReadWithWrenPeer(const QString& script, const QStringList& args)
{
    const std::optional<QByteArray> out = RunWrenPeer(script, QStringList{QStringLiteral("read")} + args);
    return out ? QJsonDocument::fromJson(*out).object() : QJsonObject();
}
