/*
 * Copies pending platform orders from the cloud database into the local one, either as restaurant
 * deliveries (entrega) or as back-office sales orders (pedidovenda). PedidosPendentes reads the
 * list, and one of the two import methods walks it through PercorrerPedidos, which sets the
 * account id and empties the lookup cache that the other steps share. An order is looked up
 * locally by its platform id, then validated, written in a local transaction and flagged as sent
 * in the cloud. The flag comes after the commit, so an interruption between the two leaves an
 * order that the next pass finds and merely flags.
 */
#include "uImportadorPedidos.h"
#include "Clock.h"
#include "DBComponents.h"
#include "uFormatos.h"
#include "uRelatorioSync.h"

namespace {

const QString kCRLF = QStringLiteral("\r\n");

// Gives the field by reference, so the same helper serves for reading and, after Edit or Append,
// for SetValue. The column name is taken as Latin-1, so it has to stay plain ASCII.
plat::TDBField& F(plat::TDBQuery& q, const char* nome)
{
    return q.FieldByName(QLatin1String(nome));
}

// quantidade, valorunitario and valortotal of a platform item line, bound.
void BindQuantidadeEValores(plat::TDBQuery& item, plat::TDBQuery& destino)
{
    // QTDE and VALOR come from the current row of the cloud item query, and the three results are
    // bound together so they stay consistent with each other. The target statement must have
    // parameters with exactly these three names, as both item inserts do.
    const auto v = QuantidadeEValores(F(item, "QTDE").AsFloat(), F(item, "VALOR").AsFloat());
    destino.ParamByName(QStringLiteral("quantidade")) = v.Quantidade;
    destino.ParamByName(QStringLiteral("valorunitario")) = v.ValorUnitario;
    destino.ParamByName(QStringLiteral("valortotal")) = v.ValorTotal;
}

// The statements of the order passes, each prepared once on its connection.
struct TComando : plat::TDBQuery {
    // For statements that are read or executed as they stand. The SQL text is decoded as UTF-8,
    // unlike the table and key names below.
    TComando(plat::TDBConnection& conn, const char* sql) : plat::TDBQuery(&conn) { SetSQL(QString::fromUtf8(sql)); }
    // For result sets that are edited in place: the table and its key column tell ApplyUpdates
    // which row to write back. A statement that gains an Edit or Append must move to this form.
    TComando(plat::TDBConnection& conn, const char* sql, const char* tabela, const char* chave) : TComando(conn, sql)
    {
        UpdatingTable = QLatin1String(tabela);
        KeyFields = {QLatin1String(chave)};
    }
};

}  // namespace

