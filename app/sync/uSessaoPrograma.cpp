// The session's side of the connections: what the platform session's work
// starts from (the ini files read here, on the owning thread), what its
// outcome changes (what the reconnection found, the settings, the account,
// the connection settings), and the jobs' frame on the worker.
#include "uSessaoPrograma.h"
#include "uSessaoPrograma.Relatorio.h"

#include "Clock.h"
#include "IniFile.h"
#include "uAmbientes.h"
#include "uAppPaths.h"
#include "uAvisosSeguranca.h"
#include "uFormatos.h"
#include "uRelatorioSync.h"
#include "uTrabalhoAguardado.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTimer>

namespace {

// How soon a show (or a reading of the order list) that found work running
// tries again.
constexpr int kEsperaMostraMs = 500;

}  // namespace

void TContador::Reiniciar(int intervaloMs)
{
    Total = intervaloMs > 0 ? intervaloMs / 1000 : 2;
    if (Total <= 0)
        Total = 1;
    Restante = Total;
}

TSessaoPrograma::TSessaoPrograma(QObject* parent) : QObject(parent)
{
    // The designed connections; the local server and database come from
    // arquivo.ini at each reconnection.
    ConfigurarConexaoLocal(Conexoes.Local, QStringLiteral("postgresql"));
    ConfigurarConexaoLocal(Conexoes.Controladores, QStringLiteral("postgreSQL"));
    Conexoes.Controladores.SpecificOptions.insert(QStringLiteral("postgreSQL.ApplicationName"),
                                                  QStringLiteral("OrvalisRetaguarda"));
    ConfigurarConexaoNuvem(Conexoes.Nuvem);
    Conexoes.Rest.Accept = "application/json, text/plain; q=0.9, text/html;q=0.8,";
    Conexoes.Rest.AcceptCharset = "utf-8, *;q=0.8";
    Conexoes.Rest.ContentType = "application/x-www-form-urlencoded";

    FRelatorio = std::make_unique<TRelatorioSessao>(*this);
    FTrabalhador = std::make_unique<TTrabalhadorSync>(*FRelatorio);
    // The timers as designed: the catalogue's and the countdown's on, the
    // order timers waiting for the settings and a login, the pause's off.
    const struct {
        TTemporizador timer;
        const char* nome;
        int intervalo;
        bool ligado;
        void (TSessaoPrograma::*tick)();
    } timers[] = {
        {TTemporizador::EnviaCadastros, "tEnviaCadastros", 2000, true, &TSessaoPrograma::tEnviaCadastrosTimer},
        {TTemporizador::ImportaPedidoRetaguarda, "tImportaPedidoRetaguarda", 1000, false,
         &TSessaoPrograma::tImportaPedidoRetaguardaTimer},
        {TTemporizador::ImportaPedidoSiteRestaurante, "tImportaPedidoSiteRestaurante", 1000, false,
         &TSessaoPrograma::tImportaPedidoSiteRestauranteTimer},
        {TTemporizador::PausarAposErro, "tmrPausarAposErro", 10000, false, &TSessaoPrograma::tmrPausarAposErroTimer},
        {TTemporizador::VisualPedidos, "tmrVisualPedidos", 1000, true, &TSessaoPrograma::tmrVisualPedidosTimer},
    };
    for (const auto& t : timers) {
        auto* timer = new QTimer(this);
        timer->setObjectName(QLatin1String(t.nome));
        timer->setInterval(t.intervalo);
        // A tick that fails is the error pause, never an exception in Qt's loop.
        connect(timer, &QTimer::timeout, this, [this, tick = t.tick] {
            try {
                (this->*tick)();
            } catch (const std::exception& e) {
                AppEvents1Exception(plat::ErrorMessage(e));
            }
        });
        FTimers[size_t(t.timer)] = timer;
        if (t.ligado)
            timer->start();
    }
    ResetarContadorPedidos();
    ResetarContadorProdutos();
}

TSessaoPrograma::~TSessaoPrograma()
{
    // The job in progress ends (a pass after its current order) before the
    // session it reports to goes.
    FTrabalhador.reset();
}

