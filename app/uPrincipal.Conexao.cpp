// The main window's side of the platform session: what the session's work
// starts from (captured here, on the window's thread), and what its outcome
// changes here: what the reconnection found, the settings read, the
// connections' settings, the account, the status line and the boxes. The
// work itself (reconnection, settings reading, login) runs on the worker
// (sync/uSessaoPlataforma); the window opens no session of its own.
#include "Clock.h"
#include "IniFile.h"
#include "Prompt.h"
#include "UDM1.h"
#include "dbDMConexao.h"
#include "uAmbientes.h"
#include "uAppPaths.h"
#include "uAvisosSeguranca.h"
#include "uFormatos.h"
#include "uPrincipal.h"
#include "uTrabalhadorSync.h"
#include "uTrabalhoAguardado.h"
#include "uUteis.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <memory>
#include <optional>

TPedidoSessao TFPrincipal::CapturarSessao(bool local, bool nuvem, TLoginSessao login)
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
            DM1->ZConnection1.Server = ini.ReadString(QStringLiteral("bd"), QStringLiteral("host"), QStringLiteral("127.0.0.1"));
            DM1->ZConnection1.Database = ini.ReadString(QStringLiteral("bd"), QStringLiteral("nome"), QStringLiteral("orvalis"));
        }
    }
    p.ConexaoNuvem = DM1->DMConexaoNuvem.Configuracao();
    // The records' session goes where the local one does (the settings
    // file's server and database).
    p.ConexaoControladores = DMConexao ? DMConexao->DBPostgres.Configuracao() : DM1->ZConnection1.Configuracao();
    p.ConexaoControladores.Server = DM1->ZConnection1.Server;
    p.ConexaoControladores.Database = DM1->ZConnection1.Database;
    p.Rest = DM1->RESTClient1;
    p.UserId = user_id;
    p.ConfiguracaoAberta = FLocalConectado && FConfiguracoes.Lidas();
    if (FConfiguracoes.Lidas()) {
        p.NomeBanco = C1().Delivery_NomeBanco;
        p.UsuarioConfigurado = C1().Delivery_Usuario;
        p.SenhaConfigurada = C1().Delivery_Senha;
    }
    p.Ambientes = LerAmbientes();
    return p;
}

void TFPrincipal::AplicarSessao(const TPedidoSessao& p, const TResultadoSessao& r)
{
    FUltimoErroConexao = r.ErroConexao;
    FBancoSemConexao = r.BancoSemConexao;
    // The window opens no session of its own: it keeps what the worker
    // found and the settings the next jobs' sessions are made from.
    if (p.Local) {
        FLocalConectado = r.LocalOk;
        if (r.LocalOk && DMConexao) {
            DMConexao->DBPostgres.Server = DM1->ZConnection1.Server;
            DMConexao->DBPostgres.Database = DM1->ZConnection1.Database;
        }
    }
    if ((p.Local || p.LerConfiguracoes) && r.Configuracoes.Lidas())
        FConfiguracoes = r.Configuracoes;
    if (r.NuvemRefeita) {
        FNuvemConectada = r.NuvemOk;
        if (r.NuvemOk)
            DM1->DMConexaoNuvem.AplicarConfiguracao(r.NuvemVerificada);
    }
    // The preset and the account's database are kept for the next connect,
    // whatever the login's outcome.
    if (r.Ambiente)
        AplicarAmbiente(*r.Ambiente, DM1->DMConexaoNuvem, DM1->RESTClient1);
    if (!r.BancoNuvem.isEmpty())
        DM1->DMConexaoNuvem.Database = r.BancoNuvem;
    if (r.LoginTentado) {
        user_id = r.LoginOk && r.NuvemOk ? r.UserId : 0;
        if (r.Recusa)
            LoginRecusado(*r.Recusa);
        else if (user_id > 0)
            FLoginRecusado.clear();
    }
    if (!r.ErroLogin.isEmpty())
        TratarErroTimers(QStringLiteral("Login"), r.ErroLogin);
    for (const QString& aviso : r.Avisos)
        plat::Prompt().ShowMessage(aviso);
}

bool TFPrincipal::IniciarSessao(const TPedidoSessao& pedido, std::function<void(const TResultadoSessao&)> fim)
{
    if (FFecharAoTerminar)
        return false;
    auto resultado = std::make_shared<TResultadoSessao>();
    return FTrabalhador->IniciarAvulso([pedido, resultado] { *resultado = SessaoPlataforma::Executar(pedido); },
                                       [this, pedido, resultado, fim = std::move(fim)] {
                                           {
                                               // Until the outcome is applied (a box runs an
                                               // event loop) the session stays busy for the ticks.
                                               ++FAplicandoSessao;
                                               const QScopeGuard aplicada([this] { --FAplicandoSessao; });
                                               AplicarSessao(pedido, *resultado);
                                           }
                                           if (fim)
                                               fim(*resultado);
                                           if (FFecharAoTerminar && !FTrabalhador->Ocupado())
                                               close();
                                       });
}

bool TFPrincipal::RelerConfiguracoes()
{
    TPedidoSessao p = CapturarSessao(false, false, TLoginSessao::Nenhum);
    p.LerConfiguracoes = true;
    return ExecutarSessao(p).Configuracoes.Lidas();
}

void TFPrincipal::AplicarConfiguracoes()
{
    // The dialog may have stored new ones.
    RelerConfiguracoes();
    inicio();
}

const TConfiguracao& TFPrincipal::C1() const
{
    static const TConfiguracao vazia;
    return FConfiguracoes.Configuracao ? *FConfiguracoes.Configuracao : vazia;
}

