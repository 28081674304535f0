// The windows on Windows' own platform plugin (scripts/ci-windows runs these under Wine on a
// display): the process is aware of each monitor's DPI, as Qt sets it up for the program.
#ifdef _WIN32
#include <QGuiApplication>
#include <QString>

#include <gtest/gtest.h>
#include <windows.h>

TEST(WindowsPlatform, TheProgramScalesToEachMonitorsDpi) {
    const QString platform = QGuiApplication::platformName();
    if (platform != QStringLiteral("windows"))
        GTEST_SKIP() << "runs on the Windows platform plugin, not on " << platform.toStdString();
    // Version 2 of per-monitor awareness where the system has it (Wine has the first).
    EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()),
              DPI_AWARENESS_PER_MONITOR_AWARE);
}
#endif
