#pragma once
// The timer passes over the account's pending platform orders, in both modes:
// restaurant (each order becomes a delivery, "entrega") and back-office (each
// becomes a sale order, "pedidovenda"); and skipping a problem order.
//
// One order is one unit of work on the local connection: its customer and
// its own rows commit together, and only after the commit is the platform
// order flagged as taken, and only while its platform status is still the
// one the listing read. An order the platform cancelled before the shop held
// it is, in restaurant mode, written "Cancelada" with no item, in back-office
// mode only flagged, each decided under the order's lock; a pass whose flag
// of an order it has just written finds it "Cancelado" since cancels what it
// wrote at once (the copy that met it cancelled may have flagged it, and no
// list shows it again). A failure before the commit leaves nothing of the
// order; a failure after it (the flag, or a status changed meanwhile) is
// mended on the next pass, which
// finds the order in the shop (uPedidoNaLoja: as a delivery or a back-office
// order, whichever mode wrote it) and does what DestinoDoPedido says. Two
// machines may pass over the same orders at once, in the same mode or not:
// an order's unit begins with the order's lock, which every pass and the
// per-order import take (TController_Entrega::TravarPedidoSite), and looks
// for the order in both tables under it (the restaurant pass and the
// per-order import there alone); a cancellation locks the rows the point of
// sale writes beside us too, before it decides: the order's documents, the
// balances its return raises, its items, in the stock engine's order. Daily
// numbers are drawn under the shop's numbering lock, the last an import
// takes (its customer's row is its own by then), held from the draw to the
// order's commit. The platform's rows
// of an order (its item lines) are read before its unit begins: these locks
// are held over local statements only. Whatever an order's
// work raises (its values refused by our checks or by the server, its stock
// by the stock engine) is reported through the sink with the order left
// pending, and the pass goes on; only a lost connection reaches the caller,
// as EConexaoPerdida. A table another program holds whole (an ALTER TABLE,
// a VACUUM FULL, a LOCK TABLE, or one queued behind a till) costs a pass one
// wait wherever the pass reads it, inside an order's unit too, and ends it
// there, its remaining orders told once (how many, and why) and left for the
// next pass: a read the pass makes for its orders outside their units (the
// item check, an order's lines, its city, where a back-office order stands)
// that waits past the limit; the tables the orders' units take, looked at
// before the first unit (named when held); and, once a unit's statement
// waited past its limit, those tables looked at again without waiting,
// which tells a table held from a row a till holds (the order's alone).
#include "uImportacaoTarune.h"
#include "uPedidoNaLoja.h"
#include "uPedidoPlataforma.h"

#include <QHash>
#include <QPair>
#include <QSet>
#include <QStringList>
#include <QString>
#include <QVariant>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <span>

namespace plat {
class TDBConnection;
class TDBQuery;
}
class TRelatorioSync;

// The reason the error log last recorded for each order a pass left pending,
// by platform id. An order held back pass after pass (a delivery in a sale, a
// stock return that keeps failing) is recorded once while the program runs,
// and again when its reason changes; the memo and the status line tell it on
// every pass. It belongs to whoever outlives the order importers: the worker
// makes a new one after every failed job and change of settings.
class TRecusasRegistradas {
public:
    // True, and remembered, when order `pedidoId` has no record with
    // `motivo` yet.
    bool Nova(int pedidoId, const QString& motivo);
    // The order is no longer held back: a later hold is recorded again.
    void Esquecer(int pedidoId) { FMotivos.remove(pedidoId); }
    // Every order not pending any more (imported, cancelled, skipped or
    // flagged by any road or tool) is forgotten.
    void ManterSomente(const QSet<int>& pendentes);

private:
    QHash<int, QString> FMotivos;
};

// What kept a skip from its local work, in the terms the operator is told
// (the failure's own text, the server's, goes to the error log only).
enum class TFalhaPulo {
    Nenhuma,
    EmUso,           // another program held a row of the delivery, its
                     // stock or its order past the wait, or met us in a cycle
    ConexaoPerdida,  // the local database could not be reached
    Outra,           // the local database refused a statement or the commit
    Recusa,          // a rule of ours refused (a stock return the engine
                     // refused, a product gone): its text names the item
                     // and product, and is the operator's to read
};

