#include "uDashboardSync.h"

#include "Controller.DashboardMovimento.h"
#include "DBComponents.h"
#include "DebugOutput.h"
#include "LogErros.h"
#include "TextoAscii.h"
#include "vtConexaoLocal.h"

#include <chrono>
#include <condition_variable>
#include <atomic>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace {

// An auto-reset event: a signal given before the wait is kept, several
// signals wake one wait.
class TEventoDashboard {
public:
    void SetEvent()
    {
        {
            std::lock_guard<std::mutex> lock(FMutex);
            FSinalizado = true;
        }
        FCond.notify_one();
    }
    void WaitFor(int ms)
    {
        std::unique_lock<std::mutex> lock(FMutex);
        FCond.wait_for(lock, std::chrono::milliseconds(ms), [this] { return FSinalizado; });
        FSinalizado = false;
    }

private:
    std::mutex FMutex;
    std::condition_variable FCond;
    bool FSinalizado = false;
};

// The end of a worker, and the program's request to stop waiting for the
// send worker (DesistirDoEnvio), told to whoever waits for either.
std::mutex GFimLock;
std::condition_variable GFimCond;
bool GDesistirDoEnvio = false;  // under GFimLock

// A worker: its body runs on a thread of its own until a stop is asked for.
class TTrabalhadorDashboard {
public:
    explicit TTrabalhadorDashboard(std::shared_ptr<TEventoDashboard> evento) : FEvento(std::move(evento)) {}
    virtual ~TTrabalhadorDashboard()
    {
        if (FThread.joinable())
            FThread.join();
    }
    void Start()
    {
        FThread = std::thread([this] {
            Execute();
            {
                std::lock_guard<std::mutex> lock(GFimLock);
                FTerminou = true;
            }
            GFimCond.notify_all();
        });
    }
    void Terminate() { FTerminated = true; }
    bool Terminated() const { return FTerminated; }
    void WaitFor()
    {
        if (FThread.joinable())
            FThread.join();
    }
    // Waits for the worker's end, unless the program gives up waiting for
    // the send worker first: false then, and the worker goes on.
    bool WaitForOuDesistencia()
    {
        {
            std::unique_lock<std::mutex> lock(GFimLock);
            GFimCond.wait(lock, [this] { return FTerminou || GDesistirDoEnvio; });
            if (!FTerminou)
                return false;
        }
        WaitFor();
        return true;
    }

protected:
    virtual void Execute() = 0;
    // The worker's own reference: the event outlives every wait on it.
    std::shared_ptr<TEventoDashboard> FEvento;

private:
    std::thread FThread;
    std::atomic<bool> FTerminated{false};
    bool FTerminou = false;  // under GFimLock
};

// The engine's state; every member under GDashboardSyncLock.
struct TEstadoDashboard {
    std::unique_ptr<std::deque<std::unique_ptr<TDashboardEnfileiramentoItem>>> Fila;
    std::shared_ptr<TEventoDashboard> EnfileiramentoEvent;
    std::unique_ptr<TTrabalhadorDashboard> EnfileiramentoThread;
    std::shared_ptr<TEventoDashboard> SyncEvent;
    std::unique_ptr<TTrabalhadorDashboard> SyncThread;
    std::optional<plat::TConfiguracaoConexao> Configuracao;
    QString Endereco;
    int LoteNivel = 0;
    bool LoteHabilitado = false;
    bool LoteComItens = false;
    bool Encerrado = false;  // Finalizar ran: movements are refused
    int ConexaoLeituraMs = 15000;
    int TotalMs = 30000;
    int IntervaloMs = 15000;          // a worker's wait for a signal
    bool AvisadoSemEndereco = false;  // the missing address was logged
    // Passes of the enqueue worker holding items they took from Fila: until
    // such a pass ends, its items are neither in Fila nor stored.
    int PassagensComItens = 0;
    // Send workers nobody waited for (DesistirDoEnvio): they end with their
    // post, or with the process.
    std::vector<std::unique_ptr<TTrabalhadorDashboard>> Desistidos;
};

std::mutex GDashboardSyncLock;

// Never destroyed: a worker still running at the process's end must not meet a
// destroyed state (the program body stops the engine before it returns).
TEstadoDashboard& Estado()
{
    static TEstadoDashboard* estado = new TEstadoDashboard;
    return *estado;
}