// Holds the queries as long-lived objects that are rebound and reopened for each order. Since they
// are shared, a method that leaves one open hands its current row to its caller, and reusing that
// same query in between would lose the row.
struct TImportadorPedidos::TComandos {
    // The first argument decides the database: nuvem for the order list, the platform items and
    // extras, the catalogue and the sent flag, local for the rest. Inserts that end in RETURNING
    // produce a row, so they are run with Open and not ExecSQL, and the new key can be read from
    // the result.
    explicit TComandos(plat::TDBConnection& local, plat::TDBConnection& nuvem)
        : Lista(nuvem, kSqlPedidosPendentes),
          EnviarEntrega(local, "select * from entrega where codigopedidotarunedelivery = :pedido_id", "entrega",
                        "codentrega"),
          EnviarPedido(local, "select * from pedidovenda where codigopedidotarunedelivery = :pedido_id", "pedidovenda",
                       "codpedidovenda"),
          VerificaCidade(local,
                         "select codcidade, nomecidade, UF from( Select codcidade,nomecidade, UF from cidade ) as sql "
                         "where upper(remove_acento(nomecidade)) = upper(remove_acento(:nomecidade)) and uf = :uf"),
          VerificarCliente(local,
                           "select * from cliente where REPLACE(REPLACE(REPLACE(telefone,'(',''),')',''),'-','') = "
                           ":telefone or REPLACE(REPLACE(REPLACE(telefone,'(',''),')',''),'-','') = :telefone2;",
                           "cliente", "codcliente"),
          InsereCliente(local,
                        "insert into cliente (razaosocialnome, cep, logradouro, numero, complemento, bairro, telefone, "
                        "email, datacadastro, codcidade) values (:razaosocialnome, :cep, :logradouro, :numero, "
                        ":complemento, :bairro, :telefone, :email, :datacadastro, :codcidade) RETURNING codcliente;"),
          InsereEntrega(local,
                        "insert into entrega (datahorasolicitacao, codcliente, totalprodutos, taxaentrega, "
                        "taxatotalgeral, observacoes, status, tipo, troco, pagamentoemdinheiro, desconto, acrescimo, "
                        "descontoentrega, acrescimoentrega, codigopedidotarunedelivery, sequenciadiariabalcao, "
                        "sequenciadiariaentrega, datahorafechamento) values (:datahorasolicitacao, :codcliente, "
                        ":totalprodutos, :taxaentrega, :taxatotalgeral, :observacoes, :status, :tipo, :troco, "
                        ":pagamentoemdinheiro, :desconto, :acrescimo, :descontoentrega, :acrescimoentrega, "
                        ":codigopedidotarunedelivery, :sequenciadiariabalcao, :sequenciadiariaentrega, "
                        ":datahorafechamento) RETURNING codentrega;"),
          UltSequenciaDiariaEntregaBalcao(local,
                                          "select sequenciadiariaentrega from entrega  order by codentrega DESC LIMIT 1"),
          UltSequenciaDiariaEntrega(local, "select sequenciadiariaentrega from entrega where tipo = 'ENTREGA'  order by "
                                           "codentrega DESC LIMIT 1"),
          UltSequenciaDiariaBalcao(local, "select * from entrega where tipo = 'BALCAO' order by codentrega DESC LIMIT 1"),
          ZerarSequenciaEntrega(local, "update configuracao set Zerarsequenciadiaria = :zerar"),
          ZerarSequenciaBalcao(local, "update configuracao set Zerarsequenciadiariabalcao = :zerar"),
          TabEntrega(local,
                     "select codentrega, formapagamento, pgto, pagamentoemdinheiro, troco, taxatotalgeral, tipo, "
                     "sequenciadiariaentrega, sequenciadiariabalcao from entrega where codentrega=:codentrega",
                     "entrega", "codentrega"),
          FormaPagamento(local, "select codformapagamento, descricao from formapagamento where codformapagamento "
                                "=:codformapagamento"),
          TabPagamento(local, "select * from pagamentoparcial where codentrega=:codentrega", "pagamentoparcial",
                       "codpagamentoparcial"),
          ws_pedidos_itens(nuvem,
                           "select ip.*,case when i.nome_item<>ip.nome then true else false end as alterou_nome from "
                           "ws_pedidos_itens ip inner join ws_itens i on i.id=ip.ID_PRODUTO where ip.ID_WS_PEDIDOS = "
                           ":pedido_id;"),
          ProdutoPorID(nuvem, "select * from ws_itens where id = :id and user_id = :user_id"),
          ws_adicionais_itens_pedidos(nuvem, "select * from ws_adicionais_itens_pedidos where pedidos_itens_id = :id"),
          InsereProdutoEntrega(local,
                               "insert into produtoentrega (codentrega, codproduto, quantidade, valorunitario, "
                               "valortotal, observacoes, cancelado, impressao) values (:codentrega, :codproduto, "
                               ":quantidade, :valorunitario, :valortotal, :observacoes, :cancelado, :impressao) "
                               "RETURNING sequencia;"),
          VerificarQTDItensEntregaOrvalis(local,
                                          "select count(*)  as qtd from produtoentrega e where codentrega=:codentrega"),
          VerificarQTDItensEntregaNuvem(nuvem,
                                        "select count(*) as qtd from ws_pedidos_itens ip inner join ws_itens i on "
                                        "i.id=ip.ID_PRODUTO where ip.ID_WS_PEDIDOS =:pedido_id;"),
          PassarEntregaRetiradaParaZero(local, "update produtoentrega set impressao=null where codentrega=:codentrega;"),
          // The account filter keeps a flag from ever touching another account's order.
          AtualizarEnviadoPedido(nuvem, "update ws_pedidos set enviado = :enviado where id = :id and user_id = :user_id"),
          VerificaFormaPagamento(local, "select * from formapagamento where upper(descricao) = upper(:descricao)"),
          InserePedido(local,
                       "insert into pedidovenda (codcliente, codcidade, codigopedidotarunedelivery, codformapagamento, "
                       "datapedido, desconto, valorfrete, acrescimo, observacao, valortotalpedido, valortotalprodutos, "
                       "tipo, status, clientecadastrado, valortroco, datahorapedidovenda, codvendedor, dataentrega) "
                       "values (:codcliente, :codcidade, :codigopedidotarunedelivery, :codformapagamento, :datapedido, "
                       ":desconto, :valorfrete, :acrescimo, :observacao, :valortotalpedido, :valortotalprodutos, :tipo, "
                       ":status, :clientecadastrado, :valortroco, :datahorapedidovenda, :codvendedor, :dataentrega) "
                       "RETURNING codpedidovenda;"),
          InsereProdutoPedido(local,
                              "insert into produtopedidovenda(codproduto, codpedidovenda, quantidade, valorunitario, "
                              "valortotal, observacaoitem)values(:codproduto, :codpedidovenda, :quantidade, "
                              ":valorunitario, :valortotal, :observacaoitem) RETURNING codprodutopedidovenda;"),
          // Notes that were null still get the mark (null || text would stay null).
          CancelarEntregra(local,
                           "update entrega set status='Cancelada',observacoes=coalesce(observacoes,'') || ' Cancelado "
                           "via importador' where codentrega=:codentrega")
    {
    }

    // Members are initialised in the order declared here, whatever the order in the constructor,
    // so keep the two lists in step when adding a statement.
    TComando Lista;
    TComando EnviarEntrega, EnviarPedido, VerificaCidade, VerificarCliente, InsereCliente, InsereEntrega;
    TComando UltSequenciaDiariaEntregaBalcao, UltSequenciaDiariaEntrega, UltSequenciaDiariaBalcao;
    TComando ZerarSequenciaEntrega, ZerarSequenciaBalcao, TabEntrega, FormaPagamento, TabPagamento;
    TComando ws_pedidos_itens, ProdutoPorID, ws_adicionais_itens_pedidos, InsereProdutoEntrega;
    TComando VerificarQTDItensEntregaOrvalis, VerificarQTDItensEntregaNuvem, PassarEntregaRetiradaParaZero;
    TComando AtualizarEnviadoPedido, VerificaFormaPagamento, InserePedido, InsereProdutoPedido, CancelarEntregra;
};

// The verifier gets the same two connections as the statements, so validation and import look at
// the same databases.
TImportadorPedidos::TImportadorPedidos(plat::TDBConnection& local, plat::TDBConnection& nuvem)
    : FLocal(local), FNuvem(nuvem), Q(std::make_unique<TComandos>(local, nuvem)), FVerificador(local, nuvem)
{
}

// Defined here and not in the header because TComandos is complete only in this file, and
// destroying the unique_ptr needs the complete type.
TImportadorPedidos::~TImportadorPedidos() = default;

