// What the platform session's work starts from (the ini files read here, on
// the owning thread) and what its outcome changes: what the reconnection
// found, the settings, the account, the connection settings.
#include "uConexoesDaSessao.h"

#include "Clock.h"
#include "IniFile.h"
#include "uAgendaDaSessao.h"
#include "uAmbientes.h"
#include "uAppPaths.h"
#include "uAvisosSeguranca.h"
#include "uExecutorTrabalhos.h"
#include "uFormatos.h"
#include "uNomeBanco.h"
#include "uSessaoPlataforma.h"
#include "uTicksComuns.h"

#include <QFileInfo>

TConexoesDaSessao::TConexoesDaSessao(TExecutorTrabalhos& trabalhos, TLoginDaSessao& login,
                                     const QElapsedTimer& relogio, QObject* parent)
    : QObject(parent), FTrabalhos(trabalhos), FLogin(login), FRelogio(relogio)
{
    // The designed connections; the local server and database come from
    // arquivo.ini at each reconnection.
    ConfigurarConexaoLocal(FConexoes.Local, QStringLiteral("postgresql"));
    ConfigurarConexaoLocal(FConexoes.Controladores, QStringLiteral("postgreSQL"));
    FConexoes.Controladores.SpecificOptions.insert(QStringLiteral("postgreSQL.ApplicationName"),
                                                  QStringLiteral("OrvalisRetaguarda"));
    ConfigurarConexaoNuvem(FConexoes.Nuvem);
    FConexoes.Rest.Accept = "application/json, text/plain; q=0.9, text/html;q=0.8,";
    FConexoes.Rest.AcceptCharset = "utf-8, *;q=0.8";
    FConexoes.Rest.ContentType = "application/x-www-form-urlencoded";
}

TConexoesCapturadas TConexoesDaSessao::Capturar() const
{
    return {FConexoes.Local, FConexoes.Controladores, FConexoes.Nuvem};
}

const TConfiguracao& TConexoesDaSessao::C1() const
{
    static const TConfiguracao vazia;
    return FConfiguracoes.Configuracao ? *FConfiguracoes.Configuracao : vazia;
}

const TConfiguracao2& TConexoesDaSessao::C2() const
{
    static const TConfiguracao2 vazia;
    return FConfiguracoes.Configuracao2 ? *FConfiguracoes.Configuracao2 : vazia;
}

TContaPlataforma TConexoesDaSessao::ContaArmazenada() const
{
    return {C1().Delivery_NomeBanco, C1().Delivery_Usuario};
}

QString TConexoesDaSessao::ComBanco(const QString& texto) const
{
    return FBancoSemConexao.isEmpty() ? texto : texto + QStringLiteral(" (") + FBancoSemConexao + u')';
}

void TConexoesDaSessao::Avisar(const QString& texto)
{
    FTrabalhos.Caixa([this, texto] { emit Aviso(texto); });
}

// --------------------------------------------------------------- the steps

TPedidoSessao TConexoesDaSessao::CapturarSessao(bool local, bool nuvem, TLoginSessao login)
{
    TPedidoSessao p;
    p.Local = local;
    p.Nuvem = nuvem;
    p.Login = login;
    if (local) {
        // The settings file is read at each local reconnection; without it
        // the connection keeps its server and database.
        const QString arquivo = ProgramFolder() + QStringLiteral("/arquivo.ini");
        if (QFileInfo::exists(arquivo)) {
            const plat::TIniFile ini(arquivo);
            FConexoes.Local.Server =
                ini.ReadString(QStringLiteral("bd"), QStringLiteral("host"), QStringLiteral("127.0.0.1"));
            FConexoes.Local.Database =
                ini.ReadString(QStringLiteral("bd"), QStringLiteral("nome"), QStringLiteral("orvalis"));
        }
    }
    p.ConexaoNuvem = FConexoes.Nuvem;
    // The records' session goes where the local one does (the settings
    // file's server and database).
    p.ConexaoControladores = FConexoes.Controladores;
    p.ConexaoControladores.Server = FConexoes.Local.Server;
    p.ConexaoControladores.Database = FConexoes.Local.Database;
    p.Rest = FConexoes.Rest;
    p.LoginAtual = FLogin.Atual();
    p.ConfiguracaoAberta = FLocalConectado && FConfiguracoes.Lidas();
    if (FConfiguracoes.Lidas()) {
        p.NomeBanco = C1().Delivery_NomeBanco;
        p.UsuarioConfigurado = C1().Delivery_Usuario;
        p.SenhaConfigurada = C1().Delivery_Senha;
    }
    p.Ambientes = LerAmbientes();
    p.Recusadas = FLogin.RecusadasPelaPlataforma();
    return p;
}

