#pragma once
// An X server of the test's own, on a display number it picks itself, and the
// rule for a test that cannot start one: it skips on a developer's machine and
// fails under CI (the variable CI set), where a skip would read as passed.
#include <QProcess>
#include <QString>
#include <gtest/gtest.h>

namespace testsupport {

class Xvfb {
public:
    ~Xvfb();
    // Empty when the server runs; otherwise why it did not start.
    QString Iniciar();
    // ":<number>", for DISPLAY.
    QString Tela() const { return u':' + QString::number(FTela); }

private:
    QProcess FProcesso;
    int FTela = -1;
};

// Whether this is a CI run.
bool EmCI();

} // namespace testsupport

// Starts the Xvfb `x` of the test; when it does not start, the test ends there:
// skipped, or failed under CI.
#define EP_EXIGE_XVFB(x)                                                              \
    do {                                                                              \
        const QString ep_falhaX = (x).Iniciar();                                      \
        if (!ep_falhaX.isEmpty()) {                                                   \
            if (::testsupport::EmCI())                                                \
                FAIL() << "Xvfb não iniciou (CI): " << ep_falhaX.toStdString();       \
            GTEST_SKIP() << "Xvfb não iniciou: " << ep_falhaX.toStdString();          \
        }                                                                             \
    } while (false)
