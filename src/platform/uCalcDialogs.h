#pragma once

// The calculator and calendar dialogs of the Tools menu.

#include <QDate>
#include <QDialog>

class QCalendarWidget;
class QLineEdit;

namespace penwell {

// A four-function calculator; Value() is the number on its display.
class TfrmDLGCalculator : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDLGCalculator(QWidget* parent = nullptr);
    double Value() const { return m_display; }
    // Feeds one key as a person would press it: digits, ".", "+", "-", "*", "/", "=", "C", "±".
    void Press(const QString& key);

    QLineEdit* edtDisplay;

private:
    void show(double value);
    double m_display = 0;
    double m_accumulator = 0;
    QString m_pending;      // the operator waiting for its right operand
    QString m_typing;       // digits being typed, empty when the display shows a result
};

class TfrmDLGCalendar : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDLGCalendar(QWidget* parent = nullptr);
    QDate Date() const;
    void SetDate(const QDate& date);

    QCalendarWidget* calDate;
};

// The shortest decimal text of the number in the user's notation (0.5, "0,5" in German).
QString FormatCalculatorValue(double value);

} // namespace penwell