TConexoesCapturadas TSessaoPrograma::CapturarConexoes() const
{
    return {Conexoes.Local, Conexoes.Controladores, Conexoes.Nuvem};
}

bool TSessaoPrograma::AguardarTrabalho(int ms)
{
    // The worker's job, then the showing of a session's outcome.
    QElapsedTimer relogio;
    relogio.start();
    while ((FTrabalhador->Ocupado() || Agenda.AplicandoSessao > 0) && relogio.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return !FTrabalhador->Ocupado() && Agenda.AplicandoSessao == 0;
}

bool TSessaoPrograma::IniciarTrabalho(TTrabalhadorSync::TTarefa tarefa,
                                      std::function<void(const TResultadoTrabalho&)> fim)
{
    if (Agenda.FecharAoTerminar)
        return false;
    return FTrabalhador->Iniciar(CapturarConexoes(), std::move(tarefa),
                                 [this, fim = std::move(fim)](const TResultadoTrabalho& r) {
                                     if (fim)
                                         fim(r);
                                     if (Agenda.FecharAoTerminar && !FTrabalhador->Ocupado())
                                         emit Fechar();
                                 });
}

bool TSessaoPrograma::PodeFechar()
{
    if (!FTrabalhador->Ocupado())
        return true;
    Agenda.FecharAoTerminar = true;
    FTrabalhador->PedirParada();
    DesativarTimersOperacionais();
    emit Situacao(QStringLiteral("Encerrando após o pedido em andamento..."));
    return false;
}

void TSessaoPrograma::DepoisDoTrabalho(bool TEstadoAgenda::*pendente, std::function<void()> acao)
{
    if (Agenda.*pendente)
        return;
    Agenda.*pendente = true;
    QTimer::singleShot(kEsperaMostraMs, this, [this, pendente, acao = std::move(acao)] {
        Agenda.*pendente = false;
        acao();
    });
}

// --------------------------------------------------------------- the session

TPedidoSessao TSessaoPrograma::CapturarSessao(bool local, bool nuvem, TLoginSessao login)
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
            Conexoes.Local.Server =
                ini.ReadString(QStringLiteral("bd"), QStringLiteral("host"), QStringLiteral("127.0.0.1"));
            Conexoes.Local.Database =
                ini.ReadString(QStringLiteral("bd"), QStringLiteral("nome"), QStringLiteral("orvalis"));
        }
    }
    p.ConexaoNuvem = Conexoes.Nuvem;
    // The records' session goes where the local one does (the settings
    // file's server and database).
    p.ConexaoControladores = Conexoes.Controladores;
    p.ConexaoControladores.Server = Conexoes.Local.Server;
    p.ConexaoControladores.Database = Conexoes.Local.Database;
    p.Rest = Conexoes.Rest;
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

void TSessaoPrograma::AplicarSessao(const TPedidoSessao& p, const TResultadoSessao& r)
{
    FUltimoErroConexao = r.ErroConexao;
    FBancoSemConexao = r.BancoSemConexao;
    if (p.Local) {
        FLocalConectado = r.LocalOk;
        if (r.LocalOk) {
            Conexoes.Controladores.Server = Conexoes.Local.Server;
            Conexoes.Controladores.Database = Conexoes.Local.Database;
        }
    }
    if ((p.Local || p.LerConfiguracoes) && r.Configuracoes.Lidas())
        FConfiguracoes = r.Configuracoes;
    if (r.NuvemRefeita) {
        FNuvemConectada = r.NuvemOk;
        if (r.NuvemOk)
            Conexoes.Nuvem = r.NuvemVerificada;
    }
    // The preset and the account's database are kept for the next connect,
    // whatever the login's outcome.
    if (r.Ambiente)
        AplicarAmbiente(*r.Ambiente, Conexoes.Nuvem, Conexoes.Rest);
    if (!r.BancoNuvem.isEmpty())
        Conexoes.Nuvem.Database = r.BancoNuvem;
    if (r.LoginTentado) {
        user_id = r.LoginOk && r.NuvemOk ? r.UserId : 0;
        if (r.Recusa)
            LoginRecusado(*r.Recusa);
        else if (user_id > 0)
            FLoginRecusado.clear();
    }
    emit ConexoesAplicadas(Conexoes);
    if (!r.ErroLogin.isEmpty())
        TratarErroTimers(QStringLiteral("Login"), r.ErroLogin);
    for (const QString& aviso : r.Avisos)
        Avisar(aviso);
}

