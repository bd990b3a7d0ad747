// The About dialog from the real window: this build's version, the update check against a
// server on 127.0.0.1 named by PENWELL_UPDATE_URL, and the feedback address.

#include "WindowFixture.h"
#include "LocalHttp.h"
#include "uDLGAbout.h"

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

using namespace penwell;

// Each test gets a fresh main window from `init`, but the HTTP server is a plain member and lives
// through them all. Its stored pages and its request counter carry over from one test to the next.
class tst_AboutWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<TWindowFixture> m_fx;
    TLocalHttp m_http;

    TfrmMain& w() { return *m_fx->Win; }
    TScriptedModal& modal() { return m_fx->Modal(); }
    // Runs `drive` on the About dialog the command opens.
    void about(const char* action, std::function<void(TfrmDLGAbout&)> drive)
    {
        // The script has to be in place before the command is triggered, because the dialog opens
        // and is driven inside that call. `drive` is captured by value for the same reason: it
        // runs later, from the stored callback. The short time limit keeps the stalled download
        // brief.
        modal().ExpectFill<TfrmDLGAbout>([drive](TfrmDLGAbout& d) {
            d.Limits.TimeoutMs = 1500;
            drive(d);
        });
        w().Action(QString::fromLatin1(action))->trigger();
    }
    void serve(const QByteArray& body)
    {
        // A second call replaces the answer under the same path, so a dialog that is already open
        // sees the new body at its next check.
        m_http.Page("/files/Penwell.orreryUDF", body);
        qputenv("PENWELL_UPDATE_URL", m_http.Url("/files/Penwell.orreryUDF"));
    }

private slots:
    void init()
    {
        m_fx = std::make_unique<TWindowFixture>();
        m_fx->Start();
    }
    void cleanup()
    {
        // Runs after a failed test as well. The variable is removed so that the next test does not
        // inherit this one's update address.
        m_fx->Finish();
        m_fx.reset();
        qunsetenv("PENWELL_UPDATE_URL");
    }

    // Has to stay the first test: it expects a request count of 0, the counter is never reset, and
    // Qt Test runs the slots in the order they are declared here.
    void showsThisBuild();
    void updateCheck();
    void updateCheckFailures();
    void feedbackOpensMail();
    void checkInsideTheRunningDialog();
};

void tst_AboutWindow::showsThisBuild()
{
    about("actHelpAbout", [](TfrmDLGAbout& d) {
        QCOMPARE(d.windowTitle(), QString("About Penwell " PENWELL_VERSION_4));
        QCOMPARE(d.txtCurrentVersion->text(), QString(PENWELL_VERSION_4));
        QStringList rows;
        for (int r = 0; r < d.vlApp->rowCount(); ++r)
            rows << d.vlApp->item(r, 0)->text();
        // The order counts as well as the names, since the checks below pick rows by number: 0 is
        // the version, 1 the product version, 5 the user name.
        QCOMPARE(rows, (QStringList{"Version", "Product Version", "Description", "Comments", "Copyright",
                                    "Current Username", "Computer Name"}));
        QCOMPARE(d.vlApp->item(0, 1)->text(), QString(PENWELL_VERSION_4));
        QVERIFY(!d.vlApp->item(1, 1)->text().isEmpty());
        QCOMPARE(d.vlApp->item(5, 1)->text(), GetCurrentUserName());
        QCOMPARE(d.nbAbout->currentIndex(), 0);
        // Each tree node shows its own page.
        const auto select = [&](const QString& text) {
            // The search is recursive, so child nodes are found too. With no match `value(0)`
            // gives a null item instead of an out-of-range access, and the page comparison then
            // fails.
            d.tvAbout->setCurrentItem(d.tvAbout->findItems(text, Qt::MatchExactly | Qt::MatchRecursive).value(0));
        };
        select("Updates");
        QCOMPARE(d.nbAbout->currentIndex(), 5);
        select("Other Orrery Software");
        QCOMPARE(d.nbAbout->currentIndex(), 7);
    });
    // The other Help command shows the same dialog.
    about("actHelpAboutWren", [](TfrmDLGAbout& d) { QCOMPARE(d.txtCurrentVersion->text(), QString(PENWELL_VERSION_4)); });
    QCOMPARE(m_http.Requests, 0);   // nobody asked for the network
}

// Two checks in one open dialog, first a newer version and then the same one, so the second must
// undo what the first had enabled and filled in.
void tst_AboutWindow::updateCheck()
{
    serve("[Header]\r\nVersion=99.0.0.0\r\nURL=https://dl.example/penwell-99.tar.gz\r\n"
          "AppURL=https://maker.example/penwell\r\n[ReleaseNotes]\r\nCount=2\r\n1=Faster\r\n2=Smaller\r\n");
    about("actHelpAbout", [this](TfrmDLGAbout& d) {
        d.SpeedButton3Click();
        QCOMPARE(d.txtInternetVersion->text(), QString("99.0.0.0"));
        QVERIFY(d.txtInternetVersion->styleSheet().contains("red"));
        QVERIFY(d.UpdateAvailable);
        QVERIFY(d.btnDownload->isEnabled());
        QVERIFY(d.btnDirectDownload->isEnabled());
        QCOMPARE(d.memReleaseNotes->toPlainText(), QString("Faster\nSmaller"));
        d.btnDownload->click();
        d.btnDirectDownload->click();
        // The two buttons open different addresses: `btnDownload` the AppURL, `btnDirectDownload`
        // the URL of the file itself.
        QCOMPARE(m_fx->Desk->Url.Opened,
                 (QList<QUrl>{QUrl("https://maker.example/penwell"), QUrl("https://dl.example/penwell-99.tar.gz")}));

        // The same version, written shorter: equal as numbers.
        QString same = d.txtCurrentVersion->text();
        while (same.endsWith(".0") && same.contains('.'))
            same.chop(2);
        serve("[Header]\nVersion=" + same.toLatin1() +
              "\nURL=file:///etc/passwd\n");
        d.SpeedButton3Click();
        QVERIFY(!d.UpdateAvailable);
        QVERIFY(d.txtInternetVersion->styleSheet().contains("green"));
        QVERIFY(!d.btnDownload->isEnabled());
        QVERIFY(!d.btnDirectDownload->isEnabled());
        QVERIFY(d.txtDownloadURL->text().isEmpty());
        QVERIFY(d.memReleaseNotes->toPlainText().contains("URL left out, not a web address: file:///etc/passwd"));
    });
}

