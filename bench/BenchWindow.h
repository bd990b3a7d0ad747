#pragma once

// The real window for a benchmark: offscreen unless a platform is named, settings in a
// throw-away folder, the recording desktop answering the missing-dictionary warning, and
// the timers stopped so that nothing runs between the measured steps but what is called.

#include "FakeDesktop.h"
#include "uMain.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <iterator>
#include <random>
#include <memory>

class TBenchWindow {
public:
    TBenchWindow(int& argc, char** argv) : m_environment(prepare(Config)), App(argc, argv)
    {
        // No dictionary beside the benchmark: the start-up warning about it is answered.
        Desk.Modal.Then([](QDialog&) { return int(QDialog::Accepted); });
        Win = std::make_unique<TfrmMain>(Desk.Platform, QStringList());
        Win->show();
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        Win->tmrUpdate->stop();
        Win->tmrAutoSave->stop();
    }

    // The status, after telling of any dialog that came unasked (a figure taken past one
    // measures the wrong thing).
    int Finish(int status) const
    {
        if (!Desk.Modal.Unexpected.isEmpty())
            std::printf("unexpected dialog: %s\n", qPrintable(Desk.Modal.Unexpected.first().Text));
        return status;
    }

    QString Path(const char* name) const { return Work.filePath(QString::fromLatin1(name)); }

    QTemporaryDir Config, Work;

private:
    static bool prepare(const QTemporaryDir& config)
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        qputenv("XDG_STATE_HOME", (config.path() + QStringLiteral("/state")).toLocal8Bit());
        return true;
    }
    bool m_environment;

public:
    QApplication App;
    TFakeDesktop Desk;
    std::unique_ptr<TfrmMain> Win;
};

// Prose for the editors: lines of 20 to 400 bytes of words with accents, CJK, quotes and
// punctuation, a blank line between paragraphs, LF line breaks.
inline QByteArray BenchProse(qint64 bytes, unsigned seed)
{
    static const char* const words[] = {"the", "quiet", "river", "ran", "past", "an", "old", "mill", "where",
                                       "nobody", "had", "worked", "for", "years,", "and", "evening", "light",
                                       "fell", "across", "stones.", "\"Penwell\"", "écrit", "naïve", "über",
                                       "she", "said:", "don't", "well-known", "(nothing)", "more?", "3.14",
                                       "—", "a/b", "[note]", "{x}", "snake_case", "!", "日本語"};
    std::mt19937 rng(seed);
    QByteArray text;
    text.reserve(bytes + 512);
    while (text.size() < bytes) {
        const qsizetype start = text.size();
        const qsizetype length = 20 + rng() % 380;
        while (text.size() - start < length) {
            text += words[rng() % std::size(words)];
            text += ' ';
        }
        text.chop(1);
        text += rng() % 6 == 0 ? "\n\n" : "\n";
    }
    return text;
}

// A key pressed and released in the editor, as typing delivers it.
inline void SendKey(QWidget* editor, int key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(editor, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(editor, &release);
}
