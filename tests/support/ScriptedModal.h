#pragma once

// The test side of the modal seam: answers each dialog from a script, in order, and records
// what was shown. A dialog with no answer left is recorded as unexpected and rejected at once,
// so no test can hang on a dialog.

#include "uModal.h"

#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QList>

#include <functional>

class TScriptedModal : public penwell::TModalRunner {
public:
    using Answer = std::function<int(QDialog&)>;

    QList<penwell::TModalShown> Shown;
    QList<penwell::TModalShown> Unexpected;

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
    static Answer Type(const QString& text)
    {
        return [text](QDialog& d) {
            qobject_cast<QInputDialog*>(&d)->setTextValue(text);
            return int(QDialog::Accepted);
        };
    }
    static Answer PickFile(const QString& path)
    {
        return [path](QDialog& d) {
            auto* fd = qobject_cast<QFileDialog*>(&d);
            fd->selectFile(path);
            return int(QDialog::Accepted);
        };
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
    QList<Answer> m_script;
};
