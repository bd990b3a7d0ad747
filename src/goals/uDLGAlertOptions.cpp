/*
 * Lets the user choose which alerts a reached goal gives and which sound file is played. The
 * caller fills the widgets with Load, runs the dialog and reads Result if it was accepted. In
 * between, the widgets themselves hold the choices, and the three tool buttons work on the text of
 * the file-name field. Nothing is saved here, so cancelling needs no undo.
 */
#include "uDLGAlertOptions.h"

#include "ThemeIcon.h"
#include "uDesktop.h"
#include "uModal.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>

namespace penwell {

namespace {

// The order is a contract: Load and Result address these rows by the numbers 0, 1 and 2. A new row
// also needs a change to both of them and to the list height, which is worked out for three.
const char* const kOptionItems[] = {"Show Alert Message", "Show Tray Notification", "Play Sound"};

} // namespace

// The modal runner and the sound service are held by reference and must outlive the dialog, while
// the default path is kept as a copy.
TfrmDLGAlertOptions::TfrmDLGAlertOptions(TModalRunner& modal, TSoundService& sound, const QString& defaultSound,
                                         QWidget* parent)
    : QDialog(parent), m_modal(modal), m_sound(sound), m_defaultSound(defaultSound)
{
    setObjectName(QStringLiteral("TfrmDLGAlertOptions"));
    setWindowTitle(QStringLiteral("Word Count Alert Options"));
    setMinimumWidth(560);
    auto* grid = new QGridLayout(this);

    grid->addWidget(new QLabel(QStringLiteral("Options : "), this), 0, 0, Qt::AlignTop);
    chklbOptions = new QListWidget(this);
    chklbOptions->setObjectName(QStringLiteral("chklbOptions"));
    for (const char* caption : kOptionItems) {
        auto* item = new QListWidgetItem(QString::fromLatin1(caption), chklbOptions);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        // An item shows a check box only once it has a check state, so one is set even though Load
        // replaces it.
        item->setCheckState(Qt::Unchecked);
    }
    // Needs the rows to exist, since the height is taken from the first one. With rows of 20
    // pixels and a frame of 1 the limit is 60 + 2 + 4 = 66.
    chklbOptions->setMaximumHeight(chklbOptions->sizeHintForRow(0) * 3 + 2 * chklbOptions->frameWidth() + 4);
    grid->addWidget(chklbOptions, 0, 1, 1, 2);

    grid->addWidget(new QLabel(QStringLiteral("Sound Filename : "), this), 1, 0);
    auto* fileRow = new QHBoxLayout;
    feSoundFile = new QLineEdit(this);
    feSoundFile->setObjectName(QStringLiteral("feSoundFile"));
    btnBrowseSound = new QToolButton(this);
    btnBrowseSound->setObjectName(QStringLiteral("btnBrowseSound"));
    btnBrowseSound->setIcon(ThemeIcon(QStringLiteral("document-open")));
    btnBrowseSound->setToolTip(QStringLiteral("Choose a sound file"));
    btnDefaultSound = new QToolButton(this);
    btnDefaultSound->setObjectName(QStringLiteral("btnDefaultSound"));
    btnDefaultSound->setText(QStringLiteral("..."));
    btnDefaultSound->setToolTip(QStringLiteral("The program's own sound"));
    btnDefaultSound1 = new QToolButton(this);
    btnDefaultSound1->setObjectName(QStringLiteral("btnDefaultSound1"));
    btnDefaultSound1->setIcon(ThemeIcon(QStringLiteral("media-playback-start")));
    btnDefaultSound1->setToolTip(QStringLiteral("Play the sound"));
    fileRow->addWidget(feSoundFile, 1);
    fileRow->addWidget(btnBrowseSound);
    fileRow->addWidget(btnDefaultSound);
    fileRow->addWidget(btnDefaultSound1);
    grid->addLayout(fileRow, 1, 1, 1, 2);

    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    grid->addWidget(Buttons, 2, 0, 1, 3);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(btnBrowseSound, &QToolButton::clicked, this, &TfrmDLGAlertOptions::btnBrowseSoundClick);
    connect(btnDefaultSound, &QToolButton::clicked, this, &TfrmDLGAlertOptions::btnDefaultSoundClick);
    connect(btnDefaultSound1, &QToolButton::clicked, this, &TfrmDLGAlertOptions::btnDefaultSound1Click);
}

void TfrmDLGAlertOptions::Load(const TGoalAlertOptions& options)
{
    // Same order as the captions in kOptionItems.
    const bool checks[] = {options.ShowAlert, options.ShowNotification, options.PlaySound};
    for (int i = 0; i < 3; ++i)
        chklbOptions->item(i)->setCheckState(checks[i] ? Qt::Checked : Qt::Unchecked);
    feSoundFile->setText(options.Sound);
}

// Reads the widgets as they stand, whether or not the dialog was accepted, so the caller has to
// check that first.
TGoalAlertOptions TfrmDLGAlertOptions::Result() const
{
    TGoalAlertOptions o;
    o.ShowAlert = chklbOptions->item(0)->checkState() == Qt::Checked;
    o.ShowNotification = chklbOptions->item(1)->checkState() == Qt::Checked;
    o.PlaySound = chklbOptions->item(2)->checkState() == Qt::Checked;
    // The path is passed on as typed, without a check that the file exists; that test is made when
    // the sound is to be played.
    o.Sound = feSoundFile->text();
    return o;
}

void TfrmDLGAlertOptions::btnBrowseSoundClick()
{
    TFileDialogOptions o;
    o.Title = QStringLiteral("Sound Filename");
    o.Filter = QStringLiteral("Microsoft WAV Files|*.wav");
    o.FileName = feSoundFile->text();
    // Opens in the folder of the current sound. A bare name such as "goal.wav" gives ".", the
    // current directory.
    o.InitialDir = QFileInfo(feSoundFile->text()).path();
    const QString chosen = PromptOpenFile(m_modal, this, o);
    // An empty result means no file was chosen, and the field keeps its old path.
    if (!chosen.isEmpty())
        feSoundFile->setText(chosen);
}

void TfrmDLGAlertOptions::btnDefaultSoundClick()
{
    // Changes only the field, so Cancel still discards it.
    feSoundFile->setText(m_defaultSound);
}

void TfrmDLGAlertOptions::btnDefaultSound1Click()
{
    // Plays the path now in the field, so a sound can be tried before OK is pressed. A missing
    // file is silently ignored.
    if (QFileInfo::exists(feSoundFile->text()))
        m_sound.PlayWav(feSoundFile->text());
}

} // namespace penwell
