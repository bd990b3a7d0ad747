/*
 * Two small dialogs, one that calculates and one that picks a date. In the calculator, buttons and
 * OK feed single keys to Press, which keeps a running left operand, a waiting operator and the
 * digits typed so far, and sends each new number through show(). There is no operator precedence:
 * keys are worked off from left to right. The calendar leaves its date in the calendar widget and
 * reads it from there.
 */
#include "uCalcDialogs.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace penwell {

QString FormatCalculatorValue(double value)
{
    // Shortest means the fewest digits that read back as the same double, so 0.1 + 0.2 shows as
    // 0.30000000000000004. Without grouping, 1234.5 stays free of a thousands separator.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', QLocale::FloatingPointShortest);
}

TfrmDLGCalculator::TfrmDLGCalculator(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgCalc"));
    setWindowTitle(tr("Calculator"));
    edtDisplay = new QLineEdit(this);
    edtDisplay->setObjectName(QStringLiteral("edtDisplay"));
    edtDisplay->setReadOnly(true);
    edtDisplay->setAlignment(Qt::AlignRight);
    auto* grid = new QGridLayout;
    const char* keys[5][4] = {{"C", "±", "/", "*"}, {"7", "8", "9", "-"}, {"4", "5", "6", "+"},
                              {"1", "2", "3", "="}, {"0", ".", "", ""}};
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 4; ++c) {
            const QString key = QString::fromUtf8(keys[r][c]);
            if (key.isEmpty())
                continue;
            auto* b = new QPushButton(key == QLatin1String(".") ? QLocale().decimalPoint() : key, this);
            // Otherwise Enter would press the key that has the focus instead of the dialog's
            // default button.
            b->setAutoDefault(false);
            connect(b, &QPushButton::clicked, this, [this, key] { Press(key); });
            grid->addWidget(b, r, c);
        }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The "=" finishes a waiting operation first, so Value() holds the result: 2 + 3 and OK gives
    // 5.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { Press(QStringLiteral("=")); accept(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(edtDisplay);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    show(0);
}

void TfrmDLGCalculator::show(double value)
{
    // Division by zero arrives here as NaN and overflow as infinity; both show as Error, while
    // m_display keeps the raw value.
    m_display = value;
    edtDisplay->setText(std::isfinite(value) ? FormatCalculatorValue(value) : tr("Error"));
}

void TfrmDLGCalculator::Press(const QString& key)
{
    if (key.size() == 1 && (key[0].isDigit() || key == QLatin1String("."))) {
        if (key == QLatin1String(".") && m_typing.contains(QLatin1Char('.')))
            return;
        m_typing += key;
        show(m_typing == QLatin1String(".") ? 0.0 : m_typing.toDouble());
        return;
    }
    if (key == QLatin1String("C")) {
        m_typing.clear();
        m_pending.clear();
        m_accumulator = 0;
        show(0);
        return;
    }
    if (key == QStringLiteral("±")) {
        if (!m_typing.isEmpty())
            m_typing = m_typing.startsWith(QLatin1Char('-')) ? m_typing.mid(1) : QLatin1Char('-') + m_typing;
        // Works on a typed number and on a result alike; m_typing gets the same sign so that
        // further digits extend the negated number.
        show(-m_display);
        return;
    }
    // An operator or "=": apply what was pending to the number on display.
    if (!m_pending.isEmpty() && (!m_typing.isEmpty() || key == QLatin1String("="))) {
        double r = m_accumulator;
        if (m_pending == QLatin1String("+")) r += m_display;
        else if (m_pending == QLatin1String("-")) r -= m_display;
        else if (m_pending == QLatin1String("*")) r *= m_display;
        else if (m_pending == QLatin1String("/")) r = m_display == 0 ? NAN : r / m_display;
        show(r);
    }
    m_accumulator = m_display;
    m_typing.clear();
    m_pending = key == QLatin1String("=") ? QString() : key;
}

TfrmDLGCalendar::TfrmDLGCalendar(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgCalender"));
    setWindowTitle(tr("Calendar"));
    calDate = new QCalendarWidget(this);
    calDate->setObjectName(QStringLiteral("calDate"));
    calDate->setSelectedDate(QDate::currentDate());
    // A double click or Enter on a date accepts it without a trip to OK.
    connect(calDate, &QCalendarWidget::activated, this, &QDialog::accept);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(calDate);
    layout->addWidget(buttons);
}

// The selection survives Cancel as well, so check the dialog's result before using this date.
QDate TfrmDLGCalendar::Date() const { return calDate->selectedDate(); }
void TfrmDLGCalendar::SetDate(const QDate& date) { calDate->setSelectedDate(date); }

} // namespace penwell
