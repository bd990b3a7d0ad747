#pragma once

// The properties of a sectioned document: who wrote it, about what, its rating and notes,
// and its identifier.

#include "Sectioned.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QDialogButtonBox;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QToolButton;

namespace penwell {

class TModalRunner;

class TfrmDLGCTDProperties : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDLGCTDProperties(QWidget* parent = nullptr);

    void Load(const TSectionedProperties& properties);
    TSectionedProperties Result() const;

    static const QStringList& Genres();
    static const QStringList& Ratings();

    QTabWidget* PageControl1;
    QWidget* tsGeneral;
    QWidget* tsNotes;
    QLineEdit* txtTitle;
    QLineEdit* txtAuthor;
    QLineEdit* txtWebsite;
    QLineEdit* txtEmail;
    QLineEdit* txtSubject;
    QLineEdit* txtCategory;
    QLineEdit* txtTags;
    QComboBox* cboGenre;
    QLineEdit* txtSummary;
    QComboBox* cboRating;
    QLineEdit* txtGUIID;
    QToolButton* btnRegenGUIID;
    QPlainTextEdit* memNotes;
    QDialogButtonBox* Buttons;

public slots:
    void btnRegenGUIIDClick();
};

// What the dialog shows for stored properties: no author when it is the user's own name, no
// website when it is only "http://", a new identifier when there is none.
TSectionedProperties PropertiesToShow(TSectionedProperties stored, const QString& userName);

// Runs the dialog: the properties on OK, nothing on Cancel.
std::optional<TSectionedProperties> EditCTDProperties(TModalRunner& modal, const TSectionedProperties& shown,
                                                      QWidget* parent = nullptr);

} // namespace penwell