bool TSessaoPrograma::IniciarSessao(const TPedidoSessao& pedido, std::function<void(const TResultadoSessao&)> fim)
{
    if (Agenda.FecharAoTerminar)
        return false;
    auto resultado = std::make_shared<TResultadoSessao>();
    return FTrabalhador->IniciarAvulso([pedido, resultado] { *resultado = SessaoPlataforma::Executar(pedido); },
                                       [this, pedido, resultado, fim = std::move(fim)] {
                                           {
                                               // Until the outcome is applied (a box runs an
                                               // event loop) the session stays busy for the ticks.
                                               ++Agenda.AplicandoSessao;
                                               const QScopeGuard aplicada([this] { --Agenda.AplicandoSessao; });
                                               AplicarSessao(pedido, *resultado);
                                           }
                                           if (fim)
                                               fim(*resultado);
                                           if (Agenda.FecharAoTerminar && !FTrabalhador->Ocupado())
                                               emit Fechar();
                                       });
}

TResultadoSessao TSessaoPrograma::ExecutarSessao(const TPedidoSessao& pedido)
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

bool TSessaoPrograma::RelerConfiguracoes()
{
    TPedidoSessao p = CapturarSessao(false, false, TLoginSessao::Nenhum);
    p.LerConfiguracoes = true;
    return ExecutarSessao(p).Configuracoes.Lidas();
}

void TSessaoPrograma::AplicarConfiguracoes()
{
    // The dialog may have stored new ones.
    RelerConfiguracoes();
    inicio();
}

const TConfiguracao& TSessaoPrograma::C1() const
{
    static const TConfiguracao vazia;
    return FConfiguracoes.Configuracao ? *FConfiguracoes.Configuracao : vazia;
}

const TConfiguracao2& TSessaoPrograma::C2() const
{
    static const TConfiguracao2 vazia;
    return FConfiguracoes.Configuracao2 ? *FConfiguracoes.Configuracao2 : vazia;
}

bool TSessaoPrograma::Reconectado(const TResultadoSessao& r) const
{
    return r.LocalOk && FLocalConectado && FConfiguracoes.Lidas() && FNuvemConectada;
}

bool TSessaoPrograma::ReconectarLocal()
{
    const TResultadoSessao r = ExecutarSessao(CapturarSessao(true, false, TLoginSessao::Nenhum));
    return r.LocalOk && FLocalConectado && FConfiguracoes.Lidas();
}

bool TSessaoPrograma::ReconectarNuvemSeguro()
{
    ExecutarSessao(CapturarSessao(false, true, TLoginSessao::SeDeslogado));
    return FNuvemConectada;
}

bool TSessaoPrograma::ReconectarTudo()
{
    return Reconectado(ExecutarSessao(CapturarSessao(true, true, TLoginSessao::SeDeslogado)));
}

void TSessaoPrograma::reconectarnuvem()
{
    // Running work holds the connections as they are.
    if (EmTrabalho())
        return;
    if (!ReconectarTudo())
        TratarErroTimers(QStringLiteral("Reconectar"), ComBanco(QStringLiteral("Falha na conexão")));
}

bool TSessaoPrograma::IniciarReconexao(std::function<void(bool)> fim)
{
    return IniciarSessao(CapturarSessao(true, true, TLoginSessao::SeDeslogado),
                         [this, fim = std::move(fim)](const TResultadoSessao& r) { fim(Reconectado(r)); });
}

void TSessaoPrograma::AvisarSeguranca()
{
    QStringList avisos, novos;
    for (const QString& aviso : {AvisoPermissaoAmbientes(AmbientesIniPath()), AvisoTlsPlataforma(Conexoes.Nuvem),
                                 AvisoEnderecoLogin(Conexoes.Rest.BaseURL)}) {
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
        // A log that cannot be written must not keep the program from starting.
        try {
            plat::GravarErro(QStringLiteral("Segurança"), aviso, false);
        } catch (const std::exception&) {
        }
    }
}