// The rows are copied into a list and the query is closed before any order is handled, so flagging
// orders during the pass can't disturb the reading. An order may appear twice in the result;
// PercorrerPedidos deals with that.
QList<TPedidoPlataforma> TImportadorPedidos::PedidosPendentes(int userId)
{
    auto& lista = Q->Lista;
    lista.ParamByName(QStringLiteral("user_id")) = userId;
    lista.Open();
    QList<TPedidoPlataforma> out = LerPedidosPlataforma(lista);
    lista.Close();
    return out;
}

// Announces a named step, such as "cliente", "entrega" or "flag", to an optional hook. Without a
// hook it does nothing; a hook that throws interrupts the import at exactly that step, so the
// position of these calls matters.
void TImportadorPedidos::PontoDeFalha(const QString& passo)
{
    if (InjetarFalha)
        InjetarFalha(passo);
}

// ------------------------------------------------------------ the pass

void TImportadorPedidos::PercorrerPedidos(
    const QList<TPedidoPlataforma>& pedidos, int userId,
    const std::function<bool(const TPedidoPlataforma&, const QVariant&)>& tratar)
{
    // Cities, payment forms and products are remembered for one pass only. Changes made in either
    // database between passes are therefore picked up by the next one.
    FCache = {};
    // MarcarEnviado, ItensValidos and CodigoOrvalisDoItem all filter by this id, so it must be set
    // before the first order is handled.
    FUserId = userId;
    // A payment name mapped twice lists an order twice: it is handled once.
    QSet<int> vistos;
    for (const TPedidoPlataforma& p : pedidos) {
        // The first occurrence wins. For ids 10, 11, 10 the callback runs for 10 and 11, and the
        // last entry is passed over.
        if (vistos.contains(p.Id))
            continue;
        vistos.insert(p.Id);
        // The callback returns whether to go on. False ends the whole pass, and the orders not
        // reached keep their flag and wait for a later one. The city is looked up before the
        // callback, even for an order that turns out to be imported already.
        if (!tratar(p, BuscarCidade(p.Cidade, p.Uf)))
            return;
    }
}

// Returns the local city code, or an invalid QVariant when there is no match; callers decide what
// to store in that case. The name is compared without case or accents, the state exactly as given.
QVariant TImportadorPedidos::BuscarCidade(const QString& nome, const QString& uf)
{
    // The separator keeps name and state apart in one key, for example "Campinas|SP". The key uses
    // the text as received, so "CAMPINAS|SP" causes a second query that finds the same city.
    const QString chave = nome + u'|' + uf;
    auto it = FCache.Cidades.constFind(chave);
    if (it != FCache.Cidades.cend())
        return *it;
    auto& cidade = Q->VerificaCidade;
    cidade.ParamByName(QStringLiteral("nomecidade")) = nome;
    cidade.ParamByName(QStringLiteral("uf")) = uf;
    cidade.Open();
    const QVariant cod = cidade.IsEmpty() ? QVariant() : QVariant(F(cidade, "codcidade").AsInteger());
    cidade.Close();
    // A miss is stored too, so an unknown city costs one query per pass and not one per order.
    FCache.Cidades.insert(chave, cod);
    return cod;
}

// Runs on the cloud connection, so a local transaction neither covers nor undoes it. FUserId must
// already belong to the account that owns the order, otherwise the update matches no row.
void TImportadorPedidos::MarcarEnviado(int id, bool enviado)
{
    auto& q = Q->AtualizarEnviadoPedido;
    q.ParamByName(QStringLiteral("enviado")) = enviado;
    q.ParamByName(QStringLiteral("id")) = id;
    q.ParamByName(QStringLiteral("user_id")) = FUserId;
    q.ExecSQL();
}

// The verifier fills motivo when it refuses the order, and the product cache is passed along so
// that later orders of the pass can reuse lookups. A refused order is reported but not flagged, so
// it can be corrected and tried again.
bool TImportadorPedidos::ItensValidos(const TPedidoPlataforma& p, TRelatorioSync& relatorio)
{
    QString motivo;
    if (FVerificador.Validar(p.Id, FUserId, motivo, &FCache.Produtos))
        return true;
    relatorio.SituacaoPedidos(QStringLiteral("Pedido ") + p.CodigoPedido + QStringLiteral(": ") + motivo);
    // The memo shows one reason per line: "A; B" becomes A and B on separate lines below the
    // order's heading, while the status line above keeps them on a single line.
    relatorio.Memo(CarimboMemo(plat::Now()) + QStringLiteral(" - Pedido ") + p.CodigoPedido + u':' + kCRLF +
                   QString(motivo).replace(QStringLiteral("; "), kCRLF));
    return false;
}

// Translates a platform product id to the local product code through the account's own catalogue.
// It gives 0 when the account has no such entry, which PercorrerItensLigados treats as not linked.
int TImportadorPedidos::CodigoOrvalisDoItem(int idProduto)
{
    auto& produto = Q->ProdutoPorID;
    produto.ParamByName(QStringLiteral("id")) = idProduto;
    produto.ParamByName(QStringLiteral("user_id")) = FUserId;
    produto.Open();
    const int cod = produto.IsEmpty() ? 0 : F(produto, "codigo_orvalis").AsInteger();
    produto.Close();
    return cod;
}

// Shared by both imports: gravar receives the open item query, placed on the current row, plus the
// local product code. It may read from that query but must not move, close or reopen it, because
// the loop continues on the same cursor.
void TImportadorPedidos::PercorrerItensLigados(int pedidoId, const std::function<void(plat::TDBQuery&, int)>& gravar)
{
    auto& itens = Q->ws_pedidos_itens;
    itens.ParamByName(QStringLiteral("pedido_id")) = pedidoId;
    itens.Open();
    int numeroItem = 0;
    for (itens.First(); !itens.Eof(); itens.Next()) {
        // Items whose catalogue entry has no local product are left out.
        const int codproduto = CodigoOrvalisDoItem(F(itens, "ID_PRODUTO").AsInteger());
        if (codproduto <= 0)
            continue;
        gravar(itens, codproduto);
        // The number counts saved items, not rows read. With local codes 5, 0 and 7 the steps
        // announced are item:1 and item:2.
        PontoDeFalha(QStringLiteral("item:%1").arg(++numeroItem));
    }
    itens.Close();
}

