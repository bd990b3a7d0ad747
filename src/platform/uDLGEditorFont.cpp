/*
 * Lets the user choose font and colour, with a live preview. Load spreads a choice over the
 * controls, changes in them run through lambdas to showPreview, and Result puts the font together
 * again from the controls on top of m_loaded. The preview uses Result too, so it shows the very
 * font the caller will get. While m_filling is set, the lambdas ignore changes made by the code
 * itself. ChooseEditorFont wraps the sequence: construct, Load, run, Result.
 */
#include "uDLGEditorFont.h"

#include "uModal.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace penwell {

namespace {

// Each style entry carries its weight and slant as item data. Load and Result work with these, so
// the visible style names may be translated or specific to a font.
constexpr int kWeightRole = Qt::UserRole;
constexpr int kItalicRole = Qt::UserRole + 1;

} // namespace

TfrmDLGEditorFont::TfrmDLGEditorFont(TModalRunner& modal, QWidget* parent)
    : QDialog(parent), m_modal(modal), m_color(Qt::black)
{
    setObjectName(QStringLiteral("dlgFont"));
    setWindowTitle(tr("Set Editor Font"));

    cbFontFamily = new QFontComboBox(this);
    cbFontFamily->setObjectName(QStringLiteral("cbFontFamily"));
    cbFontFamily->setInsertPolicy(QComboBox::NoInsert);
    cbFontStyle = new QComboBox(this);
    cbFontStyle->setObjectName(QStringLiteral("cbFontStyle"));
    cbFontSize = new QComboBox(this);
    cbFontSize->setObjectName(QStringLiteral("cbFontSize"));
    cbFontSize->setEditable(true);
    cbFontSize->setInsertPolicy(QComboBox::NoInsert);
    // The validator limits what can be typed, but the field can still be empty in the middle of an
    // edit; Result copes with that.
    cbFontSize->setValidator(new QIntValidator(1, 999, cbFontSize));
    btnFontColor = new QPushButton(tr("C&hoose..."), this);
    btnFontColor->setObjectName(QStringLiteral("btnFontColor"));
    btnFontColor->setIconSize(QSize(28, 14));
    btnFontColor->setAutoDefault(false);

    chkUnderline = new QCheckBox(tr("&Underline"), this);
    chkUnderline->setObjectName(QStringLiteral("chkUnderline"));
    chkStrikeOut = new QCheckBox(tr("Stri&keout"), this);
    chkStrikeOut->setObjectName(QStringLiteral("chkStrikeOut"));
    auto* effects = new QHBoxLayout;
    effects->addWidget(chkUnderline);
    effects->addWidget(chkStrikeOut);
    effects->addStretch(1);

    edPreview = new QLineEdit(tr("AaBbYyZz 0123 {}()"), this);
    edPreview->setObjectName(QStringLiteral("edPreview"));
    edPreview->setMinimumHeight(60);
    auto* previewBox = new QGroupBox(tr("Preview"), this);
    auto* previewLayout = new QVBoxLayout(previewBox);
    previewLayout->addWidget(edPreview);

    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
    Buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));

    m_form = new QFormLayout;
    m_form->addRow(tr("&Font:"), cbFontFamily);
    m_form->addRow(tr("St&yle:"), cbFontStyle);
    m_form->addRow(tr("&Size:"), cbFontSize);
    m_form->addRow(tr("Colo&r:"), btnFontColor);
    m_form->addRow(tr("Effects:"), effects);
    // Needs the Effects row to exist already, since ShowEffects addresses it by its index.
    ShowEffects(false);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(m_form);
    outer->addWidget(previewBox, 1);
    outer->addWidget(Buttons);

    connect(cbFontFamily, &QComboBox::currentTextChanged, this, [this] {
        if (m_filling)
            return;
        // The family box is editable, so this runs for half-typed names too. The current style is
        // passed on to be kept by name: Bold stays Bold if the new family has it. Styles come
        // before sizes because the size list depends on the style.
        fillStyles(cbFontStyle->currentText());
        fillSizes();
        showPreview();
    });
    connect(cbFontStyle, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            showPreview();
    });
    connect(cbFontSize, &QComboBox::currentTextChanged, this, [this] {
        if (!m_filling)
            showPreview();
    });
    for (QCheckBox* box : {chkUnderline, chkStrikeOut})
        connect(box, &QCheckBox::toggled, this, [this] {
            if (!m_filling)
                showPreview();
        });
    connect(btnFontColor, &QPushButton::clicked, this, &TfrmDLGEditorFont::pickColor);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Has to come last: Load touches the controls created above and ends by drawing the preview.
    Load({QFont(), m_color});
}

