#pragma once
// The timer passes over the account's pending platform orders, in both modes:
// restaurant (each order becomes a delivery, "entrega") and back-office (each
// becomes a sale order, "pedidovenda"); and skipping a problem order.
//
// One order is one unit of work on the local connection. The customer is
// written on its own first (a customer written stays); the order's own rows
// then commit together, and only after the commit is the platform order
// flagged as taken. A failure before the commit leaves nothing of the order;
// a failure after it (the flag) is mended on the next pass, which finds the
// local order by its platform id and only flags it. Failures reach the caller
// as exceptions; what the operator should read goes to the sink.
#include "uImportacaoTarune.h"
#include "uPedidoPlataforma.h"

#include <QHash>
#include <QPair>
#include <QSet>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace plat {
class TDBConnection;
class TDBQuery;
}
class TRelatorioSync;

class TImportadorPedidos {
public:
    // Both connections stay the caller's; the service prepares its
    // statements on them once and reuses them on every pass.
    TImportadorPedidos(plat::TDBConnection& local, plat::TDBConnection& nuvem);
    ~TImportadorPedidos();
    TImportadorPedidos(const TImportadorPedidos&) = delete;
    TImportadorPedidos& operator=(const TImportadorPedidos&) = delete;

    // The account's pending orders, read into values.
    QList<TPedidoPlataforma> PedidosPendentes(int userId);

    // One pass of each mode over `pedidos` (as the list statement returned
    // them): each order once, in order; one cancellation per pass.
    void ImportarPedidosRestaurante(const QList<TPedidoPlataforma>& pedidos, const TConfigPedidos& cfg, int userId,
                                    TRelatorioSync& relatorio);
    void ImportarPedidosRetaguarda(const QList<TPedidoPlataforma>& pedidos, int userId, TRelatorioSync& relatorio);

    // Skipping: the platform order is flagged as taken (a failure there
    // throws), then a local delivery already written for it is cancelled.
    // Returns the cancellation's failure, or empty text.
    QString PularPedido(int pedidoId, int userId);

    // Numbers a stored delivery for the day, with the settings as given.
    void SequenciaDiariaEntrega(int CodEntrega, TConfigPedidos cfg);
    // The payment row of a new delivery and its header's payment columns.
    void AjustaPagamentoEntrega(int CodEntrega, int CodPagamentoOrvalis);

    // Test seam: called at each write step of an order ("cliente", "entrega",
    // "pagamento", "pedido", "item:<n>", "contagem", "flag"); a test makes a
    // step fail by throwing.
    std::function<void(const QString&)> InjetarFalha;

private:
    struct TComandos;
    // Lookups that nothing in a pass changes are read once per pass.
    struct TCachePassagem {
        QHash<QString, QVariant> Cidades;  // "nome|uf" -> codcidade or null
        QHash<int, QPair<QVariant, QString>> Formas;  // code -> (codformapagamento, descricao)
        QSet<int> Produtos;  // local product codes found
    };

    // The pass shared by both modes: `tratar` gets each order once, with
    // its city, and answers false to end the pass.
    void PercorrerPedidos(const QList<TPedidoPlataforma>& pedidos, int userId,
                          const std::function<bool(const TPedidoPlataforma&, const QVariant&)>& tratar);
    bool TratarRestaurante(const TPedidoPlataforma& p, const QVariant& codCidade, TConfigPedidos& cfg,
                           TRelatorioSync& relatorio);
    bool TratarRetaguarda(const TPedidoPlataforma& p, const QVariant& codCidade, TRelatorioSync& relatorio);

    // Restaurant: one order, customer first, then the delivery in one
    // transaction; true when the item count diverged and nothing was kept.
    bool ImportarEntrega(const TPedidoPlataforma& p, const QVariant& codCidade, TConfigPedidos& cfg,
                         TRelatorioSync& relatorio);
    int GravarCliente(const TPedidoPlataforma& p, const QVariant& codCidade);
    // The header with its daily numbers and its payment; returns codentrega.
    int importaentregabalacaocabecalhorodape(const TPedidoPlataforma& p, const TConfigPedidos& cfg, int codcliente,
                                             TSequencias& seq);
    // The items and the count check; false when the count diverged.
    bool importaitensentregabalacao(const TPedidoPlataforma& p, const TConfigPedidos& cfg, int codentrega);
    TSequencias CalcularSequencias(const TConfigPedidos& cfg, const QString& tipo);
    int UltimaSequencia(const TConfigPedidos& cfg, const QString& tipo);

    // Back-office: one order, customer first, then order and items together.
    void ImportarPedidoRetaguarda(const TPedidoPlataforma& p, const QVariant& codCidade);

    bool ItensValidos(const TPedidoPlataforma& p, TRelatorioSync& relatorio);
    int CodigoOrvalisDoItem(int idProduto);
    // The platform items of an order linked to a local product, in the
    // order returned; `gravar` writes each one.
    void PercorrerItensLigados(int pedidoId, const std::function<void(plat::TDBQuery&, int)>& gravar);
    bool BuscarClientePorTelefone(const QString& telefone, const QString& alternativo);
    int InserirClienteDoPedido(const TPedidoPlataforma& p, const QString& numero, const QVariant& codCidade);
    QVariant BuscarCidade(const QString& nome, const QString& uf);
    void MarcarEnviado(int id, bool enviado);
    void PontoDeFalha(const QString& passo);

    plat::TDBConnection& FLocal;
    plat::TDBConnection& FNuvem;
    std::unique_ptr<TComandos> Q;
    TVerificadorItens FVerificador;
    TCachePassagem FCache;
    int FUserId = 0;
};