int IntervaloMs()
{
    std::lock_guard<std::mutex> lock(GDashboardSyncLock);
    return Estado().IntervaloMs;
}

// Asked once Finalizar detached the send worker: its cycle stops between
// batches and between single posts.
std::atomic<bool> GDashboardParar{false};

void SinalizarEnfileiramento()
{
    std::shared_ptr<TEventoDashboard> evento;
    {
        std::lock_guard<std::mutex> lock(GDashboardSyncLock);
        evento = Estado().EnfileiramentoEvent;
    }
    if (evento)
        evento->SetEvent();
}

// Takes the next item; a pass that takes one counts as holding items (in the
// same lock, so the movement is never seen neither queued nor held) until
// the pass ends, whatever became of them.
class TPassagemEnfileiramento {
public:
    TPassagemEnfileiramento() = default;
    TPassagemEnfileiramento(const TPassagemEnfileiramento&) = delete;
    TPassagemEnfileiramento& operator=(const TPassagemEnfileiramento&) = delete;
    ~TPassagemEnfileiramento()
    {
        if (!FComItens)
            return;
        std::lock_guard<std::mutex> lock(GDashboardSyncLock);
        --Estado().PassagensComItens;
    }

    std::unique_ptr<TDashboardEnfileiramentoItem> Retirar()
    {
        std::lock_guard<std::mutex> lock(GDashboardSyncLock);
        auto& fila = Estado().Fila;
        if (!fila || fila->empty())
            return nullptr;
        std::unique_ptr<TDashboardEnfileiramentoItem> item = std::move(fila->front());
        fila->pop_front();
        if (!FComItens) {
            FComItens = true;
            ++Estado().PassagensComItens;
        }
        return item;
    }

private:
    bool FComItens = false;
};

// Items that could not be stored now go back: to the front when the database
// could not be reached (they keep their order), to the end otherwise.
void DevolverEnfileiramento(std::deque<std::unique_ptr<TDashboardEnfileiramentoItem>> inicio,
                            std::deque<std::unique_ptr<TDashboardEnfileiramentoItem>> fim)
{
    std::lock_guard<std::mutex> lock(GDashboardSyncLock);
    auto& fila = Estado().Fila;
    if (!fila)
        fila = std::make_unique<std::deque<std::unique_ptr<TDashboardEnfileiramentoItem>>>();
    for (auto it = inicio.rbegin(); it != inicio.rend(); ++it)
        fila->push_front(std::move(*it));
    for (auto& item : fim)
        fila->push_back(std::move(item));
}

void NotificarItemEnfileirado()
{
    {
        std::lock_guard<std::mutex> lock(GDashboardSyncLock);
        if (Estado().LoteNivel > 0) {
            Estado().LoteComItens = true;
            return;
        }
    }
    TDashboardSync::Sinalizar();
}

QString Mensagem(const std::exception& e)
{
    return plat::ErrorMessage(e);
}

// A statement the server refused for the data it was given: a value it cannot
// take (22), a constraint (23) or an error a trigger raised (P0). Storing the
// same payload again meets it again, unless someone changes the database.
bool RecusaDosDados(const plat::EDatabaseError& e)
{
    const QString classe = e.SqlState().left(2);
    return classe == QLatin1String("22") || classe == QLatin1String("23") || classe == QLatin1String("P0");
}

QString ChaveDe(const TDashboardEnfileiramentoItem& item)
{
    return item.Payload && item.Payload->Movimento() ? item.Payload->Movimento()->Chave_integracao : QString();
}

