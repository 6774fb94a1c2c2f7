/*
 * Describes a delivery to the entity layer: which table and columns hold it on each of the two
 * database sides (flags ending in Pg and in My), and which joins bring in names from other tables.
 * StaticClassInfo builds the description in one chain, first the table names and joins, then one
 * entry per field with its column names, key flags and text sizes. The class keeps no other logic
 * here, so reading and writing a delivery rests on these entries. A member added to the header
 * stays unknown to the description until it gets an entry too.
 */
#include "DTO.Entrega.h"

// The first name in Campo belongs to the PostgreSQL table entrega, the second to venda_caixas, and
// they often differ: status is estado there, and codfuncionario is usuario_id. Where the second
// name is empty the entry also carries IgnoreMy; keep the two together when adding a field. The
// three joins are left joins, so a delivery without an employee, courier or customer still reads.
// They return a delivery once per matching row, so the list counts on venderecocliente holding one
// row per codcliente. The bool Fechada is marked IgnorePg: on PostgreSQL the closed state is told
// by the text in Status.
const vt::ClassInfo& TEntrega::StaticClassInfo()
{
    using namespace vt;
    // Two joins read the same column nome: the taking employee (f) and the courier (ent);
    // their AliasCampo names keep them apart in selects, criteria and JSON.
    static const ClassInfo info =
        ClassBuilder<TEntrega>("DTO.Entrega.TEntrega")
            .attr(Tabela{"entrega", "venda_caixas", "e"},
                  RelacionamentoPg{" left join funcionario f on f.codfuncionario = e.codfuncionario "
                                   " left join funcionario ent on ent.codfuncionario=e.codfuncionarioentrega "
                                   " left join venderecocliente c on c.codcliente = e.codcliente "})
            .VT_PROP(TEntrega, Codentrega, Campo("codentrega", "id", "e"), PKPg | PKMy | AutoIncMy)
            .VT_PROP(TEntrega, Empresa_id, Campo("empresa_id", "empresa_id"), IgnorePg | PKMy)
            .VT_PROP(TEntrega, Codcliente, Campo("codcliente", "cliente_id", "e"), FKPg | FKMy)
            .VT_PROP(TEntrega, Codcaixa, Campo("codcaixa", "", "e"), FKPg | IgnoreMy)
            .VT_PROP(TEntrega, Codmovimentoacumulado, Campo("codmovimentoacumulado", "abertura_id", "e"), FKPg)
            .VT_PROP(TEntrega, Codmovimentoapp, Campo("codmovimentoapp", "codmovimentoapp", "e"), FKPg | FKMy)
            .VT_PROP(TEntrega, Codpedidoapp, Campo("codpedidoapp", "codpedidoapp", "e"), FKPg | FKMy)
            .VT_PROP(TEntrega, Uuid, Campo("uuid", "uuid", "e"), FormatField(36, 0))
            .VT_PROP(TEntrega, MotivoCancelamento, Campo("motivocancelamento", "motivocancelamento", "e"),
                     FormatField(255, 0))
            .VT_PROP(TEntrega, Sequencia, Campo("sequencia", "", "e"), IgnoreMy)
            .VT_PROP(TEntrega, Sequenciadiariabalcao, Campo("sequenciadiariabalcao", "", "e"), IgnoreMy)
            .VT_PROP(TEntrega, Sequenciadiariaentrega, Campo("sequenciadiariaentrega", "", "e"), IgnoreMy)
            .VT_PROP(TEntrega, Datahorafechamento, Campo("datahorafechamento", "", "e"), IgnoreMy)
            .VT_PROP(TEntrega, Datahorasolicitacao, Campo("datahorasolicitacao", "data_registro", "e"))
            .VT_PROP(TEntrega, Ficha, Campo("ficha", "ficha", "e"))
            .VT_PROP(TEntrega, Fichaapp, Campo("fichaapp", "fichaapp", "e"))
            .VT_PROP(TEntrega, IngressoApp, Campo("ingressoapp", "ingressoapp", "e"))
            .VT_PROP(TEntrega, Imei, Campo("imei", "imei", "e"), FormatField(200, 0))
            .VT_PROP(TEntrega, Observacoes, Campo("observacoes", "observacao", "e"), FormatField(500, 0))
            .VT_PROP(TEntrega, Status, Campo("status", "estado", "e"), FormatField(20, 0))
            .VT_PROP(TEntrega, Etapa, Campo("etapa", "", "e"), FormatField(20, 0), IgnoreMy)
            .VT_PROP(TEntrega, Datahoraetapa, Campo("datahoraetapa", "", "e"), IgnoreMy)
            .VT_PROP(TEntrega, Codintegracao, Campo("codintegracao", "", "e"), IgnoreMy)
            .VT_PROP(TEntrega, Taxaentrega, Campo("taxaentrega", "valor_entrega", "e"))
            .VT_PROP(TEntrega, Taxatotalgeral, Campo("taxatotalgeral", "valor_total", "e"), FormatField(10, 4))
            .VT_PROP(TEntrega, Tipo, Campo("tipo", "", "e"), FormatField(15, 0), IgnoreMy)
            .VT_PROP(TEntrega, Totalprodutos, Campo("totalprodutos", "total_produtos", "e"), FormatField(15, 4))
            .VT_PROP(TEntrega, Troco, Campo("troco", "troco", "e"), FormatField(10, 2))
            .VT_PROP(TEntrega, CodFuncionario, Campo("codfuncionario", "usuario_id", "e"), FKPg | FKMy)
            .VT_PROP(TEntrega, Natureza_Id, Campo("natureza_id", "natureza_id", "e"), IgnorePg | FKMy)
            .VT_PROP(TEntrega, Created_at, Campo("created_at", "created_at", "e"), IgnorePg)
            .VT_PROP(TEntrega, Updated_at, Campo("updated_at", "updated_at", "e"), IgnorePg)
            .VT_PROP(TEntrega, Fechada, Campo("fechada", "fechada", "e"), IgnorePg)
            .VT_PROP(TEntrega, AcrescimoEntrega, Campo("acrescimoentrega", "acrescimo", "e"))
            .VT_PROP(TEntrega, DescontoEntrega, Campo("descontoentrega", "desconto", "e"))
            .VT_PROP(TEntrega, CodVenda, Campo("codvenda", "codvenda", "e"), IgnoreMy | FKPg)
            .VT_PROP(TEntrega, DataUtilizacao, Campo("datautilizacao", "datautilizacao", "e"), IgnoreMy)
            .VT_PROP(TEntrega, CodCupomDesconto, Campo("codcupomdesconto", "", "e"), FKPg | IgnoreMy)
            .VT_PROP(TEntrega, ValorCupomDesconto, Campo("valorcupomdesconto", "", "e"), IgnoreMy)
            .VT_PROP(TEntrega, CodPolling, Campo("codpolling", "codpolling", "e"), IgnoreMy)
            .VT_PROP(TEntrega, Funcionario, Campo("nome", "nome", "f"), AliasCampo("funcionario"),
                     IgnoreMy | CampoJoinPg)
            .VT_PROP(TEntrega, CodFuncionarioEntrega, Campo("codfuncionarioentrega", "codfuncionarioentrega", "e"),
                     IgnoreMy)
            .VT_PROP(TEntrega, Entregador, Campo("nome", "nome", "ent"), AliasCampo("entregador"),
                     IgnoreMy | CampoJoinPg)
            .VT_PROP(TEntrega, Cliente, Campo("razaosocialnome", "razaosocialnome", "c"), AliasCampo("cliente"),
                     IgnoreMy | CampoJoinPg)
            .VT_PROP(TEntrega, Endereco, Campo("endereco", "endereco", "c"), IgnoreMy | CampoJoinPg)
            .build();
    // The static local is built on the first call, and C++ makes other threads wait until it is
    // ready. Later calls return the same object, which lives until the program ends, so a caller
    // may keep the reference.
    return info;
}
