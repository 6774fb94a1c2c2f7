/*
 * Builds the printable note of a table order's item and maps the item to produtopedido. Unlike the
 * delivery item, it reads no settings: the caller passes the label and the layout to GetObs, which
 * picks one of two private forms. Both run the label through Rotulo, so the default applies in
 * either layout. The Opcoes and Acrescimos lists are ignored by the mapping and must be filled in
 * memory before GetObs is called, or the note will hold the remark alone.
 */
#include "DTO.ProdutoPedido.h"

#include "ObsItem.h"

#include <QStringList>

namespace {

// Swaps a label with nothing to print for the default and returns any other unchanged, blanks
// around it included, because AparaObs is applied to the test and not to the result.
QString Rotulo(const QString& IdentificacaoAcrescimo)
{
    return AparaObs(IdentificacaoAcrescimo).isEmpty() ? QStringLiteral("ACRESC:") : IdentificacaoAcrescimo;
}

} // namespace

// The two layouts end differently, so a caller that appends text after the note has to know which
// one it asked for: the form without line breaks leaves the last line open.
QString TProdutoPedido::GetObs(const QString& IdentificacaoAcrescimo, bool QuebrarLinha) const
{
    return QuebrarLinha ? GetObsQuebraLinha(IdentificacaoAcrescimo) : GetObsNormal(IdentificacaoAcrescimo);
}

// Collects the lines first and joins them at the end, which is what keeps a CRLF from following
// the last one. With a remark and options there is one CRLF between the two; with a remark alone
// there is none.
QString TProdutoPedido::GetObsNormal(const QString& IdentificacaoAcrescimo) const
{
    QStringList linhas;
    if (!AparaObs(Observacoes).isEmpty())
        linhas << QStringLiteral("OBS: ") + Observacoes;
    // The joined text is tested rather than the count of the list, so options that give no text
    // leave no bare "OPÇÕES: " line behind.
    const QString opcoes = OpcoesEmLinha(Opcoes);
    if (!opcoes.isEmpty())
        linhas << QStringLiteral("OPÇÕES: ") + opcoes;
    // Same rule as for the options: the label is only written when there is something to put after
    // it.
    const QString acrescimos = AcrescimosEmLinha(Acrescimos);
    if (!acrescimos.isEmpty())
        linhas << Rotulo(IdentificacaoAcrescimo) + QLatin1Char(' ') + acrescimos;

    // A blank entry would come out as an empty printed line between two CRLFs, so only entries
    // with something to print go on to the join.
    QStringList impressas;
    for (const QString& linha : linhas)
        if (!AparaObs(linha).isEmpty())
            impressas << linha;
    // Joining an empty list gives an empty string, the answer for an item with no remark, options
    // or add-ons.
    return impressas.join(QStringLiteral("\r\n"));
}

// Leaves the layout to ObsQuebraLinha, the same function the delivery item uses, so a change there
// alters the notes of both.
QString TProdutoPedido::GetObsQuebraLinha(const QString& IdentificacaoAcrescimo) const
{
    return ObsQuebraLinha(Observacoes, Opcoes, Acrescimos, Rotulo(IdentificacaoAcrescimo));
}