// Stores what is queued. False when something stays queued because of a
// failure (it is tried again after the next wait).
bool ProcessarEnfileiramentoDashboard()
{
    std::deque<std::unique_ptr<TDashboardEnfileiramentoItem>> adiados;
    // The worker's own session, registered for its thread while the pass runs;
    // the store opens its private one from it.
    std::optional<vt::TConexaoLocal::TCopiaDaThread> copia;
    bool semFalha = true;
    // Holds what it takes until it returns, after it gave back what it could
    // not store.
    TPassagemEnfileiramento passagem;
    while (std::unique_ptr<TDashboardEnfileiramentoItem> item = passagem.Retirar()) {
        if (!copia) {
            try {
                const std::optional<plat::TConfiguracaoConexao> configuracao = ConfiguracaoCapturadaDashboard();
                if (!configuracao)
                    throw plat::Exception(QStringLiteral("Configuração da conexão local não capturada"));
                copia.emplace(*configuracao);
            } catch (const std::exception& e) {
                RegistrarFalhaDashboard(QStringLiteral("EnfileiramentoWorker"),
                                        QStringLiteral("Movimentos mantidos na fila: ") + Mensagem(e));
                std::deque<std::unique_ptr<TDashboardEnfileiramentoItem>> inicio;
                inicio.push_back(std::move(item));
                DevolverEnfileiramento(std::move(inicio), std::move(adiados));
                return false;
            }
        }
        try {
            TController_DashboardMovimento::Salvar(item->Payload.get(), item->EmpresaId);
        } catch (const plat::EConexaoPerdida& e) {
            // The database is out of reach: this and everything after it wait.
            RegistrarFalhaDashboard(item->Contexto, QStringLiteral("Mantido na fila: ") + Mensagem(e));
            std::deque<std::unique_ptr<TDashboardEnfileiramentoItem>> inicio;
            inicio.push_back(std::move(item));
            DevolverEnfileiramento(std::move(inicio), std::move(adiados));
            return false;
        } catch (const EMovimentoDashboardInvalido& e) {
            // It can never be stored as it is: one line, and it is dropped.
            RegistrarFalhaDashboard(item->Contexto, Mensagem(e));
            continue;
        } catch (const plat::EDatabaseError& e) {
            if (RecusaDosDados(e)) {
                // Tried again on later passes, then dropped with one line.
                if (++item->Recusas >= DashboardTentativasRecusa) {
                    RegistrarFalhaDashboard(item->Contexto,
                                            QStringLiteral("Movimento descartado apos %1 tentativas (chave %2): %3")
                                                .arg(item->Recusas)
                                                .arg(ChaveDe(*item), Mensagem(e)));
                    continue;
                }
            } else {
                // A lock or statement timeout, a deadlock, a serialization
                // failure, a server shutting down: it waits and is tried again.
                RegistrarFalhaDashboard(item->Contexto, QStringLiteral("Mantido na fila: ") + Mensagem(e));
            }
            adiados.push_back(std::move(item));
            semFalha = false;
            continue;
        } catch (const std::exception& e) {
            RegistrarFalhaDashboard(item->Contexto, QStringLiteral("Mantido na fila: ") + Mensagem(e));
            adiados.push_back(std::move(item));
            semFalha = false;
            continue;
        }
        try {
            NotificarItemEnfileirado();
        } catch (const std::exception& e) {
            RegistrarFalhaDashboard(item->Contexto, Mensagem(e));
        }
    }
    if (!adiados.empty())
        DevolverEnfileiramento({}, std::move(adiados));
    return semFalha;
}

// What a stop finds it cannot store is written to the log, one line a
// movement, naming it.
void DescartarNoEncerramento()
{
    TPassagemEnfileiramento passagem;
    while (std::unique_ptr<TDashboardEnfileiramentoItem> item = passagem.Retirar())
        RegistrarFalhaDashboard(item->Contexto,
                                QStringLiteral("Movimento não gravado no encerramento: ") + ChaveDe(*item));
}

