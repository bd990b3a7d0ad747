// Notices without a system tray: the desktop's notification service, and the window when there
// is none. Runs on a private session bus (see CMakeLists.txt), with a recording service.

#include "Waits.h"
#include "uDesktop.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QtTest>

using namespace penwell;

namespace {

// Stands in for the desktop's notification service and keeps what it is asked.
class TRecordingNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // The arguments of one Notify call that the tests look at; the others are dropped on arrival.
    struct TCall {
        QString App, Icon, Summary, Body;
        QVariantMap Hints;
    };
    QList<TCall> Calls;

public slots:
    // The parameter types and their order have to match the Notify call of the desktop
    // notification standard, or the bus finds no fitting slot. The unnamed ones are the id to
    // replace, the actions and the timeout. The returned id is the number of calls so far, so the
    // first notice gets 1; zero is not a valid id.
    uint Notify(const QString& app, uint, const QString& icon, const QString& summary, const QString& body,
                const QStringList&, const QVariantMap& hints, int)
    {
        Calls.append({app, icon, summary, body, hints});
        return uint(Calls.size());
    }
};

const QString kService = QStringLiteral("org.freedesktop.Notifications");

} // namespace

class tst_Notifications : public QObject {
    Q_OBJECT

private slots:
    // A failure here makes Qt Test skip the remaining tests, so a missing bus is reported once
    // with its cause.
    void initTestCase()
    {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "no session bus: run under dbus-run-session");
    }

    void noticeGoesToTheNotificationService()
    {
        TRecordingNotifications service;
        QDBusConnection bus = QDBusConnection::sessionBus();
        // The object goes up before the name is taken, so a caller that sees the name also finds
        // the object.
        QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                                   QDBusConnection::ExportAllSlots));
        QVERIFY(bus.registerService(kService));
        QStringList inWindow;
        TSystemTray tray(nullptr, [&](const QString& text) { inWindow << text; });
        tray.Notice("Penwell", "Word count goal reached!");
        // The service lives in this same thread, so the call is delivered only while the event
        // loop runs.
        QTRY_COMPARE_WITH_TIMEOUT(service.Calls.size(), 1, testwaits::kEventMs);
        const TRecordingNotifications::TCall& call = service.Calls.first();
        QCOMPARE(call.App, QString("Penwell"));
        QCOMPARE(call.Icon, QString("org.penwell.Penwell"));
        QCOMPARE(call.Summary, QString("Penwell"));
        QCOMPARE(call.Body, QString("Word count goal reached!"));
        QCOMPARE(call.Hints.value("desktop-entry").toString(), QString("org.penwell.Penwell"));
        // Leaves time for a late fallback to show itself; an immediate check could miss it.
        QTest::qWait(50);
        QVERIFY(inWindow.isEmpty());
        // The next test needs the name to be free again.
        bus.unregisterService(kService);
        bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    }

    void withoutTheServiceTheNoticeReachesTheWindow()
    {
        // The fallback is tested only if nobody on the bus owns the name.
        QVERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(kService));
        QStringList inWindow;
        TSystemTray tray(nullptr, [&](const QString& text) { inWindow << text; });
        tray.Notice("Penwell", "Auto-saved");
        // Retried while events run, because the text may arrive after Notice has returned.
        QTRY_COMPARE_WITH_TIMEOUT(inWindow, QStringList{"Auto-saved"}, testwaits::kEventMs);
    }
};

QTEST_MAIN(tst_Notifications)
#include "tst_Notifications.moc"
