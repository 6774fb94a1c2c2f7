#pragma once
// The dashboard engine: movements handed over by the queue entries wait in an
// in-memory queue, an enqueue worker stores them in the outbox one by one
// (TController_DashboardMovimento::Salvar), and a send worker posts the stored
// rows to the dashboard service in batches of one issuer, with back-off.
//
// One lock guards the queue, the workers and their events, the captured
// connection settings and the bracket counters; it is never held during
// database or network work. The workers open connections of their own from
// settings captured, as a value, on the thread that queues (the thread that
// owns the local connection); they never touch that thread's connection.
//
// Failures are never shown to the operator: each is one line
// "DashboardSync[<context>]: <message>" on standard error and a record in the
// error log. A movement is never dropped for a database or network that is
// down: it stays queued (or stored) and is tried again. One the store refuses
// for what it holds is dropped with one line: at once when it cannot be
// written at all, after DashboardTentativasRecusa stores the database refused
// for its data (SQL states of classes 22, 23 and P0).
//
// Several machines may send from one database: a row is worked by the one
// whose claim it carries (its ultima_tentativa_em, from the server's clock),
// and every outcome is recorded only for that claim.

#include "DTO.DashboardMovimento.h"
#include "HttpClient.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace plat {
class TDBConnection;
struct TConfiguracaoConexao;
}

// One movement waiting to be stored.
class TDashboardEnfileiramentoItem {
public:
    std::unique_ptr<TDashboardMovimentoPayload> Payload;
    int32_t EmpresaId = 0;
    QString Contexto;  // the text its failures are logged under
    int Recusas = 0;   // stores the database refused for its data so far
};

class TDashboardSync {
public:
    // Starts the engine when it is enabled: captures the calling thread's
    // connection settings and makes what is missing of the queue, the two
    // events and the two workers, then wakes both.
    static void Iniciar();
    // Stops the enqueue worker (which first stores everything queued), then the
    // send worker (which ends its batch), and frees the engine. From here on a
    // movement queued is refused and logged.
    static void Finalizar();
    // Asked while the program ends, from any thread (a signal's): Finalizar,
    // running or to come, still waits until everything queued is stored, but
    // no longer for the send worker's post in progress, which is left to end
    // with the process. Its claimed rows are posted again once their claim
    // is stale.
    static void DesistirDoEnvio();
    // A bracket around several movements: while open, the entries use the
    // enabled state of its start and stored movements do not wake the send
    // worker one by one; the outermost end wakes it once when something was
    // stored. Brackets nest; an end without a start is ignored.
    static void IniciarLote();
    static void FinalizarLote();
    // Wakes the send worker for a send cycle now.
    static void Sinalizar();

    // The service's base address ("http://host:8084/"), a deployment value the
    // program body reads at start; empty: nothing is posted (movements are
    // still stored and wait).
    static void DefinirEndereco(const QString& EnderecoBase);
    static QString Endereco();
    // After Finalizar the engine refuses movements; a process that stops it and
    // wants it again (tests) reopens it here, once a send worker given up on
    // has ended.
    static void Reabrir();
    // The POST's limits: connect and read each (no byte for this long), and the
    // whole exchange, so a slow service cannot hold the program's exit.
    static void DefinirPrazos(int ConexaoLeituraMs, int TotalMs);
    // How long each worker waits for a signal before a pass of its own
    // (15000 ms); tests shorten it.
    static void DefinirIntervalo(int Ms);

    // A delivery, a table order or a point-of-sale sale built into a movement
    // on the calling thread and queued; nothing for a key of 0 or below or
    // while the engine is off. A failure to build or queue is logged under
    // "Enfileirar... <keys> <operation>" and never raised.
    static void EnfileirarEntrega(int32_t CodEntrega, const QString& Operacao);
    static void EnfileirarMesa(int32_t CodMesa, int32_t CodPedido, const QString& Operacao);
    static void EnfileirarVendaPdv(int32_t CodVenda, const QString& Operacao, const QString& Tipo);
};

// Queues one movement and takes it over: Payload is null afterwards. Nothing
// happens for a null payload. Refused (logged under Contexto, the payload left
// with the caller) once the engine was stopped.
void EnfileirarMovimentoDashboard(std::unique_ptr<TDashboardMovimentoPayload>& Payload, int32_t Empresa_ID,
                                  const QString& Contexto);

// Enabled: the calling thread's local connection is registered and connected
// and configuracao2 holds a dashboard API key. Any failure counts as disabled.
bool DashboardSyncHabilitadoAtual();
// The bracket's state while one is open, else the current one.
bool DashboardSyncHabilitadoOperacao();
// configuracao2.apikeydashboard of the first settings row, trimmed; empty when
// there is none. Never written to a log or a message.
QString ObterApiKeyDashboard(plat::TDBConnection& Conexao);
int32_t ObterEmpresaId();
// Copies the calling thread's local connection settings for the workers.
void CapturarConfiguracaoConexao();
// The captured settings; none before a capture.
std::optional<plat::TConfiguracaoConexao> ConfiguracaoCapturadaDashboard();
// A new connection from the captured settings, connected, in the machine's time
// zone (SessaoNoFusoDaMaquina), owned by the caller. Raises when nothing was
// captured or the connect fails.
std::unique_ptr<plat::TDBConnection> CriarConexaoWorker();
// One line "DashboardSync[" + Contexto + "]: " + Erro (trimmed, control
// characters made blanks) to standard error and to the error log.
void RegistrarFalhaDashboard(const QString& Contexto, const QString& Erro);

