#pragma once

// The test side of the modal seam: answers each dialog from a script, in order, and records
// what was shown. A dialog with no answer left is recorded as unexpected and rejected at once,
// so no test can hang on a dialog.

#include "uModal.h"

#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QList>
#include <QTest>

#include <functional>

class TScriptedModal : public penwell::TModalRunner {
public:
    using Answer = std::function<int(QDialog&)>;

    QList<penwell::TModalShown> Shown;
    QList<penwell::TModalShown> Unexpected;
    // Steps that met a dialog of another class, or with another text, than they expected.
    QStringList Mismatched;

    TScriptedModal& Then(Answer answer)
    {
        m_script.append(std::move(answer));
        return *this;
    }
    int Pending() const { return int(m_script.size()); }
    void ClearScript() { m_script.clear(); }

    int Exec(QDialog& dialog) override
    {
        const penwell::TModalShown shown = Describe(dialog);
        Shown.append(shown);
        if (m_script.isEmpty()) {
            Unexpected.append(shown);
            return QDialog::Rejected;
        }
        return m_script.takeFirst()(dialog);
    }

    // Canned answers.
    static Answer Result(int code) { return [code](QDialog&) { return code; }; }
    static Answer Yes() { return Result(6); }
    static Answer No() { return Result(7); }
    static Answer CloseBox() { return Result(2); }
    static Answer Ok() { return Result(QDialog::Accepted); }
    static Answer Cancel() { return Result(QDialog::Rejected); }
    // These two act on one class of dialog; any other fails the running test.
    static Answer Type(const QString& text)
    {
        return [text](QDialog& d) {
            auto* input = qobject_cast<QInputDialog*>(&d);
            if (!input)
                return wrongDialog("a text prompt", d);
            input->setTextValue(text);
            return int(QDialog::Accepted);
        };
    }
    static Answer PickFile(const QString& path)
    {
        return [path](QDialog& d) {
            auto* fd = qobject_cast<QFileDialog*>(&d);
            if (!fd)
                return wrongDialog("a file dialog", d);
            fd->selectFile(path);
            return int(QDialog::Accepted);
        };
    }
    // A typed step: the dialog must be a D (and say `text`, when given); any other dialog fails
    // the running test and is rejected, so no step ever acts on a dialog it does not know.
    template <typename D>
    TScriptedModal& Expect(std::function<int(D&)> answer, const QString& text = {})
    {
        return Then([this, answer = std::move(answer), text](QDialog& dialog) {
            D* typed = qobject_cast<D*>(&dialog);
            const penwell::TModalShown shown = Describe(dialog);
            QString problem;
            if (!typed)
                problem = QStringLiteral("expected a %1, got %2 \"%3\"")
                              .arg(QLatin1String(D::staticMetaObject.className()), shown.Kind, shown.Text);
            else if (!text.isNull() && shown.Text != text)
                problem = QStringLiteral("expected \"%1\", got \"%2\"").arg(text, shown.Text);
            if (!problem.isEmpty()) {
                Mismatched << problem;
                QTest::qFail(qPrintable(problem), __FILE__, __LINE__);
                return int(QDialog::Rejected);
            }
            return answer(*typed);
        });
    }

    // The same for a step that fills the dialog's fields (and may check them), then answers.
    template <typename D>
    TScriptedModal& ExpectFill(std::function<void(D&)> fill, int code = QDialog::Accepted)
    {
        return Expect<D>([fill = std::move(fill), code](D& dialog) {
            fill(dialog);
            return code;
        });
    }

    // Any other dialog: fill its fields, then answer.
    static Answer Fill(std::function<void(QDialog&)> fill, int code = QDialog::Accepted)
    {
        return [fill = std::move(fill), code](QDialog& d) {
            fill(d);
            return code;
        };
    }

private:
    static int wrongDialog(const char* wanted, QDialog& d)
    {
        const penwell::TModalShown shown = Describe(d);
        QTest::qFail(qPrintable(QStringLiteral("expected %1, got %2 \"%3\"")
                                    .arg(QLatin1String(wanted), shown.Kind, shown.Text)),
                     __FILE__, __LINE__);
        return int(QDialog::Rejected);
    }

    QList<Answer> m_script;
};