// On true, VerificarCliente stays open on the first match, and the caller reads and edits that row
// directly. Nothing may reopen the query before the caller is done. The SQL strips brackets and
// hyphens from the stored number, so "(00)1234-5678" is compared as "0012345678", against either
// of the two forms passed in.
bool TImportadorPedidos::BuscarClientePorTelefone(const QString& telefone, const QString& alternativo)
{
    // A blank telephone would match every customer stored without one.
    if (telefone.trimmed().isEmpty())
        return false;
    auto& cliente = Q->VerificarCliente;
    cliente.ParamByName(QStringLiteral("telefone")) = telefone;
    cliente.ParamByName(QStringLiteral("telefone2")) = alternativo;
    cliente.Open();
    if (cliente.IsEmpty())
        return false;
    cliente.First();
    return true;
}

// The house number is a separate argument because the two imports take it from different fields of
// the order. An invalid codCidade is bound as it is, leaving the customer without a city. Returns
// the key of the new row.
int TImportadorPedidos::InserirClienteDoPedido(const TPedidoPlataforma& p, const QString& numero,
                                               const QVariant& codCidade)
{
    auto& ins = Q->InsereCliente;
    // The texts are cut to the columns of "cliente", so one long field never
    // blocks an order.
    ins.ParamByName(QStringLiteral("razaosocialnome")) = CortarTexto(NomeDoPedido(p.Nome), 65);
    ins.ParamByName(QStringLiteral("cep")) = CepDoPedido(p.Cep);
    ins.ParamByName(QStringLiteral("logradouro")) = CortarTexto(p.Rua, 41);
    ins.ParamByName(QStringLiteral("numero")) = CortarTexto(numero, 20);
    ins.ParamByName(QStringLiteral("complemento")) = CortarTexto(p.Complemento, 40);
    ins.ParamByName(QStringLiteral("bairro")) = CortarTexto(p.Bairro, 41);
    ins.ParamByName(QStringLiteral("telefone")) = CortarTexto(TImportacaoTarune::FormatarTelefone(p.Telefone), 14);
    ins.ParamByName(QStringLiteral("email")) = CortarTexto(p.Email, 40);
    ins.ParamByName(QStringLiteral("datacadastro")) = plat::Now();
    ins.ParamByName(QStringLiteral("codcidade")) = codCidade;
    ins.Open();
    const int cod = F(ins, "codcliente").AsInteger();
    ins.Close();
    return cod;
}

// -------------------------------------------------------------- restaurant

void TImportadorPedidos::ImportarPedidosRestaurante(const QList<TPedidoPlataforma>& pedidos,
                                                    const TConfigPedidos& config, int userId,
                                                    TRelatorioSync& relatorio)
{
    // Restart flags cleared by a committed order are cleared in this copy too.
    TConfigPedidos cfg = config;
    // The callback works on cfg by reference, so a counter restarted by one order isn't restarted
    // again by the next order of the same pass.
    PercorrerPedidos(pedidos, userId, [&](const TPedidoPlataforma& p, const QVariant& codCidade) {
        return TratarRestaurante(p, codCidade, cfg, relatorio);
    });
}

// Returns whether the pass should go on, not whether the order was imported. An order already
// stored locally is only cancelled or flagged; a new one has to pass validation before anything is
// written.
bool TImportadorPedidos::TratarRestaurante(const TPedidoPlataforma& p, const QVariant& codCidade, TConfigPedidos& cfg,
                                           TRelatorioSync& relatorio)
{
    auto& entrega = Q->EnviarEntrega;
    entrega.ParamByName(QStringLiteral("pedido_id")) = p.Id;
    entrega.Open();
    // The local row is found by the platform id saved with it at import. This check is what keeps
    // a repeated pass from inserting the same delivery twice.
    if (!entrega.IsEmpty()) {
        if (p.Status == QLatin1String("Cancelado")) {
            // The local status is written first: if that fails the order
            // stays pending and is cancelled on a later pass.
            entrega.Edit();
            F(entrega, "status").SetValue(QStringLiteral("Cancelada"));
            entrega.ApplyUpdates();
            MarcarEnviado(p.Id, true);
            return false;  // one cancellation per pass
        }
        // Written by an earlier pass that could not flag it.
        MarcarEnviado(p.Id, true);
        return true;
    }
    if (!ItensValidos(p, relatorio))
        return true;
    // ImportarEntrega returns true for a mismatch it has already reported, so the "last sent" line
    // is written on false. When the configuration imports no status at all, the order is left
    // untouched and unflagged.
    if (cfg.ImportaAlgumStatus() && !ImportarEntrega(p, codCidade, cfg, relatorio))
        relatorio.SituacaoPedidos(QStringLiteral("Último Envio Pedido ") + DataHoraPadrao(plat::Now()));
    return true;
}

