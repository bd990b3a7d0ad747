/*
 * Asks a yes/no question in a small fixed-size window and hands back the answer as a modal result.
 * AskYesNo builds the dialog on the stack, fills it through SetQuestion and lets the runner show
 * it. Buttons, keys and the close box all end in done(), so the number it is given is enough to
 * tell the three outcomes apart.
 */
#include "uAsk.h"

#include "uModal.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace penwell {

TfrmAsk::TfrmAsk(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmAsk"));
    setWindowTitle(QStringLiteral("Question"));
    setFixedSize(457, 122);

    Memo1 = new QTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    Memo1->setFont(font);
    Memo1->installEventFilter(this);

    BitBtn1 = new QPushButton(tr("&Yes"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(tr("&No"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // Neither 6 nor 7 equals QDialog::Accepted (1), so a caller has to compare with mrYes and
    // mrNo.
    connect(BitBtn1, &QPushButton::clicked, this, [this] { done(mrYes); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { done(mrNo); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn1);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn2);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 6);
    outer->addWidget(Memo1, 1);
    outer->addLayout(buttons);
}

void TfrmAsk::SetQuestion(const QString& question)
{
    Memo1->setPlainText(question);
    // Alignment belongs to paragraphs and setPlainText has just replaced them, so centring comes
    // after it and covers the whole document.
    QTextCursor all(Memo1->document());
    all.select(QTextCursor::Document);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    all.mergeBlockFormat(centred);
    setProperty("modalText", question);
    BitBtn1->setFocus();
}

void TfrmAsk::reject()
{
    // Only the close box reaches here: Escape is answered as No in keyPressEvent.
    done(mrCancel);
}

void TfrmAsk::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    // QDialog's own handler would turn Escape into reject(), and so into mrCancel.
    case Qt::Key_Escape:
        done(mrNo);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // With the focus on No, Enter means No; with it on Yes or in the text, it means Yes.
        done(focusWidget() == BitBtn2 ? mrNo : mrYes);
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

bool TfrmAsk::eventFilter(QObject* watched, QEvent* event)
{
    // A click into the text moves the focus there; these keys must still answer. Others go on to
    // the editor.
    if (watched == Memo1 && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            keyPressEvent(key);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

int AskYesNo(TModalRunner& modal, const QString& question, QWidget* parent)
{
    TfrmAsk dialog(parent ? parent : QApplication::activeWindow());
    dialog.SetQuestion(question);
    return modal.Exec(dialog);
}

} // namespace penwell
