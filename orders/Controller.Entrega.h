#pragma once
// The deliveries' controller on the calling thread's connection: the daily number
// of a delivery or counter sale, its save with what a save implies (the final
// consumer, production printing, the stock of a cancelled delivery, the dashboard)
// and the reads of a delivery with its payments and items.

#include "Controller.ConfiguracaoUnica.h"
#include "DTO.Entrega.h"
#include "DTO.PagamentoParcial.h"
#include "vtDAO.h"

#include <QString>

#include <cstdint>
#include <memory>

class TProdutoEntrega;
namespace plat {
class TDBConnection;
}

// Where a finished or cancelled delivery is queued for the dashboard
// ("FINALIZACAO", "CANCELAMENTO"). The dashboard engine registers one; with none
// registered nothing is queued.
class ivtFilaDashboardEntrega {
public:
    virtual ~ivtFilaDashboardEntrega() = default;
    virtual void EnfileirarEntregaDashboard(int32_t CodEntrega, const QString& Operacao) = 0;
};

class TController_Entrega {
public:
    static std::shared_ptr<vt::ivtDAO<TEntrega>> GetDao();
    static std::shared_ptr<vt::ivtDAO<TPagamentoParcial>> GetDaoPagamentoEntrega();
    static std::shared_ptr<vt::ivtDAO<TProdutoEntrega>> GetDaoProdutoEntrega();

    // Gives Entrega the next daily number: 1 after a restart request (the flag,
    // cleared on every settings row), else one above the number of the delivery
    // with the highest key (of the same Tipo in separate numbering; of any in
    // unified numbering, where both number fields take it). The delivery's own row
    // is left out when it is renumbered. With _Salvar the delivery is also saved
    // and sent to production printing, the cleared restart flag in the same unit
    // of work as the save. The number is drawn under TravarSequencia, so the unit
    // that keeps it (the save's, else the caller's) holds the numbering until it
    // ends; the restart flag is read under it.
    static void DefineSequencia(TEntrega& Entrega, bool _Salvar);
    // The same number, without the save, for a unit that holds the numbering
    // lock already (TravarSequencia): the settings, kept for the rest of the
    // unit's scope (TConfiguracaoUnica), and the last numbers are read in one
    // statement.
    static void DefineSequenciaTravada(TEntrega& Entrega);
    // That one statement alone, for a delivery of Tipo (key CodEntrega, 0 for
    // a new one), carrying the caller's own reads under the same lock
    // (`Extra`: more columns and joins; see configuracaounica::LerCom); then
    // the number from what it read, for a unit that read it under the lock it
    // still holds. A restart it spends is cleared without waiting for the
    // settings' row (TravarConfiguracaoSemEsperar).
    struct TSequenciaLida {
        bool Unificada = false, Zerar = false;
        int32_t UltimaUnificada = 0, UltimaDoTipo = 0;
    };
    static TSequenciaLida LerSequenciaTravada(const QString& Tipo, int32_t CodEntrega,
                                              const configuracaounica::TLeituraExtra& Extra = {});
    static void DefineSequenciaTravada(TEntrega& Entrega, const TSequenciaLida& Lida);
    static int32_t GetUltimaSequencia(const QString& Tipo, int32_t CodEntrega);
    static int32_t GetUltimaSequenciaUnificada(int32_t CodEntrega);

    // Locks of the shop's database that every machine's program shares, held to
    // the end of the transaction open on Conexao (outside one they end with the
    // statement). One per platform order: its import, on any road, waits for
    // another session's import of it to end, then looks for its rows again. One
    // for the daily numbers: a number is drawn only by the unit of work that holds
    // it, and stays drawn by it until it commits or is undone. An order's lock is
    // taken before the numbering's, never after.
    static void TravarPedidoSite(plat::TDBConnection& Conexao, int32_t PedidoId);
    static void TravarSequencia(plat::TDBConnection& Conexao);