// The result is true only when the item counts differ and the delivery was rolled back. Both the
// finished import and the header kept for a later cancellation return false.
bool TImportadorPedidos::ImportarEntrega(const TPedidoPlataforma& p, const QVariant& codCidade, TConfigPedidos& cfg,
                                         TRelatorioSync& relatorio)
{
    // The customer is written before the transaction starts, so it survives a rollback of the
    // delivery.
    const int codcliente = GravarCliente(p, codCidade);
    PontoDeFalha(QStringLiteral("cliente"));

    // Header, payment, items and the cleared restart flags in configuracao share this transaction,
    // so they are kept or undone together.
    plat::TDBTransaction transacao(FLocal);
    TSequencias seq;
    const int codentrega = importaentregabalacaocabecalhorodape(p, cfg, codcliente, seq);
    const bool ativo = p.Status == QLatin1String("Em Andamento") || p.Status == QLatin1String("Aberto") ||
                       p.Status == QLatin1String("Finalizado");
    if (!ativo) {
        // Cancelled before its import: the header stays, the next pass
        // cancels it.
        transacao.Commit();
        // The in-memory restart flags follow the database only after a commit. After a rollback
        // they stay set, so the next order restarts the counter as this one would have done.
        ConfirmarSequencias(cfg, seq);
        return false;
    }
    if (!importaitensentregabalacao(p, cfg, codentrega)) {
        // Undoes the header and payment as well, so no partial delivery remains. The order isn't
        // flagged and is tried again on a later pass.
        transacao.Rollback();
        relatorio.SituacaoPedidos(QStringLiteral("Pedido ") + p.CodigoPedido +
                                  QStringLiteral(" com divergência de itens"));
        relatorio.Memo(CarimboMemo(plat::Now()) + QStringLiteral(" - Pedido ") + p.CodigoPedido +
                       QStringLiteral(" com divergência de itens na importação (cabeçalho não importado)"));
        return true;
    }
    transacao.Commit();
    ConfirmarSequencias(cfg, seq);
    PontoDeFalha(QStringLiteral("flag"));
    // The flag lives in the other database and can't be part of the local commit. If this call
    // fails, the delivery is already stored, and the next pass finds it by its platform id and
    // only sets the flag.
    MarcarEnviado(p.Id, true);
    return false;
}

// Updates the customer found by telephone, or inserts a new one, and returns its code. For an
// existing customer the address is replaced by the one in the order, but codCidade isn't applied:
// it is used on insert only.
int TImportadorPedidos::GravarCliente(const TPedidoPlataforma& p, const QVariant& codCidade)
{
    if (!BuscarClientePorTelefone(p.Telefone, TelefoneAlternativo(p.Telefone)))
        return InserirClienteDoPedido(p, p.Unidade, codCidade);
    // This is the row BuscarClientePorTelefone left open, so it must be edited before the query is
    // used again.
    auto& cliente = Q->VerificarCliente;
    const QString nome = NomeDoPedido(p.Nome);
    const int codcliente = F(cliente, "codcliente").AsInteger();
    cliente.Edit();
    F(cliente, "observacao").SetValue(nome);
    F(cliente, "razaosocialnome").SetValue(CortarTexto(nome, 65));
    F(cliente, "cep").SetValue(CepDoPedido(p.Cep));
    F(cliente, "logradouro").SetValue(CortarTexto(p.Rua, 41));
    F(cliente, "numero").SetValue(CortarTexto(p.Unidade, 20));
    F(cliente, "complemento").SetValue(CortarTexto(p.Complemento, 40));
    F(cliente, "bairro").SetValue(CortarTexto(p.Bairro, 41));
    F(cliente, "telefone").SetValue(CortarTexto(TImportacaoTarune::FormatarTelefone(p.Telefone), 14));
    F(cliente, "email").SetValue(CortarTexto(p.Email, 40));
    cliente.Post();
    cliente.ApplyUpdates();
    return codcliente;
}

// Takes the number from the newest delivery, not the highest number: after a restart, rows
// numbered 57, 58 and 1 give 1. With a unified sequence the newest row of either type counts and
// the delivery column is used. No rows give 0.
int TImportadorPedidos::UltimaSequencia(const TConfigPedidos& cfg, const QString& tipo)
{
    plat::TDBQuery* q = nullptr;
    const char* coluna = "sequenciadiariaentrega";
    if (cfg.SequenciaUnificada) {
        q = &Q->UltSequenciaDiariaEntregaBalcao;
    } else if (tipo == QLatin1String("ENTREGA")) {
        q = &Q->UltSequenciaDiariaEntrega;
    } else {
        q = &Q->UltSequenciaDiariaBalcao;
        coluna = "sequenciadiariabalcao";
    }
    q->Open();
    q->Last();
    const int ultimo = q->IsEmpty() ? 0 : F(*q, coluna).AsInteger();
    q->Close();
    return ultimo;
}

// Works out the numbers for the new delivery and switches off, in configuracao, the restart flags
// that were used up. The cfg passed in isn't changed; ImportarEntrega does that through
// ConfirmarSequencias once the commit has succeeded.
TSequencias TImportadorPedidos::CalcularSequencias(const TConfigPedidos& cfg, const QString& tipo)
{
    const TSequencias s = DefinirSequencias(cfg, tipo, UltimaSequencia(cfg, tipo));
    // Pairs each result flag with the update that clears it, so the two counters are reset
    // independently of each other.
    for (auto [limpou, q] : {std::pair{s.LimpouEntrega, &Q->ZerarSequenciaEntrega},
                             std::pair{s.LimpouBalcao, &Q->ZerarSequenciaBalcao}}) {
        if (!limpou)
            continue;
        q->ParamByName(QStringLiteral("zerar")) = false;
        q->ExecSQL();
    }
    return s;
}