// The waiter and the group come through left joins, so an item without either is still found. The
// waiter's name is v.nome, read under the alias garcon. NaoCobrarTaxa and IndicadorRodizio are
// facts of the product as it is now, while Rodizio is kept on the item's own row. The key is
// marked PKPg without an auto-increment mark, unlike the keys of the options and batch
// allocations.
const vt::ClassInfo& TProdutoPedido::StaticClassInfo()
{
    using namespace vt;
    // Read on PostgreSQL only. Joined to the product (inner), the waiter and the
    // product's group, so every column names its table alias.
    static const ClassInfo info =
        ClassBuilder<TProdutoPedido>("DTO.ProdutoPedido.TProdutoPedido")
            .attr(Tabela{"produtopedido", "", "pp"},
                  RelacionamentoPg{" inner join produto p on p.codproduto=pp.codproduto "
                                   " left join vendedor v on v.codvendedor = pp.codvendedor "
                                   " left join grupo g on g.codgrupo = p.codgrupo "})
            .VT_PROP(TProdutoPedido, Sequencia, Campo("sequencia", "", "pp"), PKPg)
            .VT_PROP(TProdutoPedido, Codproduto, Campo("codproduto", "", "pp"), FKPg)
            .VT_PROP(TProdutoPedido, Codpedido, Campo("codpedido", "", "pp"), FKPg)
            .VT_PROP(TProdutoPedido, Acrescimo, Campo("acrescimo", "", "pp"))
            .VT_PROP(TProdutoPedido, Codmesaorigem, Campo("codmesaorigem", "", "pp"), FKPg)
            .VT_PROP(TProdutoPedido, Codprodutopedido, Campo("codprodutopedido", "", "pp"))
            .VT_PROP(TProdutoPedido, Codvendedor, Campo("codvendedor", "", "pp"), FKPg)
            .VT_PROP(TProdutoPedido, Datahoraimpressao, Campo("datahoraimpressao", "", "pp"))
            .VT_PROP(TProdutoPedido, Datahorainsercao, Campo("datahorainsercao", "", "pp"))
            .VT_PROP(TProdutoPedido, Desconto, Campo("desconto", "", "pp"))
            .VT_PROP(TProdutoPedido, Imei, Campo("imei", "", "pp"), FormatField(200, 0))
            .VT_PROP(TProdutoPedido, Observacoes, Campo("observacoes", "", "pp"))
            .VT_PROP(TProdutoPedido, Prioridade, Campo("prioridade", "", "pp"), FormatField(1, 0))
            .VT_PROP(TProdutoPedido, Quantidade, Campo("quantidade", "", "pp"))
            .VT_PROP(TProdutoPedido, Referencia, Campo("referencia", "", "pp"), FormatField(100, 0))
            .VT_PROP(TProdutoPedido, Sequenciaapp, Campo("sequenciaapp", "", "pp"))
            .VT_PROP(TProdutoPedido, Situacao, Campo("situacao", "", "pp"), FormatField(13, 0))
            .VT_PROP(TProdutoPedido, Totalproduto, Campo("totalproduto", "", "pp"))
            .VT_PROP(TProdutoPedido, Valortotal, Campo("valortotal", "", "pp"))
            .VT_PROP(TProdutoPedido, Valorunitario, Campo("valorunitario", "", "pp"))
            .VT_PROP(TProdutoPedido, Sequenciaacrescimo, Campo("sequenciaacrescimo", "", "pp"))
            .VT_PROP(TProdutoPedido, Garcon, Campo("nome", "", "v"), AliasCampo("garcon"), FormatField(41, 0),
                     CampoJoinPg)
            .VT_PROP(TProdutoPedido, Codgrupo, Campo("codgrupo", "", "p"), CampoJoinPg)
            .VT_PROP(TProdutoPedido, Codproduto_fachada, Campo("codproduto_fachada", "", "p"), CampoJoinPg | IgnoreMy)
            .VT_PROP(TProdutoPedido, Grupo, Campo("nomegrupo", "", "g"), FormatField(120, 0), CampoJoinPg)
            .VT_PROP(TProdutoPedido, Descricao, Campo("descricao", "", "p"), FormatField(50, 0), CampoJoinPg)
            .VT_PROP(TProdutoPedido, Tipo, Campo("tipo", "", "p"), FormatField(20, 0), CampoJoinPg)
            .VT_PROP(TProdutoPedido, NaoCobrarTaxa, Campo("naocobrartaxa", "", "p"), CampoJoinPg)
            .VT_PROP(TProdutoPedido, Acrescimos, Campo("acrescimos", ""), IgnorePg | IgnoreMy)
            .VT_PROP(TProdutoPedido, Opcoes, Campo("opcoes", ""), IgnorePg | IgnoreMy)
            .VT_PROP(TProdutoPedido, impressao, Campo("impressao", "", "pp"), FormatField(1, 0), VazioNull)
            .VT_PROP(TProdutoPedido, MotivoCancelamento, Campo("motivocancelamento", "", "pp"), FormatField(200, 0))
            .VT_PROP(TProdutoPedido, Rodizio, Campo("rodizio", "", "pp"))
            .VT_PROP(TProdutoPedido, BaixouEstoque, Campo("baixouestoque", "", "pp"))
            .VT_PROP(TProdutoPedido, CodProducao, Campo("codproducao", "", "pp"), FKPg)
            .VT_PROP(TProdutoPedido, QuantidadeProduto, Campo("quantidadeproduto", "", "pp"))
            .VT_PROP(TProdutoPedido, CodBaixar, Campo("codbaixar", "", "pp"), FKPg)
            .VT_PROP(TProdutoPedido, VoltouEstoque, Campo("voltouestoque", "", "pp"))
            .VT_PROP(TProdutoPedido, VersaoApp, Campo("versaoapp", "", "pp"))
            .VT_PROP(TProdutoPedido, IndicadorRodizio, Campo("indicadorrodizio", "", "p"), CampoJoinPg | IgnoreMy)
            .VT_PROP(TProdutoPedido, Seq_Principal_Adicional, Campo("seq_principal_adicional", "", "pp"))
            .VT_PROP(TProdutoPedido, Codprodutogrupoadicionais, Campo("codprodutogrupoadicionais", "", "pp"),
                     FKPg | IgnoreMy)
            .build();
    return info;
}
