/*
 * Drives the password and properties dialogs, both directly and through AskPassword,
 * AskNewPassword and EditWrenProperties. For those functions a test first queues on a
 * TScriptedModal what each coming dialog shall be filled with and how it is answered. It then
 * makes the call, which runs the queued steps, and compares the result and the list of dialogs
 * shown. TFakeUrl takes the place of the desktop's launcher and collects the addresses the
 * properties dialog asks to open. The queue has to be filled before the call, in the order in
 * which the dialogs appear.
 */
#include "uDLGPassword.h"
#include "uDLGWrenTXTProperties.h"
#include "FakeDesktop.h"
#include "ScriptedModal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

using namespace penwell;

class tst_WrenDialogs : public QObject {
    Q_OBJECT
private slots:
    void passwordEntryMode();
    void askPassword_data();
    void askPassword();
    void askNewPassword_data();
    void askNewPassword();
    void confirmationColorsFollowEveryKeystroke();
    void passwordNeverLeavesTheEdits();

    void propertiesLayout();
    void propertiesRoundTrip_data();
    void propertiesRoundTrip();
    void propertiesCancelReturnsNothing();
    void launchButtons_data();
    void launchButtons();
};

namespace {

// The exact colours the dialog sets for agreement and mismatch. This green is the darker 0, 128, 0
// and not Qt::green, which is 0, 255, 0.
const QColor kGreen(0, 128, 0);
const QColor kRed(255, 0, 0);

// Reads the palette and not the pixels, so it works on a dialog that has not been shown.
QColor textColor(const QLineEdit* edit)
{
    return edit->palette().color(QPalette::Text);
}

} // namespace

// Takes one dialog from entry mode to confirmation and back, since leftovers of the other mode
// show up only after a switch.
void tst_WrenDialogs::passwordEntryMode()
{
    TfrmDLGPassword dialog;
    QCOMPARE(dialog.objectName(), QString("frmDLGPassword"));
    QCOMPARE(dialog.windowTitle(), QString("Enter Password"));
    QCOMPARE(dialog.StaticText1->text(), QString("Enter Password : "));
    QVERIFY(dialog.StaticText1->font().bold());
    QCOMPARE(dialog.StaticText2->text(), QString("Repeat Password : "));
    QVERIFY(dialog.StaticText2->font().bold());

    // isHidden reports the widget's own flag. isVisible would be false for every child before the
    // dialog is shown and so would prove nothing.
    QVERIFY(dialog.pnlCheck->isHidden());
    // The repeat entry also leaves the Tab order, so the keyboard cannot land in it while its
    // panel is hidden.
    QVERIFY(!(dialog.txtRepeat->focusPolicy() & Qt::TabFocus));
    // Confirmation mode needs 20 pixels more for its second row, 90 in place of 70.
    QCOMPARE(dialog.height(), 70);
    // Before the window is shown, focusWidget names the child that will get the focus when it is.
    QCOMPARE(dialog.focusWidget(), dialog.txtPassword);
    // Entry mode never colours: there is nothing to compare with.
    const QColor plain = textColor(dialog.txtPassword);
    QTest::keyClicks(dialog.txtPassword, "abc");
    QCOMPARE(textColor(dialog.txtPassword), plain);

    dialog.SetConfirmation(true);
    QVERIFY(!dialog.pnlCheck->isHidden());
    QVERIFY(dialog.txtRepeat->focusPolicy() & Qt::TabFocus);
    QCOMPARE(dialog.height(), 90);

    // Back to entry mode, the colours of confirmation go.
    dialog.SetConfirmation(false);
    QVERIFY(dialog.pnlCheck->isHidden());
    QCOMPARE(dialog.height(), 70);
    // The entry still holds "abc" and the repeat is empty, a mismatch in confirmation mode, so a
    // colour left over from there would differ from the plain one taken earlier.
    QCOMPARE(textColor(dialog.txtPassword), plain);

    // Showing a window activates its layout, which could change a height set beforehand, so height
    // and visibility are checked once more on the exposed window.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.height(), 70);
    QVERIFY(!dialog.txtRepeat->isVisible());
}

