#pragma once

// The editor font: family, style, size and colour, with a preview of the editors' text.

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QIcon>

#include <optional>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QFormLayout;
class QFontComboBox;
class QLineEdit;
class QPushButton;

namespace penwell {

class TModalRunner;

struct TEditorFontChoice {
    QFont Font;
    QColor Color;
};

class TfrmDLGEditorFont : public QDialog {
    Q_OBJECT
public:
    // The colour dialog opened from this one runs through modal as well.
    explicit TfrmDLGEditorFont(TModalRunner& modal, QWidget* parent = nullptr);

    void Load(const TEditorFontChoice& choice);
    TEditorFontChoice Result() const;
    // Underline and strike-out, for text that can show them; hidden at first.
    void ShowEffects(bool show);

    QFontComboBox* cbFontFamily;
    QComboBox* cbFontStyle;
    QComboBox* cbFontSize;
    QPushButton* btnFontColor;
    QCheckBox* chkUnderline;
    QCheckBox* chkStrikeOut;
    QLineEdit* edPreview;
    QDialogButtonBox* Buttons;

private:
    void pickColor();
    void setColor(const QColor& color);
    void fillStyles(const QString& preferred);
    void fillSizes();
    void showPreview();

    TModalRunner& m_modal;
    QFormLayout* m_form;
    QFont m_loaded;   // attributes the controls do not show (stretch, spacing...) carry over
    QColor m_color;
    bool m_filling = false;
};

// A colour as a small framed square, for a button that shows its colour.
QIcon ColorSwatch(const QColor& color, const QSize& size);

// Runs the dialog loaded with current: the new choice on OK, nothing on Cancel.
std::optional<TEditorFontChoice> ChooseEditorFont(TModalRunner& modal, const TEditorFontChoice& current,
                                                  QWidget* parent = nullptr);

} // namespace penwell