void TConexoesDaSessao::AplicarSessao(const TPedidoSessao& p, const TResultadoSessao& r)
{
    FUltimoErroConexao = r.ErroConexao;
    FBancoInexistente = r.BancoInexistente;
    FBancoSemConexao = r.BancoSemConexao;
    if (p.Local) {
        FLocalConectado = r.LocalOk;
        if (r.LocalOk) {
            FConexoes.Controladores.Server = FConexoes.Local.Server;
            FConexoes.Controladores.Database = FConexoes.Local.Database;
        }
    }
    if ((p.Local || p.LerConfiguracoes) && r.LocalOk)
        TomarConfiguracoes(r.Configuracoes);
    if (r.NuvemRefeita) {
        FNuvemConectada = r.NuvemOk;
        if (r.NuvemOk)
            FConexoes.Nuvem = r.NuvemVerificada;
    }
    // The preset and the account's database are kept for the next connect,
    // whatever the login's outcome.
    if (r.Ambiente)
        AplicarAmbiente(*r.Ambiente, FConexoes.Nuvem, FConexoes.Rest);
    if (!r.BancoNuvem.isEmpty())
        FConexoes.Nuvem.Database = r.BancoNuvem;
    if (r.LoginPedido && r.Pedidas)
        FLogin.Pedido(*r.Pedidas, FRelogio.elapsed());
    if (r.LoginTentado) {
        // One value: the account it was made for and the id, or none. What
        // the platform refused is not asked again on its own until the
        // stored user or password changes.
        TLoginPlataforma novo;
        if (r.LoginOk && r.NuvemOk && r.UserId > 0)
            novo = TLoginPlataforma{r.UserId, r.Conta};
        FLogin.Tentado(novo, r.Recusa, r.RecusadasPelaPlataforma);
        // Taken by the login service, but the platform's database did not
        // answer as stored: no refusal of the login, and said as what it is.
        FFalhaBancoDoLogin.clear();
        if (!novo.Logado() && !r.Recusa && r.NuvemRefeita && !r.NuvemOk)
            FFalhaBancoDoLogin = !r.ErroConexao.isEmpty()
                                     ? r.ErroConexao
                                     : QStringLiteral("Falha na conexão (") + r.BancoSemConexao + u')';
        if (r.Recusa)
            emit LoginRecusado(*r.Recusa);
        else if (!FFalhaBancoDoLogin.isEmpty())
            emit BancoDoLoginFalhou();
        else if (FLogin.Atual().Logado())
            emit LoginAceito();
    }
    emit LoginMudou();
    emit ConexoesAplicadas(FConexoes);
    // After "Sair" nothing of a login's completion is told.
    if (!r.ErroLogin.isEmpty() && !FTrabalhos.Encerrando())
        emit ErroLogin(r.ErroLogin);
    for (const QString& aviso : r.Avisos)
        Avisar(aviso);
}

void TConexoesDaSessao::PassoSessao(const TPedidoSessao& pedido, std::function<void(const TResultadoSessao&)> fim)
{
    auto resultado = std::make_shared<TResultadoSessao>();
    const TTrabalhadorSync* trabalhador = &FTrabalhos.Trabalhador();
    FTrabalhos.PassoAvulso(
        [pedido, resultado, trabalhador] {
            *resultado = SessaoPlataforma::Executar(pedido, [trabalhador] { return trabalhador->ParadaPedida(); });
        },
        true,
        [this, pedido, resultado, fim = std::move(fim)](const TResultadoTrabalho& r) {
            // The work never raises by design; when it did anyway, no
            // outcome was made, and none is made up here.
            if (!r.Ok) {
                emit Falha(r.Mensagem);
                return;
            }
            AplicarSessao(pedido, *resultado);
            if (fim)
                fim(*resultado);
        });
}

