/*
 * Puts the desktop service interfaces into practice with Qt: notices, sounds, links, trash,
 * processes and a clock. Most methods pass a call straight on. Notice tries up to three routes in
 * turn, and RunAndWait steers a child process from start to exit and packs the outcome into a
 * TProcessResult.
 */
#include "uDesktop.h"

#include "uWavFile.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSoundEffect>
#include <QSystemTrayIcon>

namespace penwell {

// The icon is borrowed and not deleted here; it must outlive this object or be replaced through
// Attach.
TSystemTray::TSystemTray(QSystemTrayIcon* icon, std::function<void(const QString&)> fallback)
    : m_icon(icon), m_fallback(std::move(fallback))
{
}

void TSystemTray::Notice(const QString& title, const QString& text)
{
    // A hidden icon cannot show a message, so it counts as no tray at all.
    if (m_icon && QSystemTrayIcon::isSystemTrayAvailable() && m_icon->isVisible()) {
        m_icon->showMessage(title, text, QSystemTrayIcon::NoIcon, 1500);
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!m_desktopNotices || !bus.isConnected()) {
        if (m_fallback)
            m_fallback(text);
        return;
    }
    // Asked without waiting: a slow or missing notification service must not hold the caller;
    // when it answers with an error the notice goes to the window instead.
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // Named as the desktop knows the program, so the notice carries its name and icon.
    const QString id = QStringLiteral("org.penwell.Penwell");
    // D-Bus matches the argument types as well as their order, hence the explicit quint32 and
    // qint32. The 0 asks for a new notice instead of replacing an earlier one.
    call << QStringLiteral("Penwell") << quint32(0) << id << title << text << QStringList()
         << QVariantMap{{QStringLiteral("desktop-entry"), id}} << qint32(5000);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [fallback = m_fallback, text](QDBusPendingCallWatcher* w) {
                         if (w->isError() && fallback)
                             fallback(text);
                         w->deleteLater();
                     });
}

TSystemSound::TSystemSound() = default;
// Defined here, where QSoundEffect is a complete type, as unique_ptr needs for deleting it.
TSystemSound::~TSystemSound() = default;

void TSystemSound::PlayWav(const QString& path)
{
    // Only a whole WAV file reaches the player: nothing else plays, and nothing waits on a pipe.
    if (!IsPlayableWav(path))
        return;
    // Kept as a member because play() returns at once and the sound would end with a local object.
    if (!m_effect)
        m_effect = std::make_unique<QSoundEffect>();
    m_effect->setSource(QUrl::fromLocalFile(path));
    m_effect->play();
}

bool TSystemUrl::Open(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

bool TSystemTrash::MoveToTrash(const QString& path)
{
    return QFile::moveToTrash(path);
}

bool TSystemProcess::StartDetached(const QString& program, const QStringList& args, const QString& workDir)
{
    return QProcess::startDetached(program, args, workDir);
}

TProcessResult TSystemProcess::RunAndWait(const QString& program, const QStringList& args,
                                          const QString& workDir, bool captureOutput)
{
    TProcessResult result;
    QProcess process;
    if (!workDir.isEmpty())
        process.setWorkingDirectory(workDir);
    // Forwarded output goes to this program's own streams, so Output then stays empty.
    process.setProcessChannelMode(captureOutput ? QProcess::MergedChannels : QProcess::ForwardedChannels);
    process.start(program, args);
    if (!process.waitForStarted(-1)) {
        result.Error = process.errorString();
        return result;
    }
    result.Started = true;
    // Ends the child's standard input; a program reading from it would otherwise wait forever, and
    // so would the next line.
    process.closeWriteChannel();
    process.waitForFinished(-1);
    if (captureOutput)
        result.Output = process.readAll();
    // A crash has no usable exit code and gives -1, the same as a failed start; Started tells the
    // two apart.
    result.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

qint64 TSystemClock::TickCount()
{
    QElapsedTimer now;
    now.start();
    // Counts from a reference point of the system's clock, so only differences between two calls
    // mean something.
    return now.msecsSinceReference();
}

} // namespace penwell