// An accepted empty password and a cancelled dialog both come back as an empty string, so a caller
// cannot tell them apart.
void tst_WrenDialogs::askPassword_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("expected");
    QTest::newRow("OK") << "s3cret pass" << int(QDialog::Accepted) << "s3cret pass";
    QTest::newRow("OK with nothing typed") << "" << int(QDialog::Accepted) << "";
    QTest::newRow("Cancel") << "s3cret" << int(QDialog::Rejected) << "";
}

void tst_WrenDialogs::askPassword()
{
    QFETCH(QString, typed);
    QFETCH(int, answer);
    QFETCH(QString, expected);
    TScriptedModal modal;
    // The step captures the test's locals by reference, which holds because AskPassword runs the
    // dialog before it returns. A failed check in the step leaves just the lambda; the test is
    // still marked as failed.
    modal.ExpectFill<TfrmDLGPassword>(
        [&](TfrmDLGPassword& d) {
            QVERIFY(d.pnlCheck->isHidden());
            QCOMPARE(d.height(), 70);
            QTest::keyClicks(d.txtPassword, typed);
        },
        answer);
    QCOMPARE(AskPassword(modal), expected);
    // One dialog and no more: a message box after an empty or cancelled entry would raise the
    // count.
    QCOMPARE(modal.Shown.size(), 1);
    QVERIFY(modal.Unexpected.isEmpty());
}

// The comparison is exact, case included, and happens on OK alone: "Cancel, differ" gives no
// message. A mismatch and a cancel both return an empty string.
void tst_WrenDialogs::askNewPassword_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("repeat");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("mismatchShown");
    QTest::addColumn<QString>("expected");
    QTest::newRow("equal") << "s3cret" << "s3cret" << int(QDialog::Accepted) << false << "s3cret";
    QTest::newRow("differ") << "s3cret" << "s3cre" << int(QDialog::Accepted) << true << "";
    QTest::newRow("differ in case") << "Secret" << "secret" << int(QDialog::Accepted) << true << "";
    QTest::newRow("repeat left empty") << "s3cret" << "" << int(QDialog::Accepted) << true << "";
    QTest::newRow("Cancel, equal") << "s3cret" << "s3cret" << int(QDialog::Rejected) << false << "";
    QTest::newRow("Cancel, differ") << "s3cret" << "other" << int(QDialog::Rejected) << false << "";
}

void tst_WrenDialogs::askNewPassword()
{
    QFETCH(QString, password);
    QFETCH(QString, repeat);
    QFETCH(int, answer);
    QFETCH(bool, mismatchShown);
    QFETCH(QString, expected);
    TScriptedModal modal;
    modal.ExpectFill<TfrmDLGPassword>(
        [&](TfrmDLGPassword& d) {
            QVERIFY(!d.pnlCheck->isHidden());
            QCOMPARE(d.height(), 90);
            QTest::keyClicks(d.txtPassword, password);
            QTest::keyClicks(d.txtRepeat, repeat);
        },
        answer);
    // The message box comes after the password dialog has closed, so its step is queued second.
    if (mismatchShown)
        modal.Expect<QMessageBox>([](QMessageBox&) { return int(QMessageBox::Ok); }, "Passwords do not match!");
    QCOMPARE(AskNewPassword(modal), expected);
    QCOMPARE(modal.Shown.size(), mismatchShown ? 2 : 1);
    QVERIFY(modal.Unexpected.isEmpty());
    // An expected message that never appeared would leave its step waiting here.
    QCOMPARE(modal.Pending(), 0);
}