class TDashboardEnfileiramentoThread : public TTrabalhadorDashboard {
public:
    using TTrabalhadorDashboard::TTrabalhadorDashboard;

protected:
    void Execute() override
    {
        int falhasNoEncerramento = 0;
        for (;;) {
            FEvento->WaitFor(IntervaloMs());
            bool semFalha = false;
            try {
                semFalha = ProcessarEnfileiramentoDashboard();
            } catch (const std::exception& e) {
                RegistrarFalhaDashboard(QStringLiteral("EnfileiramentoWorker"), Mensagem(e));
            } catch (...) {
                RegistrarFalhaDashboard(QStringLiteral("EnfileiramentoWorker"), QStringLiteral("falha desconhecida"));
            }
            if (!Terminated())
                continue;
            if (!PossuiEnfileiramentoPendente())
                break;
            // Stopping with movements that could not be stored: one more try,
            // then they are logged, so the program's end is never held.
            if (!semFalha && ++falhasNoEncerramento >= 2) {
                DescartarNoEncerramento();
                break;
            }
            FEvento->SetEvent();
            if (!semFalha)
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
    }
};

class TDashboardSyncThread : public TTrabalhadorDashboard {
public:
    using TTrabalhadorDashboard::TTrabalhadorDashboard;

protected:
    void Execute() override
    {
        while (!Terminated()) {
            FEvento->WaitFor(IntervaloMs());
            if (Terminated())
                break;
            try {
                ProcessarFilaDashboard();
            } catch (const std::exception& e) {
                RegistrarFalhaDashboard(QStringLiteral("Worker"), Mensagem(e));
            } catch (...) {
                RegistrarFalhaDashboard(QStringLiteral("Worker"), QStringLiteral("falha desconhecida"));
            }
        }
    }
};

// Under the lock: the queue, its event and the enqueue worker, each when
// missing.
void CriarEnfileiramento(TEstadoDashboard& e)
{
    if (!e.Fila)
        e.Fila = std::make_unique<std::deque<std::unique_ptr<TDashboardEnfileiramentoItem>>>();
    if (!e.EnfileiramentoEvent)
        e.EnfileiramentoEvent = std::make_shared<TEventoDashboard>();
    if (!e.EnfileiramentoThread) {
        e.EnfileiramentoThread = std::make_unique<TDashboardEnfileiramentoThread>(e.EnfileiramentoEvent);
        e.EnfileiramentoThread->Start();
    }
}

// The calling thread's settings, when it has a local connection.
std::optional<plat::TConfiguracaoConexao> ConfiguracaoDaThread()
{
    if (!vt::TConexaoLocal::Registrada())
        return std::nullopt;
    return vt::TConexaoLocal::Atual().Configuracao();
}

}  // namespace

// ---------------------------------------------------------------- entries

void EnfileirarMovimentoDashboard(std::unique_ptr<TDashboardMovimentoPayload>& Payload, int32_t Empresa_ID,
                                  const QString& Contexto)
{
    if (!Payload)
        return;
    TDashboardSync::Iniciar();
    auto item = std::make_unique<TDashboardEnfileiramentoItem>();
    item->EmpresaId = Empresa_ID;
    item->Contexto = Contexto;
    // Taken here, on the thread that owns the connection: the enqueue worker
    // stores with these settings even when the engine is not enabled.
    const std::optional<plat::TConfiguracaoConexao> configuracao = ConfiguracaoDaThread();
    bool recusado = false;
    {
        std::lock_guard<std::mutex> lock(GDashboardSyncLock);
        TEstadoDashboard& e = Estado();
        recusado = e.Encerrado;
        if (!recusado) {
            if (configuracao)
                e.Configuracao = configuracao;
            CriarEnfileiramento(e);
            item->Payload = std::move(Payload);
            e.Fila->push_back(std::move(item));
        }
    }
    if (recusado) {
        RegistrarFalhaDashboard(Contexto, QStringLiteral("Dashboard encerrado: movimento recusado"));
        return;
    }
    SinalizarEnfileiramento();
}

bool DashboardSyncHabilitadoAtual()
{
    try {
        if (!vt::TConexaoLocal::Registrada())
            return false;
        plat::TDBConnection& conexao = vt::TConexaoLocal::Atual();
        if (!conexao.Connected())
            return false;
        return !ObterApiKeyDashboard(conexao).trimmed().isEmpty();
    } catch (...) {
        return false;
    }
}

bool DashboardSyncHabilitadoOperacao()
{
    {
        std::lock_guard<std::mutex> lock(GDashboardSyncLock);
        if (Estado().LoteNivel > 0)
            return Estado().LoteHabilitado;
    }
    return DashboardSyncHabilitadoAtual();
}

QString ObterApiKeyDashboard(plat::TDBConnection& Conexao)
{
    plat::TDBQuery qry(&Conexao);
    qry.SetSQL(QStringLiteral("select apikeydashboard from configuracao2 order by codconfiguracao limit 1"));
    qry.Open();
    if (qry.IsEmpty())
        return QString();
    return qry.FieldByName(QStringLiteral("apikeydashboard")).AsString().trimmed();
}