// What a skip found under the order's lock and did locally.
struct TPuloLocal {
    TPedidoNaLoja Encontrado;
    bool Cancelou = false;          // the delivery was cancelled by this skip
    bool DevolveuEstoque = false;   // and stock given back with it
    // Why the delivery the skip was to cancel still stands, as the failure
    // said it (for the error log; shown only when it is ours, Recusa); empty
    // when it was cancelled or none was to be.
    QString FalhaLocal;
    // The shop's rows could not be read at all: which delivery stands is
    // not known (Encontrado is empty).
    bool SemConferir = false;
    // Every delivery of the order not cancelled, when a sale held the skip
    // back and more than one stands (PuloNomeiaEntregasVivas): all stay.
    QList<int32_t> EntregasVivas;
    // What kind of failure FalhaLocal is.
    TFalhaPulo Falha = TFalhaPulo::Nenhuma;

    // Takes `e` as the failure that leaves the delivery standing.
    void Falhou(const std::exception& e);

    // The delivery the failure left standing, the order flagged all the same
    // (no pass lists it again); none when none or not known.
    std::optional<int32_t> EntregaDeixada() const
    {
        if (FalhaLocal.isEmpty() || SemConferir || !Encontrado.TemEntrega())
            return std::nullopt;
        return Encontrado.Codentrega;
    }
};

// The sale guard holds a skip back (its first delivery stands, and a
// delivery of the order is in a sale) while more than one delivery stands:
// the skip's question and answer name every one that stays.
bool PuloNomeiaEntregasVivas(const TPedidoNaLoja& l);

class TImportadorPedidos {
public:
    // Both connections stay the caller's; the service prepares its
    // statements on them once and reuses them on every pass. `recusas`, when
    // given, outlives the service; without it the service keeps its own.
    TImportadorPedidos(plat::TDBConnection& local, plat::TDBConnection& nuvem,
                       TRecusasRegistradas* recusas = nullptr);
    ~TImportadorPedidos();
    TImportadorPedidos(const TImportadorPedidos&) = delete;
    TImportadorPedidos& operator=(const TImportadorPedidos&) = delete;

    // The account's pending orders, read into values.
    QList<TPedidoPlataforma> PedidosPendentes(int userId);

    // One pass of each mode over `pedidos` (as the list statement returned
    // them) of account `userId` of platform database `banco`: each order
    // once, in order; one cancellation per pass. An order is looked up in the
    // shop by its number and `banco`, and what is written is recorded as of
    // `banco` (uOrigemPedido), whose table is made first when the shop lacks
    // it; when it cannot be, nothing is imported and the pass says why
    // (status line, and memo and error log once). A statement that meets it
    // changed since (a right revoked, another shape) has it looked at again:
    // when it no longer serves, the pass ends there, told as at its start.
    void ImportarPedidosRestaurante(const QList<TPedidoPlataforma>& pedidos, const TConfigPedidos& cfg, int userId,
                                    const QString& banco, TRelatorioSync& relatorio);
    void ImportarPedidosRetaguarda(const QList<TPedidoPlataforma>& pedidos, int userId, const QString& banco,
                                   TRelatorioSync& relatorio);

    // Where a platform order of database `banco` stands in the shop, in
    // either mode: its first delivery and its first back-office order,
    // committed rows. The name is compared as the platform session's server
    // compares database names.
    TPedidoNaLoja PedidoNaLoja(int pedidoId, const QString& banco);
    TPedidoNaLoja PedidoNaLoja(int pedidoId, const nomebanco::TBanco& banco);
    // Skipping: the table of the documents' platform databases looked at
    // first, each time (one that cannot be made or does not serve raises
    // ERegistroIndisponivel, nothing done); then under the order's lock and
    // its documents' row locks, where the order stands is looked up again;
    // the platform order is flagged as taken; then its first delivery, not yet cancelled, is cancelled with the
    // stock its items lowered given back (its balances and items locked
    // first, each statement waiting at most two seconds for a row a till
    // holds), unless a delivery of the order went into a sale (a back-office
    // order is left as it is), and the local work commits. A failed flag
    // throws (so does a flag that found no order of the account) and undoes
    // the local work. A conflict with another program after the flag (a row
    // held past that wait, a deadlock, an item lowered after the balances'
    // statement) undoes the unit and tries again in a new one, three tries
    // in all. A cancellation or local commit that still fails leaves the
    // delivery as it was, told in FalhaLocal with the order flagged; so does
    // a failure of the look before the flag, the delivery then named from
    // the committed rows (SemConferir when even they cannot be read).
    // The order is that of account `userId` of platform database `banco`.
    TPuloLocal PularPedido(int pedidoId, int userId, const QString& banco);
    // Told, on the skip's thread, when the skip is about to wait for a
    // document another program holds (its session, blocked, tells nothing).
    std::function<void()> AoEsperarRegistro;
    // The order a pass's failure ended it on; 0 when the last pass ended
    // normally.
    int PedidoInterrompido() const { return FPedidoInterrompido; }