void TConexoesDaSessao::PassoLeitura(std::function<void(const TResultadoSessao&)> fim)
{
    TPedidoSessao leitura = CapturarSessao(false, false, TLoginSessao::Nenhum);
    leitura.LerConfiguracoes = true;
    PassoSessao(leitura, std::move(fim));
}

void TConexoesDaSessao::PassoLoginArmazenado(bool silencioso, std::function<void(const TResultadoSessao&)> fim)
{
    TPedidoSessao p = CapturarSessao(false, false, TLoginSessao::Sempre);
    p.Usuario = C1().Delivery_Usuario;
    p.Senha = C1().Delivery_Senha;
    p.Silencioso = silencioso;
    PassoSessao(p, std::move(fim));
}

bool TConexoesDaSessao::Reconectado(const TResultadoSessao& r) const
{
    // A settings row missing is no failure to connect: the imports say why
    // they are off.
    return r.LocalOk && r.ConfiguracoesEmUso.isEmpty() && FLocalConectado && ConfiguracoesRespondidas() &&
           FNuvemConectada;
}

void TConexoesDaSessao::PassoReconexao(std::function<void(bool)> fim,
                                       std::function<void(const TResultadoSessao&)> emUso)
{
    PassoSessao(CapturarSessao(true, true, TLoginSessao::SeDeslogado),
                [this, fim = std::move(fim), emUso = std::move(emUso)](const TResultadoSessao& r) {
                    // A reconnection that ends after "Sair", however it went,
                    // is no news of the order in progress: nothing follows it
                    // and nothing of it is told.
                    if (FTrabalhos.Encerrando())
                        return;
                    if (!r.ConfiguracoesEmUso.isEmpty() && emUso)
                        emUso(r);
                    else
                        fim(Reconectado(r));
                });
}

void TConexoesDaSessao::TomarConfiguracoes(const TConfiguracoesDelivery& lidas)
{
    if (!lidas.Respondidas())
        return;
    // A row read replaces the one held; a row missing leaves it as last read
    // (no mode, switch or interval is made up) and the jobs say why.
    if (lidas.Configuracao)
        FConfiguracoes.Configuracao = lidas.Configuracao;
    if (lidas.Configuracao2)
        FConfiguracoes.Configuracao2 = lidas.Configuracao2;
    FLinhaFaltando = lidas.LinhaFaltando;
    // Another platform database or user stored: the login made for the old
    // one holds no more, nothing runs for its account and its list leaves
    // the grid; the next login road logs in with what is stored.
    if (FConfiguracoes.Configuracao)
        FLogin.LargarSeOutraConta(ContaArmazenada());
    emit LoginMudou();
}

// ---------------------------------------------------------------- the jobs

namespace {

TExecutorTrabalhos::TPedido Trabalho(TTrabalho tipo, std::function<void()> iniciar)
{
    TExecutorTrabalhos::TPedido p;
    p.Tipo = tipo;
    p.Iniciar = std::move(iniciar);
    return p;
}

}  // namespace

void TConexoesDaSessao::ReconectarLocal(std::function<void(bool)> fim)
{
    FTrabalhos.Pedir(Trabalho(TTrabalho::Reconexao, [this, fim = std::move(fim)] {
        PassoSessao(CapturarSessao(true, false, TLoginSessao::Nenhum), [this, fim](const TResultadoSessao& r) {
            if (fim)
                fim(r.LocalOk && FLocalConectado && FConfiguracoes.Lidas());
        });
    }));
}