int32_t ObterEmpresaId()
{
    return 0;
}

void CapturarConfiguracaoConexao()
{
    std::optional<plat::TConfiguracaoConexao> configuracao = ConfiguracaoDaThread();
    if (!configuracao)
        return;
    std::lock_guard<std::mutex> lock(GDashboardSyncLock);
    Estado().Configuracao = std::move(configuracao);
}

std::optional<plat::TConfiguracaoConexao> ConfiguracaoCapturadaDashboard()
{
    std::lock_guard<std::mutex> lock(GDashboardSyncLock);
    return Estado().Configuracao;
}

std::unique_ptr<plat::TDBConnection> CriarConexaoWorker()
{
    const std::optional<plat::TConfiguracaoConexao> configuracao = ConfiguracaoCapturadaDashboard();
    if (!configuracao)
        throw plat::Exception(QStringLiteral("Configuração da conexão local não capturada"));
    std::unique_ptr<plat::TDBConnection> conexao = CriarConexaoDashboard(*configuracao);
    SessaoNoFusoDaMaquina(*conexao);
    return conexao;
}

void RegistrarFalhaDashboard(const QString& Contexto, const QString& Erro)
{
    const QString texto = plat::Apara(SemControlesDashboard(Erro));
    plat::OutputDebugText(QStringLiteral("DashboardSync[") + Contexto + QStringLiteral("]: ") + texto);
    try {
        plat::GravarErro(QStringLiteral("uDashboardSync"), QString(), QStringLiteral("DashboardSync[") + Contexto + ']',
                         texto, false);
    } catch (...) {
        // The line above is all there is when the log cannot be written.
    }
}

bool PossuiEnfileiramentoPendente()
{
    std::lock_guard<std::mutex> lock(GDashboardSyncLock);
    const TEstadoDashboard& e = Estado();
    return (e.Fila && !e.Fila->empty()) || e.PassagensComItens > 0;
}

// ---------------------------------------------------------------- TDashboardSync

void TDashboardSync::Iniciar()
{
    if (!DashboardSyncHabilitadoAtual())
        return;
    const std::optional<plat::TConfiguracaoConexao> configuracao = ConfiguracaoDaThread();
    {
        std::lock_guard<std::mutex> lock(GDashboardSyncLock);
        TEstadoDashboard& e = Estado();
        if (e.Encerrado)
            return;
        if (configuracao)
            e.Configuracao = configuracao;
        CriarEnfileiramento(e);
        if (!e.SyncEvent)
            e.SyncEvent = std::make_shared<TEventoDashboard>();
        if (!e.SyncThread) {
            GDashboardParar = false;
            e.SyncThread = std::make_unique<TDashboardSyncThread>(e.SyncEvent);
            e.SyncThread->Start();
        }
    }
    SinalizarEnfileiramento();
    Sinalizar();
}

void TDashboardSync::Finalizar()
{
    std::unique_ptr<TTrabalhadorDashboard> enfileiramento, sync;
    {
        std::lock_guard<std::mutex> lock(GDashboardSyncLock);
        TEstadoDashboard& e = Estado();
        // From here on nothing new is queued: whatever is queued now, the
        // enqueue worker stores before it ends.
        e.Encerrado = true;
        enfileiramento = std::move(e.EnfileiramentoThread);
        if (enfileiramento) {
            enfileiramento->Terminate();
            if (e.EnfileiramentoEvent)
                e.EnfileiramentoEvent->SetEvent();
        }
        sync = std::move(e.SyncThread);
        if (sync) {
            sync->Terminate();
            GDashboardParar = true;
            if (e.SyncEvent)
                e.SyncEvent->SetEvent();
        }
    }
    if (enfileiramento) {
        enfileiramento->WaitFor();
        enfileiramento.reset();
    }
    bool desistiu = false;
    if (sync) {
        // Everything queued is stored by now; the post in progress may be
        // given up on when the program asks (a signal while it ends).
        desistiu = !sync->WaitForOuDesistencia();
        if (desistiu) {
            std::lock_guard<std::mutex> lock(GDashboardSyncLock);
            Estado().Desistidos.push_back(std::move(sync));
        }
        sync.reset();
    }
    // The request was for that worker's cycle; a cycle run later (a new
    // worker, or a caller of its own) goes its whole way. A worker given up
    // on keeps it: it must not start another batch.
    if (!desistiu)
        GDashboardParar = false;
    // Only a queue without its worker can hold anything here (none is ever
    // made without one): it is logged, never dropped silently.
    DescartarNoEncerramento();
    std::lock_guard<std::mutex> lock(GDashboardSyncLock);
    TEstadoDashboard& e = Estado();
    e.Fila.reset();
    e.EnfileiramentoEvent.reset();
    e.SyncEvent.reset();
}

