#pragma once

// The properties of a Folio project: the story's identity, people, genres, series, status
// and rating.

#include "FolioFile.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QToolButton;
class QUrl;

namespace penwell {

class TModalRunner;
class TUrlService;

// The web sites the dialog may open: http and https addresses with a host, nothing else.
bool IsWebAddress(const QString& text);
// Where the fiction-rating label leads.
inline constexpr const char* kFictionRatingGuide = "https://www.fictionratings.com/";

class TfrmDLGFolioProperties : public QDialog {
    Q_OBJECT
public:
    TfrmDLGFolioProperties(TModalRunner& modal, TUrlService& url, QWidget* parent = nullptr);
    void Load(const TFolioProperties& p);
    TFolioProperties Result() const;

    QLineEdit* txtProj_GUID;
    QToolButton* btnCopyID;
    QLineEdit* txtProj_Title;
    QLineEdit* txtProj_Author;
    QLineEdit* txtProj_EMail;
    QToolButton* btnEMail;
    QLineEdit* txtProj_WWW;
    QToolButton* btnProj_WWW;
    QLineEdit* txtProj_ISBN;
    QLineEdit* txtProj_Summary;
    QComboBox* cboProj_Category;
    QComboBox* cboProj_SubCategory;
    QComboBox* cboProj_Series;
    QSpinBox* seProj_SeriesOrder;
    QComboBox* cboProj_Status;
    QComboBox* cboProj_Rating;
    QLabel* lblProj_Rating;
    QLineEdit* txtProj_Copyright;
    QLineEdit* txtProj_Tags;

public slots:
    void btnCopyIDClick();
    void btnEMailClick();
    void btnProj_WWWClick();
    void lblProj_RatingClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TModalRunner& m_modal;
    TUrlService& m_url;
};

std::optional<TFolioProperties> EditFolioProperties(TModalRunner& modal, TUrlService& url, const QString& caption,
                                                    const TFolioProperties& shown, QWidget* parent);

} // namespace penwell
