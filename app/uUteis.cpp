#include "uUteis.h"
#include "Clock.h"
#include "Prompt.h"
#include "RoundABNT.h"
#include "UDM1.h"
#include "DBComponents.h"
#include "vtFuncoesSQL.h"
#include "uAppPaths.h"
#include "vtDateTime.h"
#include "vtException.h"
#include "vtFormatSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

namespace {
// The old log is kept once, under ".1", when the log reaches 20 MiB.
constexpr qint64 kTamanhoMaximoLog = 20971520;

QString Agora()
{
    const auto fs = vt::FormatSettings::regional();
    return vt::FormatDateTime(fs.ShortDateFormat + QStringLiteral(" ") + fs.LongTimeFormat,
                              vt::FromQDateTime(plat::Now()), fs);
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
}

QString TUteis::ArquivoLog()
{
    QString nome = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const auto ponto = nome.lastIndexOf(u'.');
    if (ponto > 0)
        nome.truncate(ponto);
    return ProgramFolder() + u'/' + nome + QStringLiteral(".log");
}

QString TUteis::PastaLog()
{
    return ProgramFolder() + QStringLiteral("/LOG");
}

QString TUteis::NomeArquivoPrint(const QString& Modulo)
{
    QString carimbo = Agora();
    carimbo.replace(u'/', u'-').replace(u' ', u'_').replace(u':', u'-');
    return PastaLog() + u'/' + Modulo + u'_' + carimbo + QStringLiteral(".bmp");
}

bool TUteis::CapturarPrintTela(const QString& NomeArquivoBmp)
{
    // The offscreen platform hands back a blank picture of a screen nobody sees.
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
    QDir().mkpath(QFileInfo(NomeArquivoBmp).absolutePath());
    if (!imagem.save(NomeArquivoBmp, "BMP"))
        throw vt::Exception(QStringLiteral("Não foi possível gravar a imagem da tela em %1.").arg(NomeArquivoBmp));
    return true;
}

void TUteis::GravarErro(const QString& Modulo, const QString& Tabela, const QString& Funcao,
                        const QString& MSGErro, bool ExibeMensagem, bool TirarPrint)
{
    const QString arquivo = ArquivoLog();
    RodarLog(arquivo);
    QDir().mkpath(PastaLog());

    QFile log(arquivo);
    if (!log.open(QIODevice::Append))
        throw vt::EFOpenError(QStringLiteral("Não foi possível abrir o log de erros %1: %2").arg(arquivo, log.errorString()));

    const QString regua(70, u'-');
    QStringList linhas{regua, QStringLiteral("Data / Hora : ") + Agora()};
    if (!Modulo.trimmed().isEmpty())
        linhas << QStringLiteral("Modulo      : ") + Modulo;
    if (!Tabela.trimmed().isEmpty())
        linhas << QStringLiteral("Tabela      : ") + Tabela;
    if (!Funcao.trimmed().isEmpty())
        linhas << QStringLiteral("Função      : ") + Funcao;
    if (TirarPrint) {
        // A screen that cannot be taken only leaves the picture line out.
        try {
            const QString foto = NomeArquivoPrint(Modulo);
            if (CapturarPrintTela(foto))
                linhas << QStringLiteral("Foto        : ") + foto;
        } catch (...) {
        }
    }
    linhas << QStringLiteral("Erro        : ") + MSGErro << regua;

    const QByteArray dados = (linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
    if (log.write(dados) != dados.size() || !log.flush())
        throw vt::Exception(QStringLiteral("Não foi possível gravar o log de erros %1: %2").arg(arquivo, log.errorString()));
    log.close();

    if (ExibeMensagem)
        Alerta(MSGErro, TAPressioneESC);
}

void TUteis::GravarErro(const QString& Funcao, const QString& MSGErro, bool ExibeMensagem, bool TirarPrint)
{
    GravarErro(QString(), QString(), Funcao, MSGErro, ExibeMensagem, TirarPrint);
}

void TUteis::GravarErro(const QString& Funcao, const QString& MSGErro, bool TirarPrint)
{
    GravarErro(QString(), QString(), Funcao, MSGErro, false, TirarPrint);
}

bool TUteis::Alerta(const QString& Texto, TTipoAlerta TipoAlerta, const QString&, const QString&)
{
    if (TipoAlerta == TAPressioneESC) {
        plat::Prompt().ShowMessage(Texto);
        return false;
    }
    const auto botoes = TipoAlerta == TAConfirmaCancela ? plat::TMsgButtons::OkCancel : plat::TMsgButtons::YesNo;
    const int resposta = plat::Prompt().MessageBox(Texto, QString(), plat::TMsgIcon::Question, botoes);
    return resposta == plat::mrOk || resposta == plat::mrYes;
}

QString TUteis::toGZIP(const QString& jsonString)
{
    return vt::TvtFuncoesSQL::ToGZIP(jsonString);
}

double TUteis::CalculaIbpt(const QString& Ncm, double ValorTotal)
{
    plat::TDBQuery q(&DM1->GetConn());
    q.SetSQL(QStringLiteral("select codibpt, aliqnacional from ibpt where ncm = :ncm"));
    q.ParamByName(QStringLiteral("ncm")) = Ncm;
    q.Open();
    if (q.IsEmpty() || q.FieldByName(QStringLiteral("codibpt")).AsInteger() < 1)
        return 0;
    return plat::RoundABNT(q.FieldByName(QStringLiteral("aliqnacional")).AsFloat() * ValorTotal / 100, 2);
}