// Inserts the delivery header with its payment and returns the new key. The numbers used go back
// through seq, because the caller needs them after the commit. It must run inside the caller's
// transaction.
int TImportadorPedidos::importaentregabalacaocabecalhorodape(const TPedidoPlataforma& p, const TConfigPedidos& cfg,
                                                             int codcliente, TSequencias& seq)
{
    const QString obs = CortarTexto(ObservacaoComCodigoSite(p.Observacao, p.CodigoPedido),
                                     p.Observacao == QStringLiteral("*Não informado*") ? 200 : 199);
    const QString tipo = TipoEntregaDoPedido(p.OpcaoDelivery);
    // Must come before the insert: UltimaSequencia reads the newest delivery, which would
    // otherwise be this one. It also runs when the site's own number is wanted, so pending restart
    // flags are still handled.
    seq = CalcularSequencias(cfg, tipo);
    if (cfg.SequenciaDoSite)
        UsarSequenciaDoSite(seq, cfg, tipo, p.PedidoCodigoSequencial);

    auto& ins = Q->InsereEntrega;
    ins.ParamByName(QStringLiteral("datahorasolicitacao")) = p.Data;
    ins.ParamByName(QStringLiteral("codcliente")) = codcliente;
    ins.ParamByName(QStringLiteral("totalprodutos")) = p.SubTotal;
    ins.ParamByName(QStringLiteral("taxaentrega")) = p.ValorTaxa;
    ins.ParamByName(QStringLiteral("taxatotalgeral")) = p.Total;
    ins.ParamByName(QStringLiteral("observacoes")) = obs;
    ins.ParamByName(QStringLiteral("status")) =
        cfg.SalvarComoFechada ? QStringLiteral("Fechada") : QStringLiteral("Aberta");
    ins.ParamByName(QStringLiteral("tipo")) = tipo;
    // ValorTroco is the amount the customer will hand over, and 0 means no change was asked for. A
    // total of 72.50 paid with 100 gives 27.50; with 0 the change is 0 and not a negative total.
    ins.ParamByName(QStringLiteral("troco")) = p.ValorTroco != 0 ? p.ValorTroco - p.Total : 0.0;
    // Held here only briefly: AjustaPagamentoEntrega reads this amount for the payment row and
    // then sets the column back to 0.
    ins.ParamByName(QStringLiteral("pagamentoemdinheiro")) =
        p.FormaPagamento.toLower() == QLatin1String("dinheiro") ? p.ValorTroco : 0.0;
    ins.ParamByName(QStringLiteral("desconto")) = 0;
    ins.ParamByName(QStringLiteral("acrescimo")) = 0;
    ins.ParamByName(QStringLiteral("descontoentrega")) = p.Desconto;
    ins.ParamByName(QStringLiteral("acrescimoentrega")) = p.TaxaPagamento;
    // The link that later passes and PularPedido use to find this delivery again.
    ins.ParamByName(QStringLiteral("codigopedidotarunedelivery")) = p.Id;
    ins.ParamByName(QStringLiteral("sequenciadiariabalcao")) = seq.Balcao;
    ins.ParamByName(QStringLiteral("sequenciadiariaentrega")) = seq.Entrega;
    ins.ParamByName(QStringLiteral("datahorafechamento")) = p.Data;
    ins.Open();
    const int codentrega = F(ins, "codentrega").AsInteger();
    ins.Close();
    PontoDeFalha(QStringLiteral("entrega"));

    AjustaPagamentoEntrega(codentrega, p.CodigoFormaPagamentoOrvalis);
    PontoDeFalha(QStringLiteral("pagamento"));
    return codentrega;
}

// Adds one pagamentoparcial row for the delivery and then clears the payment columns of the
// header. The header must already be inserted, since the cash amount, total and change are read
// back from it.
void TImportadorPedidos::AjustaPagamentoEntrega(int CodEntrega, int CodPagamentoOrvalis)
{
    auto& entrega = Q->TabEntrega;
    auto& forma = Q->FormaPagamento;
    auto& pagamento = Q->TabPagamento;
    entrega.ParamByName(QStringLiteral("codentrega")) = CodEntrega;
    entrega.Open();
    auto achada = FCache.Formas.constFind(CodPagamentoOrvalis);
    // The form is looked up once per pass and kept as a pair of code and description. A code with
    // no matching row is cached as 0.
    if (achada == FCache.Formas.cend()) {
        forma.ParamByName(QStringLiteral("codformapagamento")) = CodPagamentoOrvalis;
        forma.Open();
        achada = FCache.Formas.insert(
            CodPagamentoOrvalis, {forma.IsEmpty() ? QVariant(0) : QVariant(F(forma, "codformapagamento").AsInteger()),
                                  F(forma, "descricao").AsString()});
        forma.Close();
    }
    pagamento.ParamByName(QStringLiteral("codentrega")) = CodEntrega;
    pagamento.Open();

    const double emDinheiro = F(entrega, "pagamentoemdinheiro").AsFloat();
    const QDateTime agora = plat::Now();
    pagamento.Append();
    F(pagamento, "codpedido").SetValue(0);
    F(pagamento, "codentrega").SetValue(CodEntrega);
    F(pagamento, "codformapagamento").SetValue(achada->first);
    // A cash amount takes precedence over the total. Paying 72.50 with a 100 note records 100 here
    // and 27.50 as change; without a cash amount, the total of 72.50 is recorded.
    F(pagamento, "valorpago").SetValue(emDinheiro > 0 ? emDinheiro : F(entrega, "taxatotalgeral").AsFloat());
    F(pagamento, "descformapgto").SetValue(achada->second);
    F(pagamento, "troco").SetValue(F(entrega, "troco").AsFloat());
    F(pagamento, "horapagamento").SetValue(agora.time());
    F(pagamento, "datahorainsercao").SetValue(agora);
    pagamento.Post();
    pagamento.ApplyUpdates();

    // From here on the amount is held in pagamentoparcial alone. This comes last because the
    // values above are read from the same row.
    entrega.Edit();
    F(entrega, "formapagamento").SetValue(QVariant());
    F(entrega, "pgto").SetValue(QVariant());
    F(entrega, "pagamentoemdinheiro").SetValue(0);
    entrega.Post();
    entrega.ApplyUpdates();
}

