/*
 * Reads an account's untaken platform orders and turns each row into a value. The pending and the
 * period statements share one select list, so a single row reader serves both, and it gives the
 * status the spelling that later comparisons expect. The pending statement is also run here, on a
 * query that lives only for the call. The period statement is only defined here, and its caller
 * binds the dates and switches.
 */
#include "uPedidoPlataforma.h"
#include "DBComponents.h"
#include "uComando.h"
#include "uImportacaoTarune.h"

// What every listing of the account's platform orders selects: the columns
// LerPedidoPlataforma reads, then the account, after which each listing
// puts its own conditions.
#define EP_SQL_PEDIDOS_DA_CONTA                                                                                          \
    "select cast(p.bairro as char (41)) as bairro, cast(p.rua as char (41)) as rua, cast(p.nome as char (65)) as nome, " \
    "p.id, p.user_id, p.codigo_pedido, data, p.data_chart, p.data_chart2, p.resumo_pedidos, p.forma_pagamento, "         \
    "f.codigo_orvalis as codigo_forma_pagamento_orvalis, p.valor_troco, p.opcao_delivery, p.valor_taxa, "                \
    "p.telefone_empresa, p.adicionais, p.sub_total, p.total, p.telefone, p.unidade, p.cidade, p.uf, "                    \
    "cast(p.complemento as char (40)) as complemento, p.observacao, p.name_observacao_mesa, status, p.mes, p.ano, "      \
    "view, p.desconto, p.confirm_whatsapp, p.msg_delivery_false, p.cep, cast(p.email as char (100)) as email, "          \
    "p.taxa_pagamento, p.horario_delivery, p.enviado, p.pedido_codigo_sequencial from ws_pedidos p left join "           \
    "ws_formas_pagamento f on f.f_pagamento=p.forma_pagamento and f.user_id=:user_id where p.user_id = :user_id "        \
    "and "

// The outer brackets hold the four alternatives together under the "and" that ends the shared
// text. Without them the account condition would bind to the first alternative alone, and other
// accounts' orders would be listed. No order is asked for, so the rows come as the server gives
// them.
const char* const kSqlPedidosPendentes =
    EP_SQL_PEDIDOS_DA_CONTA
    "(    (status = 'Em Andamento' and  p.enviado = false) or  (status = 'Finalizado' and  p.enviado = false) or "
    "(status = 'Cancelado' and p.enviado = False) or (status = 'Aberto' and p.enviado = False) )";

// A switch bound to 0 drops its status, so four zeros list nothing. The id breaks ties between
// orders of the same date, which keeps the listing's order stable.
const char* const kSqlPedidosPeriodo =
    EP_SQL_PEDIDOS_DA_CONTA
    "p.data >= :data_ini and p.data < :data_fim and p.enviado = false and ( (:aberto = 1 and status = 'Aberto') "
    "or (:andamento = 1 and status = 'Em Andamento') or (:finalizado = 1 and status = 'Finalizado') or "
    "(:cancelado = 1 and status = 'Cancelado') ) order by p.data, p.id";

#undef EP_SQL_PEDIDOS_DA_CONTA

namespace {

QString Texto(plat::TDBQuery& q, const char* nome)
{
    return TextoDaColuna(F(q, nome).AsString());
}

}  // namespace

// Only blanks at the end are dropped: "CANCELADO  " loses two and comes back as "Cancelado", while
// " Aberto" matches nothing because of its leading blank.
QString StatusDoPedido(const QString& status)
{
    // The trimming is done on a copy, so an unknown status is returned with its own blanks.
    QString s = status;
    while (s.endsWith(u' '))
        s.chop(1);
    for (const char* conhecido : {"Em Andamento", "Finalizado", "Cancelado", "Aberto"})
        if (s.compare(QLatin1String(conhecido), Qt::CaseInsensitive) == 0)
            return QLatin1String(conhecido);
    return status;
}

TPedidoPlataforma LerPedidoPlataforma(plat::TDBQuery& q)
{
    TPedidoPlataforma p;
    p.Id = F(q, "id").AsInteger();
    p.UserId = F(q, "user_id").AsInteger();
    p.CodigoPedido = Texto(q, "codigo_pedido");
    p.Status = StatusDoPedido(Texto(q, "status"));
    // A null date leaves the QVariant invalid, which is how a reader tells "no date" from a real
    // one.
    if (!F(q, "data").IsNull())
        p.Data = F(q, "data").AsDateTime();
    if (!F(q, "data_chart2").IsNull())
        p.DataChart2 = F(q, "data_chart2").AsDateTime().date();
    p.FormaPagamento = Texto(q, "forma_pagamento");
    p.CodigoFormaPagamentoOrvalis = F(q, "codigo_forma_pagamento_orvalis").AsInteger();
    p.ValorTroco = F(q, "valor_troco").AsFloat();
    p.OpcaoDelivery = Texto(q, "opcao_delivery");
    p.ValorTaxa = F(q, "valor_taxa").AsFloat();
    p.SubTotal = F(q, "sub_total").AsFloat();
    p.Total = F(q, "total").AsFloat();
    p.TaxaPagamento = F(q, "taxa_pagamento").AsFloat();
    p.Desconto = F(q, "desconto").AsInteger();
    p.Telefone = Texto(q, "telefone");
    p.Unidade = Texto(q, "unidade");
    // The same column as the text above: the text keeps what a number cannot hold, such as a
    // letter after it.
    p.UnidadeNumero = F(q, "unidade").AsInteger();
    p.Cidade = Texto(q, "cidade");
    p.Uf = Texto(q, "uf");
    p.Cep = Texto(q, "cep");
    p.Rua = Texto(q, "rua");
    p.Bairro = Texto(q, "bairro");
    p.Complemento = Texto(q, "complemento");
    p.Email = Texto(q, "email");
    p.Nome = Texto(q, "nome");
    p.Observacao = Texto(q, "observacao");
    p.PedidoCodigoSequencial = F(q, "pedido_codigo_sequencial").AsInteger();
    return p;
}

TPedidosPendentes LerPedidosPendentes(plat::TDBConnection& nuvem, int userId)
{
    plat::TDBQuery lista(&nuvem);
    lista.SetSQL(QString::fromUtf8(kSqlPedidosPendentes));
    lista.ParamByName(QStringLiteral("user_id")) = userId;
    lista.Open();
    TPedidosPendentes lidos;
    // Rows and values come from one open result, so both describe the same orders even if the
    // table changes meanwhile. The reader below starts again from the first row, wherever the copy
    // left the cursor.
    lidos.Linhas = lista.CopiarLinhas();
    lidos.Pedidos = LerPedidosPlataforma(lista);
    return lidos;
}

// Moves the caller's cursor to the end and leaves the query open; an empty result gives an empty
// list.
QList<TPedidoPlataforma> LerPedidosPlataforma(plat::TDBQuery& lista)
{
    QList<TPedidoPlataforma> out;
    for (lista.First(); !lista.Eof(); lista.Next())
        out.append(LerPedidoPlataforma(lista));
    return out;
}