QString TSessaoPrograma::ComBanco(const QString& texto) const
{
    return FBancoSemConexao.isEmpty() ? texto : texto + QStringLiteral(" (") + FBancoSemConexao + u')';
}

void TSessaoPrograma::LoginRecusado(const QString& motivo)
{
    FLoginRecusado = motivo;
    emit Situacao(QStringLiteral("Login recusado pela plataforma: ") + motivo);
}

bool TSessaoPrograma::Login(const QString& usuario, const QString& senha, bool ASilent)
{
    TPedidoSessao p = CapturarSessao(false, false, TLoginSessao::Sempre);
    p.Usuario = usuario;
    p.Senha = senha;
    p.Silencioso = ASilent;
    const TResultadoSessao r = ExecutarSessao(p);
    return r.LoginOk && user_id > 0;
}

void TSessaoPrograma::TestarLogin(const QString& usuario, const QString& senha, const QString& banco)
{
    // Asks the platform only: the program's account, its platform session
    // and their settings stay as they are. One box tells the outcome.
    const QScopedValueRollback<bool> marca(Agenda.Reconectando, true);
    if (banco.isEmpty()) {
        Avisar(QStringLiteral("Informe o Nome do Banco nas Configurações!"));
        return;
    }
    if (usuario.isEmpty() || senha.isEmpty()) {
        Avisar(QStringLiteral("Usuário e/ou Senha não Informados, Informe-os nas Configurações!"));
        return;
    }
    plat::TRESTClient rest = Conexoes.Rest;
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
        Avisar(QStringLiteral("Login efetuado com sucesso!"));
        return;
    }
    QString texto = QStringLiteral("Não foi possível realizar Login!");
    const QString motivo = !resposta->Erro.isEmpty() ? resposta->Erro : *falha;
    if (!motivo.isEmpty())
        texto += QStringLiteral("\r\n") + motivo;
    Avisar(texto);
}

// ------------------------------------------------------------------ start-up

void TSessaoPrograma::Mostrar()
{
    if (Agenda.Mostrando)
        return;
    if (EmTrabalho()) {
        // Reconnecting and logging in under running work would pull its
        // connections away and could change its account: show once it ends.
        DepoisDoTrabalho(&TEstadoAgenda::MostraPendente, [this] { Mostrar(); });
        return;
    }
    Agenda.Mostrando = true;
    emit Memo(QString());
    AvisarSeguranca();
    // The reconnection and the show's one login run on the worker.
    bool iniciou = false;
    try {
        iniciou = IniciarSessao(CapturarSessao(true, true, TLoginSessao::NaMostra), [this](const TResultadoSessao& r) {
            Agenda.Mostrando = false;
            if (Reconectado(r)) {
                // The work logged in already: the preset's server and
                // address are in place.
                AvisarSeguranca();
                AplicarConfiguracaoTimers();
            } else
                TratarErroTimers(QStringLiteral("Inicialização"), ComBanco(QStringLiteral("Aguardando rede inicial")));
        });
    } catch (...) {
        Agenda.Mostrando = false;
        throw;
    }
    if (!iniciou)
        Agenda.Mostrando = false;
}

void TSessaoPrograma::inicio()
{
    if (FConfiguracoes.Lidas() && !C1().Delivery_NomeBanco.isEmpty())
        Login(C1().Delivery_Usuario, C1().Delivery_Senha, true);
    // The login put the preset's server and address in place.
    AvisarSeguranca();
    AplicarConfiguracaoTimers();
}

void TSessaoPrograma::AposConfiguracao()
{
    // The settings were read again as the dialog closed.
    if (!FConfiguracoes.Lidas())
        return;
    Login(C1().Delivery_Usuario, C1().Delivery_Senha, false);
    Agenda.EnviarHabilitado = !NaoAtualizarProdutos();
    AtualizarVisualContador();
}