// Follows the colour of both entries key by key; they have to agree with each other at every step,
// whichever one was typed into.
void tst_WrenDialogs::confirmationColorsFollowEveryKeystroke()
{
    TfrmDLGPassword dialog;
    dialog.SetConfirmation(true);
    // A QCOMPARE that fails in here returns from the lambda and not from the test, so one run can
    // report several wrong steps.
    auto expectColor = [&](const QColor& color) {
        QCOMPARE(textColor(dialog.txtPassword), color);
        QCOMPARE(textColor(dialog.txtRepeat), color);
    };
    expectColor(kGreen);   // two empty entries agree

    const QString password = QStringLiteral("pa55");
    // The repeat is still empty, so the first key already makes a mismatch, and each longer prefix
    // stays one.
    for (qsizetype i = 0; i < password.size(); ++i) {
        QTest::keyClick(dialog.txtPassword, password[i].toLatin1());
        expectColor(kRed);
    }
    // "p", "pa" and "pa5" differ from "pa55" and are red; the fourth key, where i + 1 is 4, turns
    // both green.
    for (qsizetype i = 0; i < password.size(); ++i) {
        QTest::keyClick(dialog.txtRepeat, password[i].toLatin1());
        expectColor(i + 1 == password.size() ? kGreen : kRed);
    }
    // A repeat that is too long is a mismatch as well, so a comparison of the common prefix would
    // not do.
    QTest::keyClick(dialog.txtRepeat, 'x');
    expectColor(kRed);
    QTest::keyClick(dialog.txtRepeat, Qt::Key_Backspace);
    expectColor(kGreen);
    // This leaves "pa5" against "pa55", the mismatch that the loop below relies on for its red.
    QTest::keyClick(dialog.txtPassword, Qt::Key_Backspace);
    expectColor(kRed);

    // Losing focus and finishing the edit check again as well.
    for (QLineEdit* edit : {dialog.txtPassword, dialog.txtRepeat}) {
        QPalette blue = edit->palette();
        // Neither outcome of the check is blue, so finding red afterwards proves that a check ran
        // and that the colour is not simply the old one.
        blue.setColor(QPalette::Text, Qt::blue);
        dialog.txtPassword->setPalette(blue);
        dialog.txtRepeat->setPalette(blue);
        // The dialog is not shown and its entries have no real focus to lose, so the event is sent
        // by hand.
        QFocusEvent focusOut(QEvent::FocusOut);
        QApplication::sendEvent(edit, &focusOut);
        expectColor(kRed);
        // Painted blue again, or the red left by the focus event would let the next check pass by
        // itself.
        dialog.txtPassword->setPalette(blue);
        dialog.txtRepeat->setPalette(blue);
        emit edit->editingFinished();
        expectColor(kRed);
    }
}

// Only the mask is echoed, and nothing the seam records (the dialog's own description or the
// mismatch message) carries what was typed.
void tst_WrenDialogs::passwordNeverLeavesTheEdits()
{
    const QString password = QStringLiteral("Tr0ub4dor&3");
    TScriptedModal modal;
    QStringList described;
    modal.ExpectFill<TfrmDLGPassword>([&](TfrmDLGPassword& d) {
        QCOMPARE(d.txtPassword->echoMode(), QLineEdit::Password);
        QCOMPARE(d.txtRepeat->echoMode(), QLineEdit::Password);
        QTest::keyClicks(d.txtPassword, password);
        // The extra x forces a mismatch, so that the message box is among the records searched
        // below.
        QTest::keyClicks(d.txtRepeat, password + "x");
        // Described while the dialog is open and both entries are filled, the moment at which a
        // leak of the typed text would show.
        const TModalShown shown = TModalRunner::Describe(d);
        described << shown.Title << shown.Text;
        // displayText is what the widget draws, here the mask characters, whereas text() would
        // give the password itself.
        QVERIFY(!d.txtPassword->displayText().contains(password));
        QVERIFY(!d.txtRepeat->displayText().contains(password));
    });
    modal.Expect<QMessageBox>([](QMessageBox&) { return int(QMessageBox::Ok); }, "Passwords do not match!");
    QCOMPARE(AskNewPassword(modal), QString());

    modal.ExpectFill<TfrmDLGPassword>([&](TfrmDLGPassword& d) {
        QCOMPARE(d.txtPassword->echoMode(), QLineEdit::Password);
        QTest::keyClicks(d.txtPassword, password);
        const TModalShown shown = TModalRunner::Describe(d);
        described << shown.Title << shown.Text;
    });
    // The password does reach the caller as the return value; the search that follows covers
    // titles, texts and kinds of dialogs.
    QCOMPARE(AskPassword(modal), password);

    for (const TModalShown& shown : modal.Shown)
        described << shown.Kind << shown.Title << shown.Text;
    for (const QString& text : described)
        QVERIFY2(!text.contains(password), qPrintable(text));
}