    // Numbers a stored delivery for the day, with the settings as given but
    // the restart flags as stored now.
    void SequenciaDiariaEntrega(int CodEntrega, TConfigPedidos cfg);

    // How long an order's unit waits for a row another program holds (its
    // customer) under the order's lock alone, on both roads; a test sets
    // another.
    int EsperaRegistroMs = kEsperaRegistroImportacaoMs;

    // Test seam: called at each write step of an order ("conferido" in
    // restaurant mode once the item check is done and before the lines
    // written are read, "cliente", "entrega", "pagamento", "pedido",
    // "item:<n>" as each item is built, "itens" after they are written,
    // "contagem" after they are counted (in restaurant mode both after the
    // one statement that writes and counts them), "commit" just before it,
    // "flag"; in back-office mode "cancelado" under the order's lock once an
    // order cancelled before the shop held it is found nowhere in the shop,
    // before its flag; the shared cancellation's steps, see
    // TController_EntregaIntegracao::CancelarPedidoNaLoja); a test makes a
    // step fail by throwing, or holds it.
    std::function<void(const QString&)> InjetarFalha;

private:
    struct TComandos;
    // Lookups that nothing in a pass changes are read once per pass.
    struct TCachePassagem {
        QHash<QString, QVariant> Cidades;  // "nome|uf" -> codcidade or null
        QHash<int, QPair<QVariant, QString>> Formas;  // code -> (codformapagamento, descricao)
        QSet<int> Produtos;  // local product codes found
        QList<int32_t> Listados;  // the pass's orders, each once, in order
        // What the item check reads of the pass's orders (Listados), by
        // order: read once, when the pass checks its first order.
        std::optional<QHash<int32_t, QList<TItemLido>>> ItensConferir;
        // Where the pass's records come from, and the orders it left
        // pending so far (refused, waiting for an item, their items
        // diverging), by number.
        QString Origem;
        QStringList Pendentes;
        // What the pass did with each order cancelled before the shop held
        // it, in the memo's words (RegistrarCanceladoForaDaLoja).
        QStringList CanceladosForaDaLoja;
    };
    // A platform item linked to a local product, its values checked.
    struct TItemPedido {
        int IdTabela = 0, CodProduto = 0;
        double Quantidade = 0, ValorUnitario = 0, ValorTotal = 0;
        QString Obs, Nome;
        bool NomeAlterado = false;
        QStringList Adicionais;
    };