void tst_AboutWindow::updateCheckFailures()
{
    // The state every failed check must leave behind, whatever the cause: the text says so and
    // none of the three buttons leads anywhere.
    const auto noUpdate = [](TfrmDLGAbout& d) {
        QCOMPARE(d.txtInternetVersion->text(), QString("No update information"));
        QVERIFY(!d.UpdateAvailable);
        QVERIFY(!d.btnDownload->isEnabled() && !d.btnDirectDownload->isEnabled() && !d.btnAppURL->isEnabled());
    };
    m_http.Page("/garbage", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR");
    m_http.Page("/count", "[Header]\nVersion=2.0\n[ReleaseNotes]\nCount=2000000000\n");
    m_http.Page("/version", "[Header]\nVersion=1.x.-3\n");
    m_http.Stream("/big", QByteArray(10 * 1024 * 1024, 'x'));
    m_http.Stall("/stall");
    m_http.Redirect("/loop", "/loop");
    about("actHelpAbout", [&](TfrmDLGAbout& d) {
        // Bad content: no message, only the page says so.
        for (const char* path : {"/garbage", "/count", "/version", "/big"}) {
            // The dialog stays open while the address changes, so the variable must be read at
            // each check and not once when the dialog is built.
            qputenv("PENWELL_UPDATE_URL", m_http.Url(path));
            d.SpeedButton3Click();
            noUpdate(d);
        }
        // Transport failures are reported as the download error they are.
        for (const char* path : {"/stall", "/loop"}) {
            qputenv("PENWELL_UPDATE_URL", m_http.Url(path));
            QString caption;
            // The warning opens and is answered inside the click, so the expectation comes first.
            // `caption` starts empty for each path, and the comparison after the click fails if no
            // warning appeared.
            m_fx->Desk->Modal.Expect<TfrmDLGWarning>([&](TfrmDLGWarning& w) {
                caption = w.windowTitle();
                return int(QDialog::Accepted);
            });
            d.SpeedButton3Click();
            QCOMPARE(caption, QString("Download Error!"));
            noUpdate(d);
        }
        // Earlier checks did reach the server, so the count is taken here; the refused address
        // must not add to it.
        const int before = m_http.Requests;
        qputenv("PENWELL_UPDATE_URL", "file:///etc/passwd");
        m_fx->ExpectWarning("Only http and https addresses are fetched: file:///etc/passwd");
        d.SpeedButton3Click();
        noUpdate(d);
        QCOMPARE(m_http.Requests, before);
    });
    QVERIFY(m_fx->Desk->Url.Opened.isEmpty());
}

void tst_AboutWindow::feedbackOpensMail()
{
    about("actHelpAbout", [](TfrmDLGAbout& d) {
        d.txtFeedbackSubject->setText("error report");
        d.memMessage->setPlainText("line one\nline two & more");
        d.SpeedButton1->click();
    });
    QCOMPARE(m_fx->Desk->Url.Opened.size(), 1);
    const QUrl mail = m_fx->Desk->Url.Opened[0];
    QCOMPARE(mail.scheme(), QString("mailto"));
    // The encoded form is compared because the escapes matter: a line break travels as %0D%0A, and
    // a bare "&" in the message would start a new field of the mailto address, so it must be %26.
    QVERIFY2(mail.toEncoded().endsWith("?subject=Penwell%20Feedback_error%20report"
                                       "&body=line%20one%0D%0Aline%20two%20%26%20more"),
             mail.toEncoded().constData());
}

// The check from a button of the dialog really running its own event loop.
void tst_AboutWindow::checkInsideTheRunningDialog()
{
    serve("[Header]\nVersion=99.0\n");
    TfrmDLGAbout d(m_fx->Desk->Platform, QCoreApplication::applicationFilePath(), &w());
    // A check that hangs inside its own event loop would block the test for good. The timer still
    // fires in that loop and ends the program after 20 seconds.
    QTimer watchdog;
    connect(&watchdog, &QTimer::timeout, [] { qFatal("the update check never returned inside the dialog"); });
    watchdog.start(20000);
    // The zero timer fires once `exec` has started its loop. The click returns only when the check
    // is over, and `accept` then ends `exec`.
    QTimer::singleShot(0, &d, [&d] {
        d.SpeedButton3->click();
        d.accept();
    });
    d.exec();
    // The text is shown as the server sent it, not filled up to four parts.
    QCOMPARE(d.txtInternetVersion->text(), QString("99.0"));
}

QTEST_MAIN(tst_AboutWindow)
#include "tst_AboutWindow.moc"
