#include "uPausaPorErro.h"

#include "Clock.h"
#include "uConexoesDaSessao.h"
#include "uExecutorTrabalhos.h"
#include "uFormatos.h"
#include "uTicksComuns.h"

using namespace sessaoprograma;

TPausaPorErro::TPausaPorErro(TExecutorTrabalhos& trabalhos, TConexoesDaSessao& conexoes,
                             std::function<TEstadoTick()> estado, QObject* parent)
    : QObject(parent), FTrabalhos(trabalhos), FConexoes(conexoes), FEstado(std::move(estado))
{
}

void TPausaPorErro::Definir(bool pausa, const QString& origem, const QString& causa)
{
    if (pausa == FAtiva)
        return;
    FAtiva = pausa;
    // One record as it begins, with where and why, and one as it ends: the
    // memo keeps only the last message.
    if (pausa) {
        FOrigem = origem;
        Registrar(origem, QStringLiteral("Pausa iniciada: ") + causa);
        // The orders' line says it too, in either mode, rather than what a
        // pass last said of an order.
        emit SituacaoPedidos(LinhaPedidos());
    } else {
        Registrar(FOrigem, causa.isEmpty() ? QStringLiteral("Pausa encerrada") : QStringLiteral("Pausa encerrada: ") + causa);
        // The next pause says its own cause.
        FCausa.clear();
        FSemBanco.clear();
    }
}

void TPausaPorErro::Pausar(const QString& origem, const QString& causa)
{
    // Under an open tool the reconnect loop waits: it would reload the
    // settings the tool edits and re-arm the timers it holds. It runs once
    // the last tool closes.
    Definir(true, origem, causa);
    emit Mudou();
}

void TPausaPorErro::AoAplicarConfiguracoes(const QString& fim)
{
    // Settings that could not be read are the pause; a row missing is not.
    // Nor do settings read end a pause a database that did not answer began
    // while it still does not (a dialog closed meanwhile reads them too):
    // only a reconnection that finds both ends it.
    const bool conectado = FConexoes.LocalConectado() && FConexoes.NuvemConectada();
    if (!FConexoes.ConfiguracoesRespondidas())
        Definir(true, QStringLiteral("Configurações"),
                FConexoes.ComBanco(QStringLiteral("configurações não lidas do banco local")));
    else if (!FAtiva || !FDeConexao || conectado)
        Definir(false, QString(), fim);
}

QString TPausaPorErro::LinhaPedidos() const
{
    // A server's refusal does not end at a reconnection. A database it lacks
    // is cured by its name in the settings, said first (the window's width
    // keeps the start of the line); another refusal, in the server's words.
    if (!FSemBanco.isEmpty())
        return QStringLiteral("Pausa: corrija o Nome Banco nas Configurações; o banco \"%1\" não "
                              "existe no servidor do banco da plataforma")
            .arg(FSemBanco);
    if (FCausa.isEmpty())
        return QStringLiteral("Importação de pedidos em pausa até a reconexão");
    return QStringLiteral("Importação de pedidos em pausa: ") + FCausa.left(1).toLower() + FCausa.mid(1);
}

void TPausaPorErro::TomarCausa(const QString& causa)
{
    const QString semBanco = causa.isEmpty() ? QString() : FConexoes.BancoInexistente();
    const bool mudou = causa != FCausa || semBanco != FSemBanco;
    FCausa = causa;
    FSemBanco = semBanco;
    if (FAtiva && mudou)
        emit SituacaoPedidos(LinhaPedidos());
}

QString TPausaPorErro::Linha(const QString& origem) const
{
    // A server that refused us (a database it lacks, a password) is said in
    // its own words for as long as the pause lasts: waiting for the network
    // would never end it.
    if (!FCausa.isEmpty())
        return QStringLiteral("Pausado: ") + FCausa;
    if (origem.isEmpty())
        return QStringLiteral("Aguardando rede...");
    return QStringLiteral("Aguardando rede... (") + origem + u')';
}