void TConexoesDaSessao::ReconectarNuvemSeguro(std::function<void(bool)> fim)
{
    FTrabalhos.Pedir(Trabalho(TTrabalho::Reconexao, [this, fim = std::move(fim)] {
        PassoSessao(CapturarSessao(false, true, TLoginSessao::SeDeslogado), [this, fim](const TResultadoSessao&) {
            if (fim)
                fim(FNuvemConectada);
        });
    }));
}

void TConexoesDaSessao::ReconectarTudo(std::function<void(bool)> fim)
{
    FTrabalhos.Pedir(Trabalho(TTrabalho::Reconexao, [this, fim = std::move(fim)] {
        PassoReconexao([fim](bool reconectou) {
            if (fim)
                fim(reconectou);
        });
    }));
}

void TConexoesDaSessao::Login(const QString& usuario, const QString& senha, bool silencioso,
                              std::function<void(bool)> fim)
{
    FTrabalhos.Pedir(Trabalho(TTrabalho::Sessao, [this, usuario, senha, silencioso, fim = std::move(fim)] {
        TPedidoSessao p = CapturarSessao(false, false, TLoginSessao::Sempre);
        p.Usuario = usuario;
        p.Senha = senha;
        p.Silencioso = silencioso;
        PassoSessao(p, [this, fim](const TResultadoSessao& r) {
            if (fim)
                fim(r.LoginOk && FLogin.Atual().Logado());
        });
    }));
}

void TConexoesDaSessao::RelerConfiguracoes(std::function<void(bool)> fim)
{
    FTrabalhos.Pedir(Trabalho(TTrabalho::Sessao, [this, fim = std::move(fim)] {
        PassoLeitura([fim](const TResultadoSessao& r) {
            if (fim)
                fim(r.Configuracoes.Lidas());
        });
    }));
}

void TConexoesDaSessao::TestarLogin(const QString& usuario, const QString& senha, const QString& banco,
                                    std::function<void()> fim)
{
    auto avisar = [this, fim](const QString& texto) {
        Avisar(texto);
        if (fim)
            fim();
    };
    if (nomebanco::Nome(banco).isEmpty()) {
        avisar(QStringLiteral("Informe o Nome do Banco nas Configurações!"));
        return;
    }
    if (usuario.isEmpty() || senha.isEmpty()) {
        avisar(QStringLiteral("Usuário e/ou Senha não Informados, Informe-os nas Configurações!"));
        return;
    }
    plat::TRESTClient rest = FConexoes.Rest;
    if (auto a = AmbienteDe(LerAmbientes(), banco))
        rest.BaseURL = a->Url;
    // The request goes from the worker's thread, after the job running.
    FTrabalhos.Pedir(Trabalho(TTrabalho::Ferramenta, [this, rest, usuario, senha, fim] {
        auto resposta = std::make_shared<TRespostaLogin>();
        auto falha = std::make_shared<QString>();
        FTrabalhos.PassoAvulso(
            [rest, usuario, senha, resposta, falha] {
                try {
                    *resposta = SessaoPlataforma::PedirLogin(rest, usuario, senha);
                } catch (const std::exception& e) {
                    *falha = plat::ErrorMessage(e);
                }
            },
            false,
            [this, resposta, falha, fim](const TResultadoTrabalho&) {
                QString texto = QStringLiteral("Login efetuado com sucesso!");
                if (!resposta->Aceito) {
                    texto = QStringLiteral("Não foi possível realizar Login!");
                    const QString motivo = !resposta->Erro.isEmpty() ? resposta->Erro : *falha;
                    if (!motivo.isEmpty())
                        texto += QStringLiteral("\r\n") + motivo;
                }
                Avisar(texto);
                if (fim)
                    FTrabalhos.Caixa(fim);
            });
    }));
}

// ------------------------------------------------------------------ start-up

