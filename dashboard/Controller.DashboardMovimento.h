#pragma once
// Movement persistence: a dashboard payload stored in the outbox tables and put in
// the send queue ("PENDENTE", no attempts). A movement stored before, found by its
// integration key or else by who it is in its source system, is replaced in place
// (same id and creation time, new children) unless the stored snapshot is newer.

#include "DTO.DashboardMovimento.h"
#include "vtDAO.h"
#include "vtException.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace plat {
class TDBConnection;
struct TConfiguracaoConexao;
}

// A payload the store refuses for what it holds (no header, no key, a number
// JSON cannot write): storing it again would fail the same way.
class EMovimentoDashboardInvalido : public vt::Exception {
    using vt::Exception::Exception;
};

class TController_DashboardMovimento {
public:
    static std::shared_ptr<vt::ivtDAO<TDashboardMovimento>> GetDaoMovimento(plat::TDBConnection& Conexao);
    static std::shared_ptr<vt::ivtDAO<TDashboardMovimentoItem>> GetDaoItem(plat::TDBConnection& Conexao);
    static std::shared_ptr<vt::ivtDAO<TDashboardMovimentoPgto>> GetDaoPgto(plat::TDBConnection& Conexao);

    // Stores the payload, which the caller keeps and which is changed in place (the
    // header's snapshot date, device, key, ids, queue columns and time stamps; each
    // child's ids, device and time stamps). On PostgreSQL and MySQL the work runs on a
    // session of its own opened from the settings of the calling thread's connection,
    // as one unit of work; an older snapshot than the stored one changes nothing.
    // Two sessions storing one movement at once (two machines) take turns
    // (TravarMovimento), so it stays one row.
    // Raises EMovimentoDashboardInvalido with "Payload do dashboard nao informado",
    // "Cabecalho do movimento nao informado" (before any connection), "Chave de
    // integracao do dashboard nao informada" or the JSON writer's refusal
    // (nothing written), and whatever the database raises.
    static void Salvar(TDashboardMovimentoPayload* Payload, int32_t Empresa_ID);

    // A lock of the shop's database held to the end of the transaction open on
    // Conexao, on the movement's key (a blank key: its origin, issuer and
    // identity in its source); nothing on a database other than PostgreSQL or
    // for a movement without either.
    static void TravarMovimento(plat::TDBConnection& Conexao, const TDashboardMovimento* Movimento);

    // The stored row that a movement is, with id, created_at, updated_at,
    // data_snapshot, chave_integracao and imei read (lowest id first); null when none.
    // By key: none for a blank key.
    static std::unique_ptr<TDashboardMovimento> LocalizarPorChave(plat::TDBConnection& Conexao, int32_t Empresa_ID,
                                                                  const QString& ChaveIntegracao);
    // By origin and issuer, then by the order ("MESA"), else the server code (not "0"),
    // else the app code (1 or more); a "PDV" sale also by its sale code. None without
    // an identity.
    static std::unique_ptr<TDashboardMovimento> LocalizarPorIdentidade(plat::TDBConnection& Conexao,
                                                                       int32_t Empresa_ID,
                                                                       const TDashboardMovimento* Movimento);
    // By key, else by identity.
    static std::unique_ptr<TDashboardMovimento> LocalizarExistente(plat::TDBConnection& Conexao, int32_t Empresa_ID,
                                                                   const TDashboardMovimento* Movimento);

    // The first date above 0 of data_snapshot, data_cancelamento, data_fechamento,
    // data_abertura, updated_at, created_at; 0 when none (or no movement).
    static vt::TDateTime ObterDataComparacaoSnapshot(const TDashboardMovimento* Movimento);
    // data_snapshot := that date, or now when there is none.
    static void NormalizarDataSnapshot(TDashboardMovimento* Movimento);
    // False only when both have a date and the stored one is later.
    static bool PodeAtualizarSnapshot(const TDashboardMovimento* Existente, const TDashboardMovimento* Movimento);

    // A movement stored before keeps its device and key: the header takes the stored
    // ones (when not blank), and so does every child whose device was blank or the
    // header's own.
    static void ReaproveitarIdentidadeExistente(TDashboardMovimentoPayload* Payload,
                                                const TDashboardMovimento* Existente);

    // Keys, account, queue columns ("PENDENTE", 0 attempts) and time stamps of the
    // header before it is written; the stored row's id and creation time when there
    // is one. Raises EMovimentoDashboardInvalido with "Movimento do dashboard nao
    // informado" and "Chave de integracao do dashboard nao informada".
    static void PrepararMovimento(TDashboardMovimento* Movimento, const TDashboardMovimento* Existente,
                                  const QString& PayloadJson, int32_t Empresa_ID);
    // Each row new (id 0) under the header, its creation time kept when it has one.
    static void PrepararItens(vt::TObjectList<TDashboardMovimentoItem>* Itens, int32_t DashboardMovimentoID,
                              int32_t Empresa_ID);
    static void PrepararPagamentos(vt::TObjectList<TDashboardMovimentoPgto>* Pagamentos,
                                   int32_t DashboardMovimentoID, int32_t Empresa_ID);

    // Deletes every item and payment row of the movement (of the account, on MySQL).
    static void RemoverFilhos(plat::TDBConnection& Conexao, int32_t DashboardMovimentoID, int32_t Empresa_ID);
};

// A new connection with these settings, connected; the caller owns it. The settings
// are taken by the thread that owns the model connection (its Configuracao()).
std::unique_ptr<plat::TDBConnection> CriarConexaoDashboard(const plat::TConfiguracaoConexao& Base);
// Never from a live connection: its fields may be rewritten by its own thread.
std::unique_ptr<plat::TDBConnection> CriarConexaoDashboard(const plat::TDBConnection&) = delete;
// Rows are filtered by account: a company above 0, and a provider other than PostgreSQL.
bool BancoDashboardUsaEmpresaID(const plat::TConfiguracaoConexao& Conexao, int32_t Empresa_ID);
// payload_json is a column only on PostgreSQL.
bool BancoDashboardPersistirPayloadJson(const plat::TConfiguracaoConexao& Conexao);