void TfrmDLGEditorFont::Load(const TEditorFontChoice& choice)
{
    m_loaded = choice.Font;
    // Keeps the lambdas quiet until the controls agree with each other; a preview drawn halfway
    // would mix the old and the new font.
    m_filling = true;
    cbFontFamily->setCurrentFont(choice.Font);
    // A family this system lacks stays as it was named: the editors fall back on their own.
    cbFontFamily->setEditText(choice.Font.family());
    // No preferred name is given, as the loop below picks the style by slant and weight.
    fillStyles({});
    int best = -1;
    for (int i = 0; i < cbFontStyle->count(); ++i) {
        if (cbFontStyle->itemData(i, kItalicRole).toBool() != choice.Font.italic())
            continue;
        // The nearest weight among styles of the same slant wins, and the first one on a tie. For
        // an upright font of weight 600 with Regular (400) and Bold (700) on offer, the distances
        // are 200 and 100, so Bold is chosen. If no style has the wanted slant, best stays -1 and
        // the first entry is used.
        const int distance = qAbs(cbFontStyle->itemData(i, kWeightRole).toInt() - choice.Font.weight());
        if (best < 0 || distance < qAbs(cbFontStyle->itemData(best, kWeightRole).toInt() - choice.Font.weight()))
            best = i;
    }
    cbFontStyle->setCurrentIndex(qMax(best, 0));
    fillSizes();
    // A font sized in pixels reports -1 points; QFontInfo then supplies the size in points it
    // resolves to.
    const int points = choice.Font.pointSize() > 0 ? choice.Font.pointSize() : QFontInfo(choice.Font).pointSize();
    cbFontSize->setCurrentText(QString::number(points));
    chkUnderline->setChecked(choice.Font.underline());
    chkStrikeOut->setChecked(choice.Font.strikeOut());
    m_filling = false;
    // Calls showPreview itself, which gives a single preview for the whole load. An invalid colour
    // becomes black.
    setColor(choice.Color.isValid() ? choice.Color : QColor(Qt::black));
}

TEditorFontChoice TfrmDLGEditorFont::Result() const
{
    // Starting from the loaded font means an empty family or size field leaves that attribute as
    // it was loaded.
    QFont font = m_loaded;
    const QString family = cbFontFamily->currentText().trimmed();
    if (!family.isEmpty())
        font.setFamily(family);
    // A style name would take precedence over weight and italic in font matching, so a loaded one
    // must go before those two are set.
    font.setStyleName({});
    if (cbFontStyle->currentIndex() >= 0) {
        font.setWeight(QFont::Weight(cbFontStyle->currentData(kWeightRole).toInt()));
        font.setItalic(cbFontStyle->currentData(kItalicRole).toBool());
    }
    const int points = cbFontSize->currentText().toInt();
    if (points > 0)
        font.setPointSize(points);
    font.setUnderline(chkUnderline->isChecked());
    font.setStrikeOut(chkStrikeOut->isChecked());
    return {font, m_color};
}

void TfrmDLGEditorFont::ShowEffects(bool show)
{
    // Row 4 is Effects, counted from 0 in the order of the addRow calls; inserting a row above it
    // means changing this number. Hidden boxes keep their state and still count in Result.
    m_form->setRowVisible(4, show);
}