// Saves the linked items and returns false when the delivery doesn't hold as many as the platform
// order. It undoes nothing itself; the caller has to roll back.
bool TImportadorPedidos::importaitensentregabalacao(const TPedidoPlataforma& p, const TConfigPedidos& cfg,
                                                    int codentrega)
{
    PercorrerItensLigados(p.Id, [&](plat::TDBQuery& itens, int codproduto) {
        QStringList adicionais;
        auto& qa = Q->ws_adicionais_itens_pedidos;
        // The extras belong to the order line, so they are fetched by the line's own key and not
        // by the product. Their names end up in the item's notes.
        qa.ParamByName(QStringLiteral("id")) = F(itens, "ID_TABELA").AsInteger();
        qa.Open();
        for (qa.First(); !qa.Eof(); qa.Next())
            adicionais << F(qa, "nome").AsString();
        qa.Close();

        auto& ins = Q->InsereProdutoEntrega;
        ins.ParamByName(QStringLiteral("codentrega")) = codentrega;
        ins.ParamByName(QStringLiteral("codproduto")) = codproduto;
        BindQuantidadeEValores(itens, ins);
        ins.ParamByName(QStringLiteral("observacoes")) = ObservacaoItemEntrega(
            F(itens, "nome").AsString(), F(itens, "alterou_nome").AsString() != QLatin1String("0"),
            F(itens, "OBS").AsString(), adicionais, cfg.IdentificacaoAcrescimo);
        ins.ParamByName(QStringLiteral("cancelado")) = false;
        // Items start with "1" and are set to null further down, only once the counts agree and
        // NaoImprimir is off.
        ins.ParamByName(QStringLiteral("impressao")) = QStringLiteral("1");
        ins.Open();
        ins.Close();
    });

    // The local count runs on the connection that holds the open transaction, so it sees the
    // uncommitted items. The cloud count includes items without a local product, which the loop
    // left out: three platform items with one unlinked give 2 against 3, and the delivery is
    // refused.
    auto& local = Q->VerificarQTDItensEntregaOrvalis;
    local.ParamByName(QStringLiteral("codentrega")) = codentrega;
    local.Open();
    const int64_t qtdLocal = F(local, "qtd").AsLargeInt();
    local.Close();
    auto& nuvem = Q->VerificarQTDItensEntregaNuvem;
    nuvem.ParamByName(QStringLiteral("pedido_id")) = p.Id;
    nuvem.Open();
    const int64_t qtdNuvem = F(nuvem, "qtd").AsLargeInt();
    nuvem.Close();
    PontoDeFalha(QStringLiteral("contagem"));
    if (qtdLocal != qtdNuvem)
        return false;

    if (!cfg.NaoImprimir) {
        auto& liberar = Q->PassarEntregaRetiradaParaZero;
        liberar.ParamByName(QStringLiteral("codentrega")) = codentrega;
        liberar.ExecSQL();
    }
    return true;
}

// Renumbers a delivery that already exists, using the type stored in its row. A counter that
// doesn't apply comes back invalid and its column keeps the old value. cfg is a copy, so the
// caller's restart flags don't change.
void TImportadorPedidos::SequenciaDiariaEntrega(int CodEntrega, TConfigPedidos cfg)
{
    auto& entrega = Q->TabEntrega;
    entrega.ParamByName(QStringLiteral("codentrega")) = CodEntrega;
    entrega.Open();
    const TSequencias seq = CalcularSequencias(cfg, F(entrega, "tipo").AsString());
    entrega.Edit();
    if (seq.Entrega.isValid())
        F(entrega, "sequenciadiariaentrega").SetValue(seq.Entrega);
    if (seq.Balcao.isValid())
        F(entrega, "sequenciadiariabalcao").SetValue(seq.Balcao);
    entrega.Post();
    entrega.ApplyUpdates();
}

// ------------------------------------------------------------- back-office

void TImportadorPedidos::ImportarPedidosRetaguarda(const QList<TPedidoPlataforma>& pedidos, int userId,
                                                   TRelatorioSync& relatorio)
{
    PercorrerPedidos(pedidos, userId, [&](const TPedidoPlataforma& p, const QVariant& codCidade) {
        return TratarRetaguarda(p, codCidade, relatorio);
    });
}

// Returns whether the pass goes on. Cancellation is tested before the already-imported case,
// because a stored order that was cancelled must be updated and not merely flagged.
bool TImportadorPedidos::TratarRetaguarda(const TPedidoPlataforma& p, const QVariant& codCidade,
                                          TRelatorioSync& relatorio)
{
    auto& pedido = Q->EnviarPedido;
    pedido.ParamByName(QStringLiteral("pedido_id")) = p.Id;
    pedido.Open();
    const bool cancelado = p.Status == QLatin1String("Cancelado");
    if (!pedido.IsEmpty() && cancelado) {
        // The local state first: a failure leaves the order pending.
        pedido.Edit();
        F(pedido, "status").SetValue(QStringLiteral("C"));
        pedido.ApplyUpdates();
        MarcarEnviado(p.Id, true);
        return false;  // one cancellation per pass
    }
    // There is no local row to cancel at this point, so the order isn't imported. It is written as
    // not sent and the pass continues, unlike a cancellation that changed a local order.
    if (cancelado) {
        MarcarEnviado(p.Id, false);
        return true;
    }
    if (!pedido.IsEmpty()) {
        // Written by an earlier pass that could not flag it.
        MarcarEnviado(p.Id, true);
        return true;
    }
    if (!ItensValidos(p, relatorio))
        return true;
    // Returns only after its local commit, so the flag below is never set for an order that failed
    // to be written.
    ImportarPedidoRetaguarda(p, codCidade);
    PontoDeFalha(QStringLiteral("flag"));
    MarcarEnviado(p.Id, true);
    return true;
}