void tst_WrenDialogs::propertiesLayout()
{
    TFakeUrl url;
    TfrmDLGWrenTXTProperties dialog(url);
    QCOMPARE(dialog.objectName(), QString("frmDLGWrenTXTProperties"));
    QCOMPARE(dialog.windowTitle(), QString("WrenTXT File Properties"));
    QCOMPARE(dialog.PageControl1->count(), 1);
    QCOMPARE(dialog.PageControl1->tabText(0), QString("Properties"));

    // The captions are compared exactly, with the blanks around the colon.
    const std::pair<const char*, QWidget*> rows[] = {
        {"Title : ", dialog.txtTitle},       {"Author : ", dialog.txtAuthor},
        {"Subject : ", dialog.txtSubject},   {"EMail : ", dialog.txtEMail},
        {"Website : ", dialog.txtWebsite},   {"Category : ", dialog.cboCategory},
        {"Encrypt : ", dialog.chkEncrypt}};
    const QList<QLabel*> labels = dialog.findChildren<QLabel*>();
    for (const auto& [caption, field] : rows) {
        QLabel* label = nullptr;
        // A label is found through its buddy, the field it stands for, and not by position. One
        // that looks right but has no buddy leaves label null and fails with the caption as
        // message.
        for (QLabel* l : labels)
            if (l->buddy() == field)
                label = l;
        QVERIFY2(label, caption);
        QCOMPARE(label->text(), QString(caption));
        QVERIFY2(label->font().bold(), caption);
    }
    QCOMPARE(dialog.chkEncrypt->text(), QString("Encrypt This File (Password will be requested) ? "));
    QCOMPARE(dialog.btnEMail->toolTip(), QString("Click to launch"));
    QCOMPARE(dialog.btnWebsite->toolTip(), QString("Click to launch"));

    QVERIFY(dialog.cboCategory->isEditable());
    QVERIFY(dialog.cboCategory->completer());
    QStringList items;
    for (int i = 0; i < dialog.cboCategory->count(); ++i)
        items << dialog.cboCategory->itemText(i);
    // The order counts too, as the list is offered in this order.
    QCOMPARE(items, (QStringList{"General", "Home", "Personal", "Business", "Corporate", "Secure", "System",
                                 "Windows", "Family", "Other"}));

    // Typed text is kept as typed, and is not added to the list offered.
    dialog.cboCategory->setEditText({});
    QTest::keyClicks(dialog.cboCategory->lineEdit(), "Hobbies");
    // By default an editable combo box adds typed text to its list on Return. The count of 10
    // below shows that this is turned off.
    QTest::keyClick(dialog.cboCategory->lineEdit(), Qt::Key_Return);
    QCOMPARE(dialog.Result().Category, QString("Hobbies"));
    QCOMPARE(dialog.cboCategory->count(), 10);
}

// The category is free text, so values outside the list must survive. An empty one must not turn
// into the first item, and the ampersand, a shortcut mark in Qt captions, must stay an ordinary
// character.
void tst_WrenDialogs::propertiesRoundTrip_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<bool>("encrypt");
    QTest::newRow("listed category, encrypted") << "Business" << true;
    QTest::newRow("empty category") << "" << false;
    QTest::newRow("category not listed") << "Recipes & Notes" << true;
    QTest::newRow("first item") << "General" << false;
}

