#include "uEnvioCatalogo.h"

#include "Clock.h"
#include "uConexoesDaSessao.h"
#include "uExecutorTrabalhos.h"
#include "uExportadorCatalogo.h"
#include "uFormatos.h"
#include "uSessaoPlataforma.h"
#include "uTicksComuns.h"

#include <memory>

using namespace sessaoprograma;

TEnvioCatalogo::TEnvioCatalogo(TExecutorTrabalhos& trabalhos, TConexoesDaSessao& conexoes,
                               const TLoginDaSessao& login, std::function<TEstadoTick()> estado, QObject* parent)
    : QObject(parent), FTrabalhos(trabalhos), FConexoes(conexoes), FLogin(login), FEstado(std::move(estado))
{
}

void TEnvioCatalogo::Avisar(const QString& texto)
{
    FTrabalhos.Caixa([this, texto] { emit Aviso(texto); });
}

// --------------------------------------------------------------- the tick

void TEnvioCatalogo::Tick()
{
    switch (DecidirTickCatalogo(DoTick(FEstado()))) {
    case TDecisaoTick::Pausar:
        emit SemConexao(kOrigemCatalogo, QStringLiteral("Banco local desconectado"));
        return;
    case TDecisaoTick::SoConfiguracoes:
        Leitura();
        return;
    default:
        EnvioDoTick();
        return;
    }
}

void TEnvioCatalogo::Leitura()
{
    // Off by the settings held: they are read again on a records' session of
    // the worker's own, nothing of the platform, so a switch cleared or a row
    // put back elsewhere is followed by this tick.
    FConexoes.PassoLeitura([this](const TResultadoSessao& r) {
        // Held by another program, they are read at the next tick.
        if (!r.ConfiguracoesEmUso.isEmpty()) {
            RegistroEmUso(r.ConfiguracoesEmUso, r.DetalheEmUso);
            return;
        }
        // The settings live in the local database: not read, nothing is
        // known of what to do, which is the pause, as with the switch clear.
        if (!r.LocalOk) {
            emit SemConexao(kOrigemCatalogo, QStringLiteral("Banco local desconectado"));
            return;
        }
        if (DecidirTickCatalogo(DoTick(FEstado())) == TDecisaoTick::Trabalhar) {
            EnvioDoTick();
            return;
        }
        ConcluirTick();
    });
}

void TEnvioCatalogo::EnvioDoTick()
{
    emit Iniciado();
    Enviar([this](const QString& erro) {
        if (!erro.isEmpty())
            emit Falhou(QStringLiteral("EnviarNuvem"), erro);
        ConcluirTick();
    });
}

void TEnvioCatalogo::ConcluirTick()
{
    TDizer dizer;
    dizer.RelembrarCatalogo = true;
    emit Seguir(dizer);
}

void TEnvioCatalogo::FalhaAoSeguir(const QString& falha)
{
    emit Falhou(QStringLiteral("Sistema"), falha);
}

// -------------------------------------------------------------- the click

void TEnvioCatalogo::Clique()
{
    const TTrabalho emAndamento = FTrabalhos.Trabalho();
    TExecutorTrabalhos::TPedido pedido;
    pedido.Tipo = TTrabalho::Exportacao;
    pedido.Iniciar = [this] {
        Enviar([this](const QString& erro) {
            if (!erro.isEmpty()) {
                emit Falhou(QStringLiteral("EnviarNuvem"), erro);
                return;
            }
            // The operator asked: a click that sent nothing is answered in a
            // box, with why and what to do (a tick only says it on the line).
            const QString motivo = MotivoDoClique();
            if (!motivo.isEmpty())
                Avisar(QStringLiteral("Os produtos não foram enviados: ") + motivo);
        });
    };
    const TIdTrabalho id = FTrabalhos.Pedir(std::move(pedido));
    if (id == 0 && !FTrabalhos.Encerrando())
        emit Situacao(QStringLiteral("Envio não iniciado: aguarde ") + DescricaoTrabalho(emAndamento));
}

QString TEnvioCatalogo::MotivoDoClique() const
{
    const QString onde = QStringLiteral(" em Configurações → Gerais → Parâmetros Do Sistema.");
    const bool logado = FLogin.Atual().DaConta(FConexoes.ContaArmazenada());
    if (FConexoes.C2().Delivery_Nao_Atualizar_Produtos)
        return QStringLiteral("o envio de produtos está desligado nas configurações (\"Não Atualizar "
                              "Cadastros Categoria/Produto\").");
    if (FConexoes.LinhaFaltando())
        return QStringLiteral("as configurações não foram encontradas no banco local.");
    if (!logado && !FLogin.Motivo().isEmpty())
        return QStringLiteral("a plataforma recusou o login (") + FLogin.Motivo() +
               QStringLiteral("). Confira o usuário e a senha da plataforma") + onde;
    if (!logado)
        return QStringLiteral("o login na plataforma não foi efetuado. Confira o banco, o usuário e a "
                              "senha da plataforma") +
               onde;
    if (FComOutraCopia)
        return QStringLiteral("outra cópia do programa está enviando os produtos desta conta agora (nesta "
                              "ou em outra máquina). Aguarde o fim desse envio e clique de novo, ou deixe "
                              "para o próximo envio automático.");
    return FEmUso;
}

