#pragma once

// Desktop services behind small interfaces, so that tests can stand in for the desktop.
// Each has the real implementation here and a recording double in tests/support.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

class QSystemTrayIcon;
class QSoundEffect;

namespace penwell {

class TTrayService {
public:
    virtual ~TTrayService() = default;
    virtual void Notice(const QString& title, const QString& text) = 0;
};

class TSoundService {
public:
    virtual ~TSoundService() = default;
    virtual void PlayWav(const QString& path) = 0;   // asynchronous; a bad file is silent
};

class TUrlService {
public:
    virtual ~TUrlService() = default;
    virtual bool Open(const QUrl& url) = 0;
};

class TTrashService {
public:
    virtual ~TTrashService() = default;
    virtual bool MoveToTrash(const QString& path) = 0;
};

struct TProcessResult {
    bool Started = false;
    int ExitCode = -1;
    QByteArray Output;   // standard output and error, when captured
    QString Error;
};

class TProcessService {
public:
    virtual ~TProcessService() = default;
    // Program and arguments are passed as they are: no shell sees them.
    virtual bool StartDetached(const QString& program, const QStringList& args, const QString& workDir) = 0;
    virtual TProcessResult RunAndWait(const QString& program, const QStringList& args,
                                      const QString& workDir, bool captureOutput) = 0;
};

class TClockService {
public:
    virtual ~TClockService() = default;
    virtual qint64 TickCount() = 0;   // milliseconds of a monotonic clock
};

// Real implementations.
class TSystemTray : public TTrayService {
public:
    // Without a system tray, notices go to the desktop's notification service, and where
    // there is none (or it refuses) to `fallback` (a line in the window).
    TSystemTray(QSystemTrayIcon* icon = nullptr, std::function<void(const QString&)> fallback = {});
    // The window creates the icon after the services: it attaches it here.
    void Attach(QSystemTrayIcon* icon, std::function<void(const QString&)> fallback)
    {
        m_icon = icon;
        m_fallback = std::move(fallback);
    }
    void Notice(const QString& title, const QString& text) override;
    // Off: notices skip the desktop's notification service (tests, and a session without one).
    void UseDesktopNotifications(bool use) { m_desktopNotices = use; }

private:
    QSystemTrayIcon* m_icon;
    std::function<void(const QString&)> m_fallback;
    bool m_desktopNotices = true;
};

class TSystemSound : public TSoundService {
public:
    TSystemSound();
    ~TSystemSound() override;
    void PlayWav(const QString& path) override;

private:
    std::unique_ptr<QSoundEffect> m_effect;
};

class TSystemUrl : public TUrlService {
public:
    bool Open(const QUrl& url) override;
};

class TSystemTrash : public TTrashService {
public:
    bool MoveToTrash(const QString& path) override;
};

class TSystemProcess : public TProcessService {
public:
    bool StartDetached(const QString& program, const QStringList& args, const QString& workDir) override;
    TProcessResult RunAndWait(const QString& program, const QStringList& args,
                              const QString& workDir, bool captureOutput) override;
};

class TSystemClock : public TClockService {
public:
    qint64 TickCount() override;
};

class TModalRunner;

// Everything the program reaches the desktop through, handed to each controller.
struct TPlatform {
    TModalRunner& Modal;
    TTrayService& Tray;
    TSoundService& Sound;
    TUrlService& Url;
    TTrashService& Trash;
    TProcessService& Process;
    TClockService& Clock;
};

} // namespace penwell