    // A table the orders' units of a mode take, and the strongest lock they
    // take of it ("row exclusive" where they write, "access share" where they
    // only read).
    struct TTabelaDaUnidade {
        const char* Nome;
        const char* Trava;
    };
    // The pass shared by both modes: `tratar` gets each order once, with
    // its city, and answers false to end the pass; `tabelas`, those its
    // units take.
    void PercorrerPedidos(const QList<TPedidoPlataforma>& pedidos, int userId, const QString& origem,
                          std::span<const TTabelaDaUnidade> tabelas, TRelatorioSync& relatorio,
                          const std::function<bool(const TPedidoPlataforma&, const QVariant&)>& tratar);
    // Each of `tabelas` locked as the units lock it, in a statement of its
    // own that holds it only while it runs, waiting as the session's
    // statements wait (`esperar`) or not at all: the first another program
    // holds raises ETabelaEmUso naming it. One that cannot be looked at so
    // is passed over.
    void OlharTabelas(std::span<const TTabelaDaUnidade> tabelas, bool esperar);
    // What order `p`'s failure `e` tells of its pass: a wait past the limit
    // that OlharTabelas, without waiting once the unit is undone, finds a
    // table held, or the program's table changed since it was looked at,
    // ends the pass there, told once (true); anything else is the order's.
    bool PassagemParou(const std::exception& e, const TPedidoPlataforma& p, std::span<const TTabelaDaUnidade> tabelas,
                       const QString& origem, TRelatorioSync& relatorio);
    // An order left pending for a reason of its own: memo and status line,
    // and the error log the first time for that reason (TRecusasRegistradas).
    void RelatarRecusa(const TPedidoPlataforma& p, const QString& motivo, const QString& origem,
                       TRelatorioSync& relatorio);
    // The order left pending by this pass, recorded the first time for
    // `motivo`.
    void RegistrarPendente(const TPedidoPlataforma& p, const QString& motivo, const QString& origem,
                           TRelatorioSync& relatorio);
    // The table of the documents' platform databases, made when missing
    // (origempedido::Garantir) for the pass of `banco`; false, told through
    // `relatorio`, when it cannot be or does not serve, or untold when
    // `relatorio.Parar()` stopped its making.
    bool RegistroDeOrigemPronto(const QString& banco, const QString& origem, TRelatorioSync& relatorio);
    bool TratarRestaurante(const TPedidoPlataforma& p, const QVariant& codCidade, TConfigPedidos& cfg,
                           TRelatorioSync& relatorio);
    bool TratarRetaguarda(const TPedidoPlataforma& p, const QVariant& codCidade, TRelatorioSync& relatorio);

    // An order that stands in the shop, as DestinoDoPedido says for a pass:
    // confirmed and flagged, or cancelled; false ends the pass.
    bool TratarPedidoNaLoja(const TPedidoPlataforma& p, const TPedidoNaLoja& loja, TRelatorioSync& relatorio);
    // Under the order's lock, what is not cancelled yet is cancelled, in one
    // unit (TController_EntregaIntegracao::CancelarPedidoNaLoja), then the
    // order flagged; false when something was cancelled (the pass ends), true
    // when another session had cancelled it all meanwhile. A delivery gone
    // into a sale refuses the order (EPedidoRecusado): nothing is cancelled.
    bool CancelarPedidoNaLoja(const TPedidoPlataforma& p);
    // An order this pass has just written as its listing read it, whose
    // flag found it "Cancelado" on the platform since (MarcarConferindo):
    // another copy may have met it cancelled with nothing of it in the shop
    // and flagged it, and no list would show it again. What stands is
    // cancelled now, as CancelarPedidoNaLoja does (false: the pass ends);
    // when that fails the order goes back to the pending list, for the next
    // pass, and the failure is raised as the order's.
    bool CancelarImportadoCancelado(const TPedidoPlataforma& p);
    // Back-office: an order "Cancelado" on the platform that the pass's look
    // found nowhere in the shop. Under the order's lock (waited for as a
    // cancellation waits) the shop is looked at again: found, it goes as
    // TratarPedidoNaLoja says; else the unit ends with nothing written and
    // the order is flagged under the status read, recorded when this flag
    // took it.
    bool TomarCanceladoForaDaLoja(const TPedidoPlataforma& p, TRelatorioSync& relatorio);
    // An order cancelled before the shop held it, taken by this pass
    // (`feito`: what was done, in the operator's words): one record of the
    // error log, of origin `origem`, with its number; the memo tells the
    // pass's at its end (RelatarCanceladosForaDaLoja): the one, or how many
    // (`feitos`, what was done with them).
    void RegistrarCanceladoForaDaLoja(const TPedidoPlataforma& p, const QString& origem, const QString& feito,
                                      TRelatorioSync& relatorio);
    void RelatarCanceladosForaDaLoja(const QString& feitos, TRelatorioSync& relatorio);

