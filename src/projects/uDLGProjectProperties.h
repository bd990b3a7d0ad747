#pragma once

// The properties of a plain project: seven lines of text kept in its file.

#include "ProjectFile.h"

#include <QDialog>

#include <optional>

class QLineEdit;

namespace penwell {

class TModalRunner;

class TfrmDLGProjectProperties : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDLGProjectProperties(QWidget* parent = nullptr);
    void Load(const TProjectProperties& p);
    TProjectProperties Result() const;

    QLineEdit* txtTitle;
    QLineEdit* txtAuthor;
    QLineEdit* txtWebsite;
    QLineEdit* txtEmail;
    QLineEdit* txtSubject;
    QLineEdit* txtCategory;
    QLineEdit* txtSummary;
};

// The properties on OK, nothing on Cancel.
std::optional<TProjectProperties> EditProjectProperties(TModalRunner& modal, const QString& caption,
                                                        const TProjectProperties& shown, QWidget* parent);

} // namespace penwell
