#include "Xvfb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>

namespace testsupport {

namespace {

void Parar(QProcess& p)
{
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    if (!p.waitForFinished(3000))
        p.kill();
    p.waitForFinished(3000);
}

}  // namespace

Xvfb::~Xvfb()
{
    Parar(FGerenciador);
    Parar(FProcesso);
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

QProcessEnvironment Xvfb::Ambiente() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), Tela());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return env;
}

QString Xvfb::IniciarGerenciador()
{
    FGerenciador.setProcessEnvironment(Ambiente());
    FGerenciador.setProcessChannelMode(QProcess::MergedChannels);
    // Its own settings only: nothing of the machine's desktop.
    FGerenciador.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (!FGerenciador.waitForStarted(5000))
        return FGerenciador.errorString();
    // It manages the screen once the root window names its check window.
    QElapsedTimer relogio;
    relogio.start();
    while (relogio.elapsed() < 20000) {
        if (Xprop({QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")}).contains(u'#'))
            return {};
        if (FGerenciador.state() == QProcess::NotRunning)
            break;
        QThread::msleep(50);
    }
    return QStringLiteral("o gerenciador não tomou a tela: ") + QString::fromLocal8Bit(FGerenciador.readAll());
}

QString Xvfb::Xprop(const QStringList& argumentos) const
{
    QProcess xprop;
    xprop.setProcessEnvironment(Ambiente());
    xprop.start(QStringLiteral("xprop"), argumentos);
    if (!xprop.waitForFinished(10000))
        return {};
    return QString::fromLocal8Bit(xprop.readAllStandardOutput());
}

QString Xvfb::Janela(const QString& titulo, int ms) const
{
    static const QRegularExpression id(QStringLiteral("0x[0-9a-f]+"));
    QElapsedTimer relogio;
    relogio.start();
    do {
        const QString lista = Xprop({QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST")});
        for (auto it = id.globalMatch(lista); it.hasNext();) {
            const QString janela = it.next().captured(0);
            if (Xprop({QStringLiteral("-id"), janela, QStringLiteral("_NET_WM_NAME")})
                    .contains(u'"' + titulo + u'"'))
                return janela;
        }
        QThread::msleep(100);
    } while (relogio.elapsed() < ms);
    return {};
}

QString Xvfb::RodarTeste(const QString& nome) const
{
    QProcess filho;
    filho.setProcessEnvironment(Ambiente());
    filho.setProcessChannelMode(QProcess::MergedChannels);
    filho.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + nome});
    if (!filho.waitForFinished(300000)) {
        filho.kill();
        filho.waitForFinished();
        return QStringLiteral("não terminou em 300 s: ") + QString::fromLocal8Bit(filho.readAll());
    }
    const QString saida = QString::fromLocal8Bit(filho.readAll());
    // Every test it names ran and passed: none skipped, as one that found no
    // display would be.
    static const QRegularExpression passaram(QStringLiteral("\\[  PASSED  \\] [1-9]\\d* tests?\\."));
    if (filho.exitStatus() == QProcess::NormalExit && filho.exitCode() == 0 && passaram.match(saida).hasMatch() &&
        !saida.contains(QStringLiteral("[  SKIPPED ]")))
        return {};
    return saida.isEmpty() ? QStringLiteral("sem saída, código %1").arg(filho.exitCode()) : saida;
}

bool EmCI()
{
    return !qEnvironmentVariableIsEmpty("CI");
}

} // namespace testsupport