    // Restaurant: one order, customer, delivery, payment and items (`itens`,
    // read from the platform before the unit) in one transaction, which waits
    // on no platform statement. Under the order's lock alone, its telephone's
    // lock (tried with the order's; else waited for as briefly as a row),
    // then where the order stands and, in the same statement, its
    // customer's row (waiting at most EsperaRegistroMs for a till; past it
    // the order stays pending, a row another program holds); then the
    // customer written and, in the same statement, the numbering's lock, the
    // last; the last number read under it; then the other writes and the
    // commit, none waiting on another program's row.
    // An order cancelled on the platform (not of EntraComItens' statuses) is
    // written as its header, "Cancelada", and its payment, without items and
    // whatever the item check said, then flagged: Gravada too.
    // Existente: the order was found in the shop under the lock
    // (`encontrado`) and nothing was written; Pendente: the item check
    // refused it (`motivoItens`, told) or the shop imports no status, nothing
    // written; Divergente: the item count diverged and nothing was kept;
    // CanceladaNaPlataforma: written, and its flag found the order
    // "Cancelado" since (CancelarImportadoCancelado follows).
    enum class TEntregaImportada { Gravada, Divergente, Existente, Pendente, CanceladaNaPlataforma };
    TEntregaImportada ImportarEntrega(const TPedidoPlataforma& p, const QString& motivoItens,
                                      const QList<TItemLido>& itens, const QVariant& codCidade, TConfigPedidos& cfg,
                                      TRelatorioSync& relatorio, TPedidoNaLoja& encontrado);
    // Gives back the stock a delivery's items lowered and have not given
    // back yet, inside the unit open on the service's local connection; how
    // many items it gave back. `saldos`: the balances the unit locked (see
    // TController_EntregaIntegracao::DevolverEstoqueEntrega).
    int DevolverEstoqueEntrega(int codentrega, const QSet<int32_t>& saldos);
    // Where the order stands, in one statement with, when it stands nowhere
    // in the shop, the keys of its customers found by `telefone`, locked
    // (none looked for when it is blank): the statement is left on the first
    // row, the customer the table holds first.
    TPedidoNaLoja OlharPedidoECliente(int pedidoId, const QString& telefone);
    // The customer OlharPedidoECliente found, updated, or a new one; then,
    // in the same statement, the session's wait `espera` given back and the
    // numbering's lock. The customer's key.
    int GravarClienteENumerar(const TClienteDoPedido& c, const QVariant& codCidade, const QString& espera);
    // What a unit reads in one statement once it holds the numbering lock:
    // the restart flags and the last daily number the next one follows.
    struct TLidoSobTrava {
        bool TemConfiguracao = false, ZerarEntrega = false, ZerarBalcao = false;
        int Ultima = 0;
    };
    TLidoSobTrava LerSobTrava(const TConfigPedidos& cfg, const QString& tipo);
    // The numbers of a new delivery from what was read, clearing the restart
    // flags it spends (the settings' rows taken without waiting).
    TSequencias NumerarSobTrava(const TConfigPedidos& cfg, const QString& tipo, const TLidoSobTrava& lido);
    // The header with its daily numbers (its payment columns as the payment
    // step leaves them) and its payment; returns codentrega.
    int importaentregabalacaocabecalhorodape(const TPedidoPlataforma& p, const TConfigPedidos& cfg, int codcliente,
                                             const QString& tipo, const TLidoSobTrava& lido, TSequencias& seq);
    // The payment row of a delivery just written: the cash handed over when
    // there is some, else the order's total.
    void AjustaPagamentoEntrega(int CodEntrega, int CodPagamentoOrvalis, double EmDinheiro, double TaxaTotalGeral,
                                double Troco);
    // The items of `lidos` and the count check; false when the count diverged.
    bool importaitensentregabalacao(const TPedidoPlataforma& p, const TConfigPedidos& cfg, int codentrega,
                                    const QList<TItemLido>& lidos);
    // A delivery already written for a pending order (by any road, in any
    // mode): flagged when its item count matches the platform's, else
    // reported.
    void ConfirmarEntregaExistente(const TPedidoPlataforma& p, int codentrega, TRelatorioSync& relatorio);
    int64_t ContarItensEntrega(int codentrega);
    // After a divergent count: every row under the delivery's key.
    void ApagarEntregaDivergente(int codentrega);
    // Takes the numbering lock, then draws.
    TSequencias CalcularSequencias(const TConfigPedidos& cfg, const QString& tipo);