void tst_WrenDialogs::propertiesRoundTrip()
{
    QFETCH(QString, category);
    QFETCH(bool, encrypt);
    // Filled by position: title, author, subject, e-mail, website, category, encrypt. A new member
    // in the middle would shift the values.
    const TWrenProperties in{"My Title", "A. Author", "Things", "a@example.org", "example.org/x", category,
                             encrypt};
    TFakeUrl url;
    TScriptedModal modal;
    // The first pass only looks and accepts, which checks the way into the fields and, through the
    // result, the way out again.
    modal.ExpectFill<TfrmDLGWrenTXTProperties>([&](TfrmDLGWrenTXTProperties& d) {
        QCOMPARE(d.txtTitle->text(), in.Title);
        QCOMPARE(d.txtAuthor->text(), in.Author);
        QCOMPARE(d.txtSubject->text(), in.Subject);
        QCOMPARE(d.txtEMail->text(), in.Email);
        QCOMPARE(d.txtWebsite->text(), in.Website);
        QCOMPARE(d.cboCategory->currentText(), in.Category);
        QCOMPARE(d.chkEncrypt->isChecked(), in.Encrypt);
    });
    const std::optional<TWrenProperties> same = EditWrenProperties(modal, url, in);
    // Ends the test on an empty result before the lines below read through it.
    QVERIFY(same);
    QCOMPARE(same->Title, in.Title);
    QCOMPARE(same->Author, in.Author);
    QCOMPARE(same->Subject, in.Subject);
    QCOMPARE(same->Email, in.Email);
    QCOMPARE(same->Website, in.Website);
    QCOMPARE(same->Category, in.Category);
    QCOMPARE(same->Encrypt, in.Encrypt);

    // Every field edited comes back, the category as typed.
    modal.ExpectFill<TfrmDLGWrenTXTProperties>([&](TfrmDLGWrenTXTProperties& d) {
        // Loading leaves the cursor at the end of each text, so the plus sign is appended and
        // "Things" becomes "Things+".
        for (QLineEdit* edit : {d.txtTitle, d.txtAuthor, d.txtSubject, d.txtEMail, d.txtWebsite})
            QTest::keyClicks(edit, "+");
        // Selecting the text first lets typing replace it. With a category given nothing is typed,
        // so the selected text has to come back unchanged.
        d.cboCategory->lineEdit()->selectAll();
        QTest::keyClicks(d.cboCategory->lineEdit(), category.isEmpty() ? "Zeta" : "");
        if (category.isEmpty())
            QCOMPARE(d.cboCategory->currentText(), QString("Zeta"));
        // The click reverses the box, so rows that start encrypted end plain and the others the
        // opposite way.
        QTest::mouseClick(d.chkEncrypt, Qt::LeftButton, {}, d.chkEncrypt->rect().center());
    });
    const std::optional<TWrenProperties> edited = EditWrenProperties(modal, url, in);
    QVERIFY(edited);
    QCOMPARE(edited->Title, in.Title + "+");
    QCOMPARE(edited->Author, in.Author + "+");
    QCOMPARE(edited->Subject, in.Subject + "+");
    QCOMPARE(edited->Email, in.Email + "+");
    QCOMPARE(edited->Website, in.Website + "+");
    QCOMPARE(edited->Category, category.isEmpty() ? QString("Zeta") : category);
    QCOMPARE(edited->Encrypt, !in.Encrypt);
    QVERIFY(url.Opened.isEmpty());
    QVERIFY(modal.Unexpected.isEmpty());
}

// The fields are changed before the cancel, so the empty result shows that the edits are discarded
// and not merely that there were none.
void tst_WrenDialogs::propertiesCancelReturnsNothing()
{
    TFakeUrl url;
    TScriptedModal modal;
    modal.ExpectFill<TfrmDLGWrenTXTProperties>(
        [](TfrmDLGWrenTXTProperties& d) {
            QTest::keyClicks(d.txtTitle, "changed");
            d.chkEncrypt->setChecked(true);
        },
        QDialog::Rejected);
    QVERIFY(!EditWrenProperties(modal, url, {"Title", {}, {}, {}, {}, "Home", false}));
    QCOMPARE(modal.Shown.size(), 1);
    // The kind recorded for this dialog is its object name.
    QCOMPARE(modal.Shown[0].Kind, QString("frmDLGWrenTXTProperties"));
}

