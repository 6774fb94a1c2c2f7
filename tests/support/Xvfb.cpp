#include "Xvfb.h"

namespace testsupport {

Xvfb::~Xvfb()
{
    if (FProcesso.state() != QProcess::NotRunning) {
        FProcesso.terminate();
        if (!FProcesso.waitForFinished(3000))
            FProcesso.kill();
        FProcesso.waitForFinished(3000);
    }
}

QString Xvfb::Iniciar()
{
    FProcesso.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                             QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                             QStringLiteral("-screen"), QStringLiteral("0"),
                                             QStringLiteral("1024x768x24")});
    if (!FProcesso.waitForStarted(5000))
        return FProcesso.errorString();
    QByteArray saida;
    while (!saida.contains('\n') && FProcesso.waitForReadyRead(10000))
        saida += FProcesso.readAllStandardOutput();
    bool ok = false;
    FTela = saida.trimmed().toInt(&ok);
    if (!ok)
        return QStringLiteral("sem número de tela: ") + QString::fromLocal8Bit(FProcesso.readAllStandardError());
    return {};
}

bool EmCI()
{
    return !qEnvironmentVariableIsEmpty("CI");
}

} // namespace testsupport