// ------------------------------------------------------------- the export

void TEnvioCatalogo::Enviar(std::function<void(const QString&)> depois)
{
    FComOutraCopia = false;
    FEmUso.clear();
    if (!FConexoes.LocalConectado() || !FConexoes.ConfiguracoesRespondidas()) {
        depois(FConexoes.ComBanco(QStringLiteral("Banco local desconectado")));
        return;
    }
    if (FConexoes.C2().Delivery_Nao_Atualizar_Produtos) {
        emit Situacao(LinhaEstadoCatalogo(TEstadoCatalogo::Desligado));
        depois(QString());
        return;
    }
    // The reconnection on the worker (it reads the settings again and logs
    // in when logged out), the export after it.
    FConexoes.PassoReconexao(
        [this, depois](bool reconectou) {
            switch (DecidirAposReconexao(FEstado(), reconectou)) {
            case TDecisaoTick::Pausar:
                // The server's own refusal, when it refused us, says more.
                depois(FConexoes.UltimoErroConexao().isEmpty()
                           ? FConexoes.ComBanco(QStringLiteral("Falha ao conectar"))
                           : FConexoes.UltimoErroConexao());
                return;
            case TDecisaoTick::Trabalhar:
                // A change the reconnection met is told before what the export
                // says of its own.
                emit Seguir(TDizer{});
                Exportar(depois);
                return;
            default:
                depois(QString());
                return;
            }
        },
        [this, depois](const TResultadoSessao& r) {
            RegistroEmUso(r.ConfiguracoesEmUso, r.DetalheEmUso);
            depois(QString());
        });
}

void TEnvioCatalogo::Exportar(const std::function<void(const QString&)>& depois)
{
    // The switch as just read: set meanwhile, nothing is sent.
    if (FConexoes.C2().Delivery_Nao_Atualizar_Produtos) {
        depois(QString());
        return;
    }
    // The reserve and the stamp's row come from configuracao: with a row
    // missing nothing is sent by values made up or left from before.
    if (FConexoes.LinhaFaltando()) {
        emit Situacao(QStringLiteral("Produtos não enviados: configurações não encontradas no banco local"));
        depois(QString());
        return;
    }
    if (!FLogin.Atual().Logado()) {
        // Said, not silent: the operator sees why nothing went.
        emit Situacao(FLogin.Motivo().isEmpty()
                          ? QStringLiteral("Produtos não enviados: login na plataforma não efetuado")
                          : QStringLiteral("Produtos não enviados: login recusado pela plataforma (") +
                                FLogin.Motivo() + u')');
        depois(QString());
        return;
    }
    const TParametrosCatalogo p = ParametrosCatalogoDe(FConexoes.C1(), FLogin.Atual().UserId);
    auto outraCopia = std::make_shared<bool>(false);
    FTrabalhos.Passo(
        FConexoes.Capturar(),
        [p, outraCopia](TAmbienteTrabalho& A, TRelatorioSync& relatorio) {
            A.Exportador().Exportar(p, relatorio);
            *outraCopia = A.Exportador().OutraCopiaEnviando();
        },
        [this, depois, outraCopia](const TResultadoTrabalho& r) {
            FComOutraCopia = r.Ok && *outraCopia;
            if (r.RegistroEmUso) {
                RegistroEmUso(r.Mensagem, r.Detalhe);
                depois(QString());
                return;
            }
            depois(r.Ok ? QString() : r.Mensagem);
        });
}

void TEnvioCatalogo::RegistroEmUso(const QString& mensagem, const QString& detalhe)
{
    // Another program's row or table: this export's refusal, told as such
    // and tried again at the next tick; nothing of the network is wrong.
    // After "Sair" nothing is told.
    if (FTrabalhos.Encerrando())
        return;
    const QString prefixo = QStringLiteral("Envio recusado: ");
    const QString texto = prefixo + mensagem;
    // A click that met it says so in its box, the row first as on the
    // status line.
    FEmUso = LinhaDeSituacao(texto).mid(prefixo.size());
    emit Situacao(texto);
    emit Memo(CarimboMemo(plat::Now()) + QStringLiteral(" - ") + texto);
    RegistrarComDetalhe(kOrigemCatalogo, texto, detalhe);
}