const TConfiguracao2& TFPrincipal::C2() const
{
    static const TConfiguracao2 vazia;
    return FConfiguracoes.Configuracao2 ? *FConfiguracoes.Configuracao2 : vazia;
}

TResultadoSessao TFPrincipal::ExecutarSessao(const TPedidoSessao& pedido)
{
    // A running job holds the worker: the session's work comes after it.
    AguardarTrabalho();
    auto pronto = std::make_shared<std::optional<TResultadoSessao>>();
    if (!IniciarSessao(pedido, [pronto](const TResultadoSessao& r) { *pronto = r; }))
        return {};
    while (!pronto->has_value())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return **pronto;
}

bool TFPrincipal::Reconectado(const TResultadoSessao& r) const
{
    return r.LocalOk && FLocalConectado && FConfiguracoes.Lidas() && FNuvemConectada;
}

bool TFPrincipal::ReconectarLocal()
{
    const TResultadoSessao r = ExecutarSessao(CapturarSessao(true, false, TLoginSessao::Nenhum));
    return r.LocalOk && FLocalConectado && FConfiguracoes.Lidas();
}

bool TFPrincipal::ReconectarNuvemSeguro()
{
    ExecutarSessao(CapturarSessao(false, true, TLoginSessao::SeDeslogado));
    return FNuvemConectada;
}

bool TFPrincipal::ReconectarTudo()
{
    return Reconectado(ExecutarSessao(CapturarSessao(true, true, TLoginSessao::SeDeslogado)));
}

void TFPrincipal::reconectarnuvem()
{
    // Running work holds the connections as they are.
    if (EmTrabalho())
        return;
    if (!ReconectarTudo())
        TratarErroTimers(QStringLiteral("Reconectar"), ComBanco(QStringLiteral("Falha na conexão")));
}

bool TFPrincipal::IniciarReconexao(std::function<void(bool)> fim)
{
    return IniciarSessao(CapturarSessao(true, true, TLoginSessao::SeDeslogado),
                         [this, fim = std::move(fim)](const TResultadoSessao& r) { fim(Reconectado(r)); });
}

void TFPrincipal::SetBaseURL()
{
    if (auto a = AmbienteDe(LerAmbientes(), C1().Delivery_NomeBanco))
        AplicarAmbiente(*a, DM1->DMConexaoNuvem, DM1->RESTClient1);
}

void TFPrincipal::AvisarSeguranca()
{
    QStringList avisos, novos;
    for (const QString& aviso : {AvisoPermissaoAmbientes(AmbientesIniPath()),
                                 AvisoTlsPlataforma(DM1->DMConexaoNuvem.Configuracao()),
                                 AvisoEnderecoLogin(DM1->RESTClient1.BaseURL)}) {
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
    Memo1->setPlainText(carimbo + avisos.join(u'\n' + carimbo));
    for (const QString& aviso : novos) {
        FAvisados.insert(aviso);
        // A log that cannot be written must not keep the program from starting.
        try {
            TUteis::GravarErro(QStringLiteral("Segurança"), aviso, false);
        } catch (const std::exception&) {
        }
    }
}

QString TFPrincipal::ComBanco(const QString& texto) const
{
    return FBancoSemConexao.isEmpty() ? texto : texto + QStringLiteral(" (") + FBancoSemConexao + u')';
}

bool TFPrincipal::Resultado(const QString& JsonString)
{
    return SessaoPlataforma::Resultado(JsonString);
}

void TFPrincipal::LoginRecusado(const QString& motivo)
{
    FLoginRecusado = motivo;
    Label1->setText(QStringLiteral("Login recusado pela plataforma: ") + motivo);
}

bool TFPrincipal::Login(const QString& usuario, const QString& senha, bool ASilent)
{
    TPedidoSessao p = CapturarSessao(false, false, TLoginSessao::Sempre);
    p.Usuario = usuario;
    p.Senha = senha;
    p.Silencioso = ASilent;
    const TResultadoSessao r = ExecutarSessao(p);
    return r.LoginOk && user_id > 0;
}

void TFPrincipal::TestarLogin(const QString& usuario, const QString& senha, const QString& banco)
{
    // Asks the platform only: the program's account, its platform session
    // and their settings stay as they are. One box tells the outcome.
    const QScopedValueRollback<bool> marca(FReconectando, true);
    if (banco.isEmpty()) {
        plat::Prompt().ShowMessage(QStringLiteral("Informe o Nome do Banco nas Configurações!"));
        return;
    }
    if (usuario.isEmpty() || senha.isEmpty()) {
        plat::Prompt().ShowMessage(QStringLiteral("Usuário e/ou Senha não Informados, Informe-os nas Configurações!"));
        return;
    }
    plat::TRESTClient rest = DM1->RESTClient1;
    if (auto a = AmbienteDe(LerAmbientes(), banco))
        rest.BaseURL = a->Url;
    // The request goes from the worker, once a running job has ended; this
    // thread keeps answering meanwhile.
    auto resposta = std::make_shared<TRespostaLogin>();
    const std::optional<QString> falha = ExecutarAvulsoAguardando(
        *this, [rest, usuario, senha, resposta] { *resposta = SessaoPlataforma::PedirLogin(rest, usuario, senha); });
    if (!falha)
        return;
    if (resposta->Aceito) {
        plat::Prompt().ShowMessage(QStringLiteral("Login efetuado com sucesso!"));
        return;
    }
    QString texto = QStringLiteral("Não foi possível realizar Login!");
    const QString motivo = !resposta->Erro.isEmpty() ? resposta->Erro : *falha;
    if (!motivo.isEmpty())
        texto += QStringLiteral("\r\n") + motivo;
    plat::Prompt().ShowMessage(texto);
}
