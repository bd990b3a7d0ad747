#pragma once

// The encoding chooser of Reopen with Encoding and Save with Encoding: the common encodings
// first, then every other one the converters know, with a filter to find one by name.

#include <QByteArray>
#include <QDialog>

class QCheckBox;
class QDialogButtonBox;
class QLineEdit;
class QListWidget;

namespace penwell {

class TModalRunner;

struct TEncodingChoice {
    QByteArray Encoding = "UTF-8";
    bool Bom = false;   // only for the UTF encodings; ignored when reading
};

class TfrmDLGEncoding : public QDialog {
    Q_OBJECT
public:
    // `forSave` adds the byte-order mark choice.
    TfrmDLGEncoding(bool forSave, QWidget* parent = nullptr);

    void Load(const TEncodingChoice& choice);
    TEncodingChoice Result() const;
    // Selects an encoding by name (any spelling of its case); false when it is not listed.
    bool Select(const QByteArray& encoding);

    QLineEdit* txtFilter;
    QListWidget* lstEncodings;
    QCheckBox* chkBom;
    QDialogButtonBox* Buttons;

private:
    void selectionChanged();
    void filterChanged(const QString& text);

    bool m_forSave;
    TEncodingChoice m_loaded;
};

// True on OK, with `choice` filled; on Cancel `choice` is left as it was.
bool ChooseEncoding(TModalRunner& modal, QWidget* parent, bool forSave, TEncodingChoice& choice);

} // namespace penwell