    // The two for an import, which every copy's imports queue on, the
    // numbering's last and briefly. First the order's lock, waited for as long
    // as the session allows; then, in the same statement and to the end of the
    // open transaction, at most EsperaMs (or the session's own limit, when
    // shorter) of waiting for any lock another session holds, failing past it
    // as such a row (SQLSTATE 55P03): what the import locks under the order's
    // lock alone (its customer, the balances it lowers) never keeps it long.
    // The wait the session had, for TravarSequenciaDaImportacao.
    static QString TravarPedidoSiteDaImportacao(plat::TDBConnection& Conexao, int32_t PedidoId, int EsperaMs);
    // The same, and in the same statement, once the order's lock is granted,
    // the lock of the order's telephone (TController_Cliente::TravarTelefone)
    // tried without waiting; none asked for when `Telefone` is empty. When it
    // was not taken (another copy holds it), the import waits for it under
    // the short wait before it looks for its customer: no round trip of its
    // own but then.
    struct TTravaImportacao {
        QString Espera;                // the session's wait, as above
        bool TelefoneTravado = false;  // the telephone's lock is the unit's
    };
    static TTravaImportacao TravarPedidoSiteETelefoneDaImportacao(plat::TDBConnection& Conexao, int32_t PedidoId,
                                                                 int EsperaMs, const QString& Telefone);
    // Then, once those rows are the unit's: the session's wait (Espera) given
    // back and the numbering's lock taken after it, in one statement, so the
    // numbering is waited for as long as ever. From here to the commit the
    // unit waits on no row another program holds.
    static void TravarSequenciaDaImportacao(plat::TDBConnection& Conexao, const QString& Espera);
    // The same carried by a statement of the unit's own, to spare a round
    // trip: `Escrita`, a write that waits for no row (one the unit locked, or
    // a new one) returning what the caller reads, then the session's wait,
    // bound as :espera, given back and the numbering's lock; Escrita's rows.
    static QString SqlEscritaESequenciaDaImportacao(const QString& Escrita);
    // The session's wait given back alone, for an import that ends its unit
    // without numbering (the order found in the shop) inside a caller's
    // transaction, which would keep the short one.
    static void DevolverEspera(plat::TDBConnection& Conexao, const QString& Espera);
    // The settings' rows, for a unit that holds the numbering lock and clears
    // a restart flag: locked without waiting (NOWAIT), so that a row another
    // program holds fails the unit at once as such a row (SQLSTATE 55P03,
    // "... as configurações (reinício da numeração diária) estão em uso")
    // rather than keep every copy's numbering waiting.
    static void TravarConfiguracaoSemEsperar(plat::TDBConnection& Conexao);

    // What the save of a "Cancelada" delivery does with the stock its items
    // lowered: gives it back, or leaves it to a caller that gave it back
    // itself under the balances it locked (a second return would raise, with
    // no lock taken, an item lowered since the caller's read).
    enum class TEstoqueDaCancelada { Devolver, DevolvidoPeloChamador };

    // Stores the delivery (customer 0 becomes the final consumer) and, as one unit
    // of work with it, marks its items for production printing and gives back the
    // stock of a "Cancelada" delivery (once: returned items are skipped; nothing
    // with DevolvidoPeloChamador); inside a caller's unit of work, a step of it.
    // With Api, "Fechada" and "Cancelada" are queued for the dashboard once the
    // outermost transaction commits (never when it is undone); a failure there is
    // logged, never raised.
    static void Salvar(TEntrega& Entrega, int32_t Emitente_ID, bool Api, bool EnviarProducao,
                       TEstoqueDaCancelada Estoque = TEstoqueDaCancelada::Devolver);

    // The company's default operation nature on the unified database; 0 without a
    // query on the local one. A company without one is logged and gives what was
    // read; a failed query is logged and gives 0.
    static int32_t GetNaturezaPadrao(int32_t Emitente_ID);

    // A copy of the delivery; key 0 when there is none.
    static std::unique_ptr<TEntrega> Get(int32_t CodEntrega);
    // The delivery's payments in the database's order; a payment whose form is gone
    // never comes. Without ExibeCancelados only those whose flag is false.
    static std::unique_ptr<vt::TObjectList<TPagamentoParcial>> GetPagamentos(int32_t CodEntrega,
                                                                             bool ExibeCancelados);
    // The delivery's items by sequencia, add-ons among them only with
    // ExibeAcrescimos, cancelled ones only with ExibeCancelados.
    static std::unique_ptr<vt::TObjectList<TProdutoEntrega>> GetProdutos(int32_t CodEntrega, bool ExibeCancelados,
                                                                          bool ExibeAcrescimos);

    // The local database is never the unified one; the switch (vtBancoUnificado.h,
    // which the records below read too) exists so the unified road can be exercised.
    static bool BancoUnificado();
    static void DefineBancoUnificado(bool Unificado);
    // The process's dashboard queue; null removes it.
    static void DefineFilaDashboard(std::shared_ptr<ivtFilaDashboardEntrega> Fila);
};

// Queues the delivery on the registered dashboard queue; nothing for a key of 0 or
// below or with no queue. Never raises: a failure goes to the error log.
void EnfileirarEntregaDashboard(int32_t CodEntrega, const QString& Operacao);