void TConexoesDaSessao::Mostrar()
{
    // Reconnecting and logging in under running work would pull its
    // connections away and could change its account: the show comes after it.
    if (FTrabalhos.Trabalho() == TTrabalho::Mostra)
        return;
    FTrabalhos.Pedir(Trabalho(TTrabalho::Mostra, [this] {
        emit Memo(QString());
        AvisarSeguranca();
        // The reconnection and the show's one login run on the worker.
        PassoSessao(CapturarSessao(true, true, TLoginSessao::NaMostra), [this](const TResultadoSessao& r) {
            // As any reconnection: after "Sair", nothing of it is told.
            if (FTrabalhos.Encerrando())
                return;
            if (Reconectado(r)) {
                // The work logged in already: the preset's server and address
                // are in place. A warning that is new then shows in the memo
                // after what the imports are doing, which their status line
                // keeps saying. A pause this ends, it ends as reconnected.
                TDizer dizer;
                dizer.FimDaPausa = QStringLiteral("Reconectado com sucesso em ") + DataHoraSistema(plat::Now());
                emit Aplicar(dizer);
                AvisarSeguranca();
            } else
                emit SemConexao(QStringLiteral("Inicialização"), QStringLiteral("Aguardando rede inicial"));
        });
    }));
}

void TConexoesDaSessao::Iniciar()
{
    FTrabalhos.Pedir(Trabalho(TTrabalho::Sessao, [this] {
        PassosDoInicio(QStringLiteral("Configurações aplicadas na inicialização"));
    }));
}

void TConexoesDaSessao::PassosDoInicio(const QString& aplicadas)
{
    auto aplicar = [this, aplicadas] {
        // The login put the preset's server and address in place.
        TDizer dizer;
        dizer.FimDaPausa = aplicadas + QStringLiteral(" em ") + DataHoraSistema(plat::Now());
        emit Aplicar(dizer);
        AvisarSeguranca();
    };
    if (!FConfiguracoes.Lidas() || nomebanco::Nome(C1().Delivery_NomeBanco).isEmpty()) {
        aplicar();
        return;
    }
    PassoLoginArmazenado(true, [aplicar](const TResultadoSessao&) { aplicar(); });
}

void TConexoesDaSessao::AplicarConfiguracoes()
{
    // The dialog may have stored new ones: read again, then the start
    // routine's login and timers.
    FTrabalhos.Pedir(Trabalho(TTrabalho::Sessao, [this] {
        PassoLeitura([this](const TResultadoSessao&) {
            PassosDoInicio(QStringLiteral("Configurações aplicadas no diálogo Parâmetros Do Sistema"));
        });
    }));
}

void TConexoesDaSessao::AposConfiguracao()
{
    // The settings were read again as the dialog closed: the login with the
    // stored user, telling its outcome, then the button and badges.
    FTrabalhos.Pedir(Trabalho(TTrabalho::Sessao, [this] {
        if (!FConfiguracoes.Lidas())
            return;
        // The login may have started or stopped the imports and the export.
        PassoLoginArmazenado(false, [this](const TResultadoSessao&) { emit Seguir(); });
    }));
}

void TConexoesDaSessao::AvisarSeguranca()
{
    // A login's completion after "Sair" tells nothing.
    if (FTrabalhos.Encerrando())
        return;
    QStringList avisos, novos;
    for (const QString& aviso : {AvisoPermissaoAmbientes(AmbientesIniPath()), AvisoTlsPlataforma(FConexoes.Nuvem),
                                 AvisoEnderecoLogin(FConexoes.Rest.BaseURL)}) {
        if (aviso.isEmpty() || avisos.contains(aviso))
            continue;
        avisos << aviso;
        if (!FAvisados.contains(aviso))
            novos << aviso;
    }
    // Told once a run: the memo shows them all whenever one is new.
    if (novos.isEmpty())
        return;
    const QString carimbo = CarimboMemo(plat::Now()) + QStringLiteral(" [Segurança] ");
    emit Memo(carimbo + avisos.join(u'\n' + carimbo));
    for (const QString& aviso : novos) {
        FAvisados.insert(aviso);
        try {
            plat::GravarErro(QStringLiteral("Segurança"), aviso, false);
        } catch (const std::exception&) {
            // A log that cannot be written must not keep the program from
            // starting; the memo shows the warning already.
        }
    }
}