bool TPausaPorErro::TomarLogin(const QString& causa)
{
    // The pause keeps its line for as long as it lasts, now with the
    // server's words when it gave them: a dialog's login that ends in it is
    // told in the dialog's box; the badges stay as they are.
    if (!FAtiva)
        return false;
    if (!causa.isEmpty())
        TomarCausa(causa);
    emit Situacao(Linha(FOrigem));
    return true;
}

void TPausaPorErro::PorConexao(const QString& origem, const QString& padrao)
{
    Falha(origem, FConexoes.UltimoErroConexao().isEmpty() ? FConexoes.ComBanco(padrao) : FConexoes.UltimoErroConexao());
}

void TPausaPorErro::Falha(const QString& origem, const QString& mensagem)
{
    // The server's refusal the last connection met, when that is what
    // failed, is what the pause says on the status line.
    if (!FAtiva) {
        const QString& erro = FConexoes.UltimoErroConexao();
        FCausa = !erro.isEmpty() && mensagem == erro ? mensagem : QString();
        FSemBanco = FCausa.isEmpty() ? QString() : FConexoes.BancoInexistente();
        FDeConexao = !FConexoes.BancoSemConexao().isEmpty();
    }
    // After "Sair" no pause begins; the memo still keeps what failed.
    if (!FTrabalhos.Encerrando())
        Pausar(origem, mensagem);
    emit Situacao(Linha(origem));
    if (!mensagem.isEmpty())
        emit Memo(CarimboMemo(plat::Now()) + QStringLiteral(" [") + origem + QStringLiteral("] ") + mensagem);
    emit PainelMudou();
}

// ---------------------------------------------------------- the reconnect loop

void TPausaPorErro::Tentar()
{
    if (DecidirTickPausa(DoTick(FEstado())) == TDecisaoTick::Esperar)
        return;
    FConexoes.PassoReconexao([this](bool reconectou) { MostrarReconexao(reconectou); });
}

void TPausaPorErro::FalhaAoReconectar(const QString& mensagem)
{
    Pausar(QStringLiteral("Reconectar"), mensagem);
    const QDateTime agora = plat::Now();
    emit Situacao(QStringLiteral("Tentando reconectar... ") + DataHoraSistema(agora));
    emit Memo(CarimboMemo(agora) + QStringLiteral(" [Reconectar] ") + mensagem);
}

void TPausaPorErro::MostrarReconexao(bool reconectou)
{
    // The clock read first, guarded; what is told goes out after it, with
    // no guard around an emission: a listener reports its own failure (the
    // session's, of Reconectado, through FalhaAoReconectar).
    QDateTime agora;
    try {
        agora = plat::Now();
    } catch (const std::exception& e) {
        FalhaAoReconectar(plat::ErrorMessage(e));
        return;
    }
    if (reconectou) {
        const QString quando = DataHoraSistema(agora);
        // What the imports and the export are doing, changed meanwhile,
        // is told after the reconnection's own line, so it stays on
        // screen.
        emit Situacao(QStringLiteral("Reconectado com sucesso ") + quando);
        TDizer dizer;
        dizer.Antes = QStringLiteral("Reconectado com sucesso em ") + quando;
        emit Reconectado(dizer);
        return;
    }
    // A server that refused us (a wrong password, a missing database) is
    // told as it is, on the status line too: waiting for the network would
    // never end it.
    const QString erro = FConexoes.UltimoErroConexao();
    TomarCausa(erro);
    FDeConexao = true;
    const QString aguardando = FConexoes.ComBanco(QStringLiteral("Aguardando conexão de rede..."));
    Pausar(QStringLiteral("Reconectar"), erro.isEmpty() ? aguardando : erro);
    if (erro.isEmpty()) {
        emit Situacao(QStringLiteral("Aguardando rede... ") + DataHoraSistema(agora));
        emit Memo(CarimboMemo(agora) + QStringLiteral(" - ") + aguardando);
    } else {
        emit Situacao(Linha(QStringLiteral("Reconectar")));
        emit Memo(CarimboMemo(agora) + QStringLiteral(" [Reconectar] ") + erro);
    }
}