// Whether movements wait to be stored: queued, or taken by a pass of the
// enqueue worker that has not ended yet (tests and shutdown).
bool PossuiEnfileiramentoPendente();
// Control characters (below 32, and 127) made blanks: text from outside before
// it reaches a log line or ultimo_erro.
QString SemControlesDashboard(QString Texto);
// The key (trimmed) made "***" wherever it appears: a text from the service
// before it is cut, logged or stored.
QString MascararChaveDashboard(QString Texto, const QString& ApiKey);
// Asked for by Finalizar: a send cycle stops between batches and single posts.
bool DashboardPararSolicitado();
// The POST's limits set by TDashboardSync::DefinirPrazos.
void DashboardPrazos(int& ConexaoLeituraMs, int& TotalMs);
// True once after each TDashboardSync::DefinirEndereco (and at start): a
// missing address is told once a run.
bool DashboardPrimeiroAvisoSemEndereco();

// ---- The sender: one send cycle of the send worker.

// One claimed row on its way out.
class TDashboardFilaItem {
public:
    int32_t Id = 0;
    int32_t TentativaAtual = 0;  // tentativas before the claim, plus 1
    QString PayloadJson;         // trimmed; never empty in a batch
    QString CnpjEmitente;        // trimmed
    // The ultima_tentativa_em its claim (or latest renewal) wrote, as the
    // server's text to the microsecond: the claim's identity.
    QString ReivindicadoEm;
};

// Rows read per batch query, items per batch, staleness of a claim (s), age of
// a batch's claims past which they are renewed before its post (s), bodies
// sent as they are while shorter than this, stores refused for their data
// before a movement is dropped.
inline constexpr int DashboardLinhasPorConsulta = 100;
inline constexpr int DashboardItensPorLote = 25;
inline constexpr int DashboardSegundosClaimVencido = 600;
inline constexpr int DashboardSegundosRenovarClaim = 60;
inline constexpr int DashboardTamanhoCompressao = 2048;
inline constexpr int DashboardTentativasRecusa = 5;

// One send cycle: nothing without captured settings; without a base address
// one line a run says that movements wait and how to set it; its own
// connection; nothing without an API key; then batches until one finds no row
// or a stop was asked for. Errors propagate to the send worker.
void ProcessarFilaDashboard();
// Puts the session's clock in this machine's time zone: claims and the stale
// test read the server's localtimestamp, compared with the dates the program
// writes from the machine's clock.
void SessaoNoFusoDaMaquina(plat::TDBConnection& Conexao);
// Builds and sends one batch; the number of rows put into it (0 when none).
int ProcessarLoteFilaDashboard(plat::TDBConnection& Conexao, const QString& ApiKey);
// Sends one claimed row alone and records its outcome.
void ProcessarItemFilaDashboard(plat::TDBConnection& Conexao, const QString& ApiKey, TDashboardFilaItem* Item);

// The claim, at the server's time: true when the row was due and is now
// "ENVIANDO". A row in "ENVIANDO" is due once its claim is
// DashboardSegundosClaimVencido old by the server's clock; Agora (the
// machine's) is the due test of the other rows and updated_at. Item, when
// given, takes the attempt the claim counted, the text as it is stored now and
// the claim's time.
bool MarcarEnviando(plat::TDBConnection& Conexao, int32_t Id, const QDateTime& Agora,
                    TDashboardFilaItem* Item = nullptr);
// Renews the item's claim at the server's time before a post: true, with the
// new time in the item, while the row still carries its claim; false when a
// save or another machine's claim has taken it over (nothing is posted then).
bool RenovarReivindicacao(plat::TDBConnection& Conexao, TDashboardFilaItem& Item, const QDateTime& Agora);
// Acceptance, failure and give-back of the item's claim only: a row saved
// again meanwhile (back in "PENDENTE", or claimed again, here or by another
// machine) is left as it is, so its newer text is sent next. True when the
// row was changed.
bool MarcarEnviado(plat::TDBConnection& Conexao, const TDashboardFilaItem& Item, const QDateTime& Agora);
// The acceptance of a whole batch in one statement, each row on the same
// terms; the number of rows changed.
int MarcarEnviados(plat::TDBConnection& Conexao, const std::vector<const TDashboardFilaItem*>& Itens,
                   const QDateTime& Agora);
bool MarcarErro(plat::TDBConnection& Conexao, const TDashboardFilaItem& Item, const QString& Erro,
                const QDateTime& Agora);
// Gives a claimed row that was not posted back to the queue at once (a stop
// asked for in the middle of a batch).
bool DevolverPendente(plat::TDBConnection& Conexao, const TDashboardFilaItem& Item, const QDateTime& Agora);
// 30 s times the attempt, from 30 s to 300 s.
int ProximoBackoffSegundos(int Tentativa);
// "" for none; one item's payload as it is; several as a JSON array.
QString MontarCorpoLoteDashboard(const QList<const TDashboardFilaItem*>& Itens);
// As it is below 2048 characters, else Base64 of its GZip'd UTF-8.
QString CorpoEnvioDashboard(const QString& PayloadJson);
// The POST to "<base>dashboard/Receber". Failures to reach the service (no
// connection, time-out, the overall deadline) raise.
plat::THttpResponse EnviarDashboard(const QString& ApiKey, const QString& CnpjEmitente, const QString& CorpoEnvio);
// "HTTP <status> <first 400 characters of the content>", the key masked
// before the cut, control characters made blanks.
QString TextoErroHttpDashboard(const plat::THttpResponse& Resposta, const QString& ApiKey);