// Writes customer, order and items. The customer and the payment lookup come before the
// transaction, which covers only the order row and its items, so a customer saved here stays even
// if the order fails.
void TImportadorPedidos::ImportarPedidoRetaguarda(const TPedidoPlataforma& p, const QVariant& codCidade)
{
    int codcliente = 0;
    if (BuscarClientePorTelefone(p.Telefone, TelefoneAlternativo(p.Telefone))) {
        auto& cliente = Q->VerificarCliente;
        codcliente = F(cliente, "codcliente").AsInteger();
        cliente.Edit();
        // A known customer gets just the name from the order in the notes; the address and the
        // other columns stay as they are, unlike in GravarCliente.
        F(cliente, "observacao").SetValue(p.Nome);
        cliente.Post();
        cliente.ApplyUpdates();
    } else {
        // Without the city the customer is still written, without one.
        codcliente = InserirClienteDoPedido(p, QString::number(p.UnidadeNumero), codCidade);
    }
    PontoDeFalha(QStringLiteral("cliente"));

    // The form is matched by its description, ignoring case, and not by the mapped code the
    // restaurant import uses.
    auto& forma = Q->VerificaFormaPagamento;
    forma.ParamByName(QStringLiteral("descricao")) = p.FormaPagamento;
    forma.Open();
    const QVariant codForma = forma.IsEmpty() ? QVariant() : QVariant(F(forma, "codformapagamento").AsInteger());
    forma.Close();

    QString obs = ObservacaoComCodigoSite(p.Observacao, p.CodigoPedido);
    // With no matching form the code is stored as null, so the platform's name for it is added to
    // the notes and the information isn't lost.
    if (!codForma.isValid())
        obs += QStringLiteral(" - Forma de Pagamento: ") + p.FormaPagamento;

    plat::TDBTransaction transacao(FLocal);
    auto& ins = Q->InserePedido;
    ins.ParamByName(QStringLiteral("codcliente")) = codcliente;
    // An unknown city is stored as 0 in the order, whereas the customer row gets no value.
    ins.ParamByName(QStringLiteral("codcidade")) = codCidade.isValid() ? codCidade : QVariant(0);
    ins.ParamByName(QStringLiteral("codigopedidotarunedelivery")) = p.Id;
    ins.ParamByName(QStringLiteral("codformapagamento")) = codForma;
    ins.ParamByName(QStringLiteral("datapedido")) = p.DataChart2;
    ins.ParamByName(QStringLiteral("desconto")) = p.Desconto;
    ins.ParamByName(QStringLiteral("valorfrete")) = 0;
    // Both charges go into one column and the freight stays 0: a delivery fee of 5 and a payment
    // fee of 2 are stored as 7.
    ins.ParamByName(QStringLiteral("acrescimo")) = p.ValorTaxa + p.TaxaPagamento;
    ins.ParamByName(QStringLiteral("observacao")) = obs;
    ins.ParamByName(QStringLiteral("valortotalpedido")) = p.Total;
    ins.ParamByName(QStringLiteral("valortotalprodutos")) = p.SubTotal;
    ins.ParamByName(QStringLiteral("tipo")) = QStringLiteral("P");
    ins.ParamByName(QStringLiteral("status")) = QStringLiteral("A");
    ins.ParamByName(QStringLiteral("clientecadastrado")) = QStringLiteral("S");
    ins.ParamByName(QStringLiteral("valortroco")) = p.Total - p.ValorTroco;
    ins.ParamByName(QStringLiteral("datahorapedidovenda")) = p.Data;
    ins.ParamByName(QStringLiteral("codvendedor")) = 1;
    ins.ParamByName(QStringLiteral("dataentrega")) = p.DataChart2;
    ins.Open();
    const int codpedidovenda = F(ins, "codpedidovenda").AsInteger();
    ins.Close();
    PontoDeFalha(QStringLiteral("pedido"));

    // Items are written under the key just returned, inside the same transaction. No count is
    // compared afterwards as in the restaurant import, so the check on the items is the validation
    // made before this method was called.
    PercorrerItensLigados(p.Id, [&](plat::TDBQuery& itens, int codproduto) {
        const QString obsItem = F(itens, "OBS").AsString();
        auto& item = Q->InsereProdutoPedido;
        item.ParamByName(QStringLiteral("codproduto")) = codproduto;
        item.ParamByName(QStringLiteral("codpedidovenda")) = codpedidovenda;
        BindQuantidadeEValores(itens, item);
        // The platform text "Não" means there is no remark, so it isn't copied into the item.
        item.ParamByName(QStringLiteral("observacaoitem")) =
            obsItem == QStringLiteral("Não") ? QStringLiteral("") : obsItem;
        item.Open();
        item.Close();
    });
    transacao.Commit();
}

// ----------------------------------------------------------------- skipping

QString TImportadorPedidos::PularPedido(int pedidoId, int userId)
{
    // No pass sets the account here, and MarcarEnviado depends on it.
    FUserId = userId;
    // The flag comes first and outside the try block: a failure here reaches the caller as an
    // exception and the local database isn't touched. A later local failure is only reported, and
    // the order stays flagged.
    MarcarEnviado(pedidoId, true);
    // Without the local database the order can still be skipped on the platform; the local
    // delivery, if there is one, stays as it is.
    if (!FLocal.Connected())
        return QString();
    try {
        auto& entrega = Q->EnviarEntrega;
        entrega.ParamByName(QStringLiteral("pedido_id")) = pedidoId;
        entrega.Open();
        if (!entrega.IsEmpty()) {
            entrega.First();
            auto& cancelar = Q->CancelarEntregra;
            cancelar.ParamByName(QStringLiteral("codentrega")) = F(entrega, "codentrega").AsInteger();
            cancelar.ExecSQL();
        }
    } catch (const std::exception& e) {
        return plat::ErrorMessage(e);
    }
    return QString();
}