void TDashboardSync::IniciarLote()
{
    const bool habilitado = DashboardSyncHabilitadoAtual();
    std::lock_guard<std::mutex> lock(GDashboardSyncLock);
    TEstadoDashboard& e = Estado();
    if (++e.LoteNivel == 1) {
        e.LoteHabilitado = habilitado;
        e.LoteComItens = false;
    }
}

void TDashboardSync::FinalizarLote()
{
    bool sinalizar = false;
    {
        std::lock_guard<std::mutex> lock(GDashboardSyncLock);
        TEstadoDashboard& e = Estado();
        if (e.LoteNivel <= 0)
            return;
        if (--e.LoteNivel == 0) {
            sinalizar = e.LoteHabilitado && e.LoteComItens;
            e.LoteHabilitado = false;
            e.LoteComItens = false;
        }
    }
    if (sinalizar)
        Sinalizar();
}

void TDashboardSync::Sinalizar()
{
    std::shared_ptr<TEventoDashboard> evento;
    {
        std::lock_guard<std::mutex> lock(GDashboardSyncLock);
        evento = Estado().SyncEvent;
    }
    if (evento)
        evento->SetEvent();
}

void TDashboardSync::DefinirEndereco(const QString& EnderecoBase)
{
    std::lock_guard<std::mutex> lock(GDashboardSyncLock);
    Estado().Endereco = EnderecoBase.trimmed();
    Estado().AvisadoSemEndereco = false;
}

QString TDashboardSync::Endereco()
{
    std::lock_guard<std::mutex> lock(GDashboardSyncLock);
    return Estado().Endereco;
}

void TDashboardSync::DesistirDoEnvio()
{
    {
        std::lock_guard<std::mutex> lock(GFimLock);
        GDesistirDoEnvio = true;
    }
    GFimCond.notify_all();
}

void TDashboardSync::Reabrir()
{
    std::vector<std::unique_ptr<TTrabalhadorDashboard>> desistidos;
    {
        std::lock_guard<std::mutex> lock(GDashboardSyncLock);
        desistidos.swap(Estado().Desistidos);
    }
    for (auto& w : desistidos)
        w->WaitFor();
    {
        std::lock_guard<std::mutex> lock(GFimLock);
        GDesistirDoEnvio = false;
    }
    GDashboardParar = false;
    std::lock_guard<std::mutex> lock(GDashboardSyncLock);
    Estado().Encerrado = false;
}

void TDashboardSync::DefinirPrazos(int ConexaoLeituraMs, int TotalMs)
{
    std::lock_guard<std::mutex> lock(GDashboardSyncLock);
    Estado().ConexaoLeituraMs = ConexaoLeituraMs;
    Estado().TotalMs = TotalMs;
}

void TDashboardSync::DefinirIntervalo(int Ms)
{
    std::lock_guard<std::mutex> lock(GDashboardSyncLock);
    Estado().IntervaloMs = Ms;
}

// ---------------------------------------------------------------- for the sender

bool DashboardPararSolicitado()
{
    return GDashboardParar;
}

void DashboardPrazos(int& ConexaoLeituraMs, int& TotalMs)
{
    std::lock_guard<std::mutex> lock(GDashboardSyncLock);
    ConexaoLeituraMs = Estado().ConexaoLeituraMs;
    TotalMs = Estado().TotalMs;
}

bool DashboardPrimeiroAvisoSemEndereco()
{
    std::lock_guard<std::mutex> lock(GDashboardSyncLock);
    return !std::exchange(Estado().AvisadoSemEndereco, true);
}