void TfrmDLGEditorFont::fillStyles(const QString& preferred)
{
    // The former value is put back at the end instead of false, because Load calls this with the
    // flag already set and needs it to stay set.
    const bool wasFilling = m_filling;
    m_filling = true;
    cbFontStyle->clear();
    const QString family = cbFontFamily->currentText().trimmed();
    // Unknown and half-typed families have no styles to list and get the four generic ones below,
    // so the box does not end up empty.
    const QStringList styles = QFontDatabase::families().contains(family) ? QFontDatabase::styles(family)
                                                                         : QStringList();
    for (const QString& style : styles) {
        cbFontStyle->addItem(style);
        cbFontStyle->setItemData(cbFontStyle->count() - 1, QFontDatabase::weight(family, style), kWeightRole);
        // Oblique faces count as italic: QFontDatabase::italic() says no to them.
        const bool slanted = QFontDatabase::font(family, style, 10).style() != QFont::StyleNormal;
        cbFontStyle->setItemData(cbFontStyle->count() - 1, slanted, kItalicRole);
    }
    if (styles.isEmpty()) {
        const struct { const char* name; QFont::Weight weight; bool italic; } generic[] = {
            {"Regular", QFont::Normal, false}, {"Bold", QFont::Bold, false},
            {"Italic", QFont::Normal, true}, {"Bold Italic", QFont::Bold, true}};
        for (const auto& g : generic) {
            cbFontStyle->addItem(tr(g.name));
            cbFontStyle->setItemData(cbFontStyle->count() - 1, int(g.weight), kWeightRole);
            cbFontStyle->setItemData(cbFontStyle->count() - 1, g.italic, kItalicRole);
        }
    }
    // findText gives -1 for a style the new family lacks, which qMax turns into the first entry.
    cbFontStyle->setCurrentIndex(qMax(0, cbFontStyle->findText(preferred)));
    m_filling = wasFilling;
}

void TfrmDLGEditorFont::fillSizes()
{
    const bool wasFilling = m_filling;
    m_filling = true;
    // Clearing and refilling the list overwrites the edit field, so the text is saved here and
    // restored below. A size of 17 survives even if the list does not offer it.
    const QString typed = cbFontSize->currentText();
    const QString family = cbFontFamily->currentText().trimmed();
    QList<int> sizes = QFontDatabase::pointSizes(family, cbFontStyle->currentText());
    if (sizes.isEmpty())
        sizes = QFontDatabase::standardSizes();
    cbFontSize->clear();
    for (int size : sizes)
        cbFontSize->addItem(QString::number(size));
    cbFontSize->setCurrentText(typed);
    m_filling = wasFilling;
}

void TfrmDLGEditorFont::setColor(const QColor& color)
{
    m_color = color;
    btnFontColor->setIcon(ColorSwatch(color, btnFontColor->iconSize()));
    showPreview();
}

void TfrmDLGEditorFont::showPreview()
{
    edPreview->setFont(Result().Font);
    QPalette palette = edPreview->palette();
    palette.setColor(QPalette::Text, m_color);
    edPreview->setPalette(palette);
}

void TfrmDLGEditorFont::pickColor()
{
    // Opens on the present colour, so accepting without a change keeps it.
    QColorDialog dialog(m_color, this);
    dialog.setObjectName(QStringLiteral("dlgFontColor"));
    dialog.setWindowTitle(tr("Font Color"));
    dialog.setOption(QColorDialog::DontUseNativeDialog, true);
    // currentColor, not selectedColor: the latter is set only when the colour dialog accepts
    // itself, which an answer given through the seam need not do.
    if (m_modal.Exec(dialog) == QDialog::Accepted && dialog.currentColor().isValid())
        setColor(dialog.currentColor());
}

QIcon ColorSwatch(const QColor& color, const QSize& size)
{
    QPixmap pixmap(size);
    pixmap.fill(color);
    QPainter painter(&pixmap);
    painter.setPen(QColor(0x60, 0x60, 0x60));
    // A one-pixel pen draws drawRect's right and bottom edges one pixel beyond the given size. For
    // 28 by 14 the rectangle is therefore 27 by 13, and the frame lands on the last column and
    // row.
    painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    return QIcon(pixmap);
}

std::optional<TEditorFontChoice> ChooseEditorFont(TModalRunner& modal, const TEditorFontChoice& current,
                                                  QWidget* parent)
{
    TfrmDLGEditorFont dialog(modal, parent);
    // Underline and strike-out pass through the hidden boxes unchanged, as this route leaves the
    // Effects row hidden.
    dialog.Load(current);
    if (modal.Exec(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.Result();
}

} // namespace penwell
