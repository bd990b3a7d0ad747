#pragma once
// Shared by the fuzz entry points: the input as Qt bytes, and an application object for the
// readers that need one (fonts for rich text), made once.

#include <QByteArray>
#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace penwell::fuzz {

inline QByteArray Bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

inline void EnsureGuiApp()
{
    if (QCoreApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);   // lives as long as the process
}

} // namespace penwell::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
