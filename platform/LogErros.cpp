#include "LogErros.h"
#include "Clock.h"
#include "Exception.h"
#include "PastaPrograma.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMutex>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QThread>

namespace plat {

namespace {

// The old log is kept once, under ".1", when the log reaches 20 MiB.
constexpr qint64 kTamanhoMaximoLog = 20971520;

// Records of two threads never interleave, and only one of them rotates.
QMutex gEscrita;

// The regional short date and long time form; the program keeps the Brazilian one.
QString Agora()
{
    return Now().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

void RodarLog(const QString& arquivo)
{
    const QFileInfo info(arquivo);
    if (!info.exists() || info.size() < kTamanhoMaximoLog)
        return;
    // A failed move leaves the record appended to the large file.
    const QString antigo = arquivo + QStringLiteral(".1");
    QFile::remove(antigo);
    QFile::rename(arquivo, antigo);
}

// The log tells what failed with whose data, and the screen captures show
// whatever was on the screen: both are the program user's alone, whatever the
// umask says.
constexpr QFileDevice::Permissions kArquivoDoDono = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kPastaDoDono = kArquivoDoDono | QFileDevice::ExeOwner;

void CriarPastaLog(const QString& pasta)
{
    if (!QFileInfo(pasta).isDir())
        QDir().mkdir(pasta, kPastaDoDono);
}

// The captures' folder is narrowed too when it was made wider (by hand, or by a
// copy of the program that did not narrow it). A folder that cannot be narrowed
// (another user's) stays as it is: each capture in it is owner-only anyway.
void GarantirPastaLog(const QString& pasta)
{
    CriarPastaLog(pasta);
    constexpr QFileDevice::Permissions kOutros = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                 QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                 QFileDevice::WriteOther | QFileDevice::ExeOther;
    if (QFileInfo(pasta).isDir() && (QFile::permissions(pasta) & kOutros))
        QFile::setPermissions(pasta, kPastaDoDono);
}

bool NaThreadDaInterface()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

}  // namespace

QString ArquivoLog()
{
    QString nome = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const auto ponto = nome.lastIndexOf(u'.');
    if (ponto > 0)
        nome.truncate(ponto);
    return PastaPrograma() + u'/' + nome + QStringLiteral(".log");
}

QString PastaLog()
{
    return PastaPrograma() + QStringLiteral("/LOG");
}

QString NomeArquivoPrint(const QString& Modulo)
{
    QString carimbo = Agora();
    carimbo.replace(u'/', u'-').replace(u' ', u'_').replace(u':', u'-');
    return PastaLog() + u'/' + Modulo + u'_' + carimbo + QStringLiteral(".bmp");
}

bool CapturarPrintTela(const QString& NomeArquivoBmp)
{
    // Screens are read on the GUI thread only; the offscreen platform hands back a
    // blank picture of a screen nobody sees.
    if (!NaThreadDaInterface() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    const auto telas = QGuiApplication::screens();
    if (telas.isEmpty() || QGuiApplication::platformName() == QLatin1String("offscreen"))
        return false;
    const QRect area = telas.first()->virtualGeometry();
    if (area.width() <= 0 || area.height() <= 0)
        return false;
    QImage imagem(area.size(), QImage::Format_RGB888);
    imagem.fill(Qt::black);
    {
        QPainter pintor(&imagem);
        for (QScreen* tela : telas) {
            const QPixmap foto = tela->grabWindow(0);
            if (foto.isNull())
                return false;
            pintor.drawPixmap(tela->geometry().topLeft() - area.topLeft(), foto);
        }
    }
    CriarPastaLog(QFileInfo(NomeArquivoBmp).absolutePath());
    // A new file is made owner-only; one already there keeps its mode until the
    // write is done, so the mode is set again after it.
    QFile arquivo(NomeArquivoBmp);
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate, kArquivoDoDono) || !imagem.save(&arquivo, "BMP") ||
        !arquivo.flush() || !arquivo.setPermissions(kArquivoDoDono))
        throw Exception(QStringLiteral("Não foi possível gravar a imagem da tela em %1.").arg(NomeArquivoBmp));
    return true;
}

void GravarErro(const QString& Modulo, const QString& Tabela, const QString& Funcao, const QString& MSGErro,
                bool TirarPrint)
{
    QMutexLocker trava(&gEscrita);
    const QString arquivo = ArquivoLog();
    RodarLog(arquivo);
    GarantirPastaLog(PastaLog());

    QFile log(arquivo);
    if (!log.open(QIODevice::Append, kArquivoDoDono))
        throw Exception(QStringLiteral("Não foi possível abrir o log de erros %1: %2").arg(arquivo, log.errorString()));

    const QString regua(70, u'-');
    QStringList linhas{regua, QStringLiteral("Data / Hora : ") + Agora()};
    if (!Modulo.trimmed().isEmpty())
        linhas << QStringLiteral("Modulo      : ") + Modulo;
    if (!Tabela.trimmed().isEmpty())
        linhas << QStringLiteral("Tabela      : ") + Tabela;
    if (!Funcao.trimmed().isEmpty())
        linhas << QStringLiteral("Função      : ") + Funcao;
    if (TirarPrint) {
        try {
            const QString foto = NomeArquivoPrint(Modulo);
            if (CapturarPrintTela(foto))
                linhas << QStringLiteral("Foto        : ") + foto;
        } catch (...) {
            // A screen that cannot be taken only leaves the picture line
            // out: the record itself is what matters.
        }
    }
    linhas << QStringLiteral("Erro        : ") + MSGErro << regua;

    const QByteArray dados = (linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
    if (log.write(dados) != dados.size() || !log.flush())
        throw Exception(QStringLiteral("Não foi possível gravar o log de erros %1: %2").arg(arquivo, log.errorString()));
}

void GravarErro(const QString& Funcao, const QString& MSGErro, bool TirarPrint)
{
    GravarErro(QString(), QString(), Funcao, MSGErro, TirarPrint);
}

}