    // Back-office: one order, customer first, then order and items (`itens`,
    // read from the platform before the unit) together, under the order's
    // lock, each waiting at most EsperaRegistroMs for a till (past it the
    // order stays pending, a row another program holds); false when the
    // order was found in the shop under the lock (`encontrado`) and nothing
    // was written.
    bool ImportarPedidoRetaguarda(const TPedidoPlataforma& p, const QVariant& codCidade,
                                  const QList<TItemLido>& itens, TPedidoNaLoja& encontrado);

    // An order the item check refused, told, and left pending: recorded as
    // RelatarRecusa records.
    void RelatarItensInvalidos(const TPedidoPlataforma& p, const QString& motivo, TRelatorioSync& relatorio);
    // Several orders left pending by the pass: the status line names each.
    void RelatarPendentes(TRelatorioSync& relatorio);
    // The items read (LerItensDoPedido) that are linked to a local product,
    // in their order, with their values checked; `qtdNuvem` gets the
    // platform's count of the order's items (those whose product the
    // catalogue has).
    QList<TItemPedido> ItensLigados(const TPedidoPlataforma& p, const QList<TItemLido>& itens, int64_t& qtdNuvem);
    // The rows in one statement, prepared once per table and row count.
    void InserirLinhas(const QString& tabela, const QStringList& colunas, const QList<QVariantList>& linhas);
    // A delivery's item rows in one statement, which also answers how many
    // items then stand under `codentrega` (ContarItensEntrega alone when
    // there is no row to write).
    int64_t InserirItensEContar(int codentrega, const QStringList& colunas, const QList<QVariantList>& linhas);
    // The statement kept under `chave` (its text made by `texto` the first
    // time), with `linhas` bound to the first parameters, row by row.
    plat::TDBQuery& InsercaoPreparada(const QString& chave, const std::function<QString()>& texto,
                                      const QList<QVariantList>& linhas);
    // By the digits of the stored form (see TelefoneDoCliente).
    bool BuscarClientePorTelefone(const QString& telefone);
    int InserirClienteDoPedido(const TClienteDoPedido& cliente, const QVariant& codCidade);
    QVariant BuscarCidade(const QString& nome, const QString& uf);
    // An imported order whose telephone was kept in another form: the memo
    // names the order and its full number.
    void RelatarTelefone(const TPedidoPlataforma& p, TRelatorioSync& relatorio);
    // The rows the flag changed; the skip's.
    int MarcarEnviado(int id, bool enviado);
    // A pass's flag of order `p`, only while its platform status is still
    // p.Status (TImportacaoTarune::MarcarEnviadoNaNuvem, shared with the
    // per-order import): when it changes no row the order stays pending and
    // the next pass takes it as it stands.
    void MarcarEnviadoNoStatus(const TPedidoPlataforma& p);
    // The same, with what it found (TImportacaoTarune::MarcarEnviadoNaNuvemConferindo).
    TMarcaNaNuvem MarcarConferindo(const TPedidoPlataforma& p);
    // The skip's check of a flag that changed no row.
    bool JaEnviado(int pedidoId);
    // After the skip's look under the locks failed with `falha`: where the
    // order stands as committed, and whether that leaves a delivery standing.
    void OlharSemTrava(TPuloLocal& pulo, int pedidoId, const std::exception& falha);
    // The skip's locks of the order's documents and of the balances and items
    // of the delivery it cancels, telling AoEsperarRegistro before they wait
    // for a row another program holds; the try without a wait, in a savepoint.
    void TravarDocumentosDoPulo(int pedidoId);
    QSet<int32_t> TravarEstoqueDoPulo(int codentrega);
    bool TentarSemEsperar(const std::function<void()>& travar);
    void PontoDeFalha(const QString& passo);

    plat::TDBConnection& FLocal;
    plat::TDBConnection& FNuvem;
    std::unique_ptr<TComandos> Q;
    TVerificadorItens FVerificador;
    TCachePassagem FCache;
    std::unique_ptr<TRecusasRegistradas> FRecusasProprias;
    TRecusasRegistradas& FRecusas;
    int FUserId = 0;
    // The platform database of the pass or skip running, as its server
    // compares names.
    nomebanco::TBanco FBanco;
    // The table of the documents' platform databases was found or made, and
    // no statement has met it changed since.
    bool FRegistroPronto = false;
    int FPedidoInterrompido = 0;
};