// The website rows open http and https with a host and nothing else; text without a scheme gets
// https in front. An empty third column stands for a refusal, which is silent.
void tst_WrenDialogs::launchButtons_data()
{
    QTest::addColumn<bool>("email");   // which button; otherwise the website's
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("opened");   // empty: nothing opened
    QTest::newRow("e-mail") << true << "jo@example.org" << "mailto:jo@example.org";
    QTest::newRow("e-mail trimmed") << true << "  jo@example.org " << "mailto:jo@example.org";
    QTest::newRow("e-mail empty") << true << "" << "";
    QTest::newRow("e-mail blank") << true << "   " << "";
    // A bare ? would begin the mail headers and a # a fragment. Written as %3F and %23 they stay
    // part of the address, while & and = have no special meaning there and remain.
    QTest::newRow("e-mail cannot add headers") << true << "jo@example.org?subject=hi&body=x#y"
                                               << "mailto:jo@example.org%3Fsubject=hi&body=x%23y";
    QTest::newRow("website with scheme") << false << "https://example.org/a?b=1" << "https://example.org/a?b=1";
    QTest::newRow("website http") << false << "http://example.org" << "http://example.org";
    // Schemes ignore case, and QUrl stores them in lower case.
    QTest::newRow("website upper-case scheme") << false << "HTTPS://example.org" << "https://example.org";
    QTest::newRow("website without scheme") << false << "example.org" << "https://example.org";
    // By URL syntax "example.org" could be a scheme, as it is followed by a colon. It must be read
    // as a host with port 8080, while "javascript:" below must not get the same treatment.
    QTest::newRow("website host and port") << false << "example.org:8080/x" << "https://example.org:8080/x";
    QTest::newRow("website empty") << false << "" << "";
    QTest::newRow("website javascript") << false << "javascript:alert(1)" << "";
    QTest::newRow("website file") << false << "file:///etc/passwd" << "";
    QTest::newRow("website mailto") << false << "mailto:jo@example.org" << "";
    QTest::newRow("website data") << false << "data:text/html,<b>x</b>" << "";
    QTest::newRow("website without host") << false << "https://" << "";
    // A host alone is not enough: this row and the next have one and are still refused for their
    // scheme.
    QTest::newRow("website ftp with host") << false << "ftp://example.org/x" << "";
    QTest::newRow("website file with host") << false << "file://server/share/a.txt" << "";
}

void tst_WrenDialogs::launchButtons()
{
    QFETCH(bool, email);
    QFETCH(QString, text);
    QFETCH(QString, opened);
    TFakeUrl url;
    TfrmDLGWrenTXTProperties dialog(url);
    // Just the field under test is filled, so a button wired to the other field would open
    // nothing.
    dialog.Load({{}, {}, {}, email ? text : QString(), email ? QString() : text, {}, false});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::mouseClick(email ? dialog.btnEMail : dialog.btnWebsite, Qt::LeftButton);
    if (opened.isEmpty()) {
        // Returns here because the list is empty and has no first address to look at.
        QVERIFY(url.Opened.isEmpty());
        return;
    }
    QCOMPARE(url.Opened.size(), 1);
    // The encoded form is compared, as a decoded one could show %3F and ? alike.
    QCOMPARE(QString::fromLatin1(url.Opened[0].toEncoded()), opened);
    if (email) {
        QCOMPARE(url.Opened[0].scheme(), QString("mailto"));
        // Even if the text matched, an address that QUrl splits into query or fragment would mean
        // the escaping had failed.
        QVERIFY(!url.Opened[0].hasQuery());
        QVERIFY(!url.Opened[0].hasFragment());
    }
}

// Widgets need a QApplication, which this macro creates before it runs the tests.
QTEST_MAIN(tst_WrenDialogs)
#include "tst_WrenDialogs.moc"
