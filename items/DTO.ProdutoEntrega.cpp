/*
 * Turns a delivery item into the note that is printed with it, and maps the item to its table on
 * either database. GetObsComAcrescimo reads the label and the layout from the settings, then hands
 * the note, options and add-ons either to ObsQuebraLinha or to the local one-line-each form.
 * Acrescimos and Opcoes have to be filled by the caller beforehand, since the mapping ignores both
 * lists on both databases and a freshly read item has them empty.
 */
#include "DTO.ProdutoEntrega.h"

#include "Controller.Configuracao2.h"
#include "ObsItem.h"

namespace {

// Used as a terminator, not as a separator: a note of two lines holds two of these, the last one
// at the very end.
const QString FimDeLinha = QStringLiteral("\r\n");

// One line each for the note, the options and the add-ons, every line ended by
// CRLF; a list with nothing in it gives no line.
QString ObsLinhaUnica(const QString& Observacoes, const vt::TObjectList<TOpcoesItens>& Opcoes,
                      const vt::TObjectList<TAcrescimo>& Acrescimos, const QString& Rotulo)
{
    // Stays empty when none of the three tests below holds, so an item without remarks yields no
    // text and not a lone line end.
    QString obs;
    // AparaObs only decides whether there is a note; what is appended is Observacoes as it stands.
    // "Sem sal" alone gives "OBS: Sem sal" and one CRLF.
    if (!AparaObs(Observacoes).isEmpty())
        obs += QStringLiteral("OBS: ") + Observacoes + FimDeLinha;
    // The test is on the count, not on the text, so a list with one option writes its label
    // whatever OpcoesEmLinha answers. TProdutoPedido::GetObsNormal tests the joined text instead,
    // so the two can differ for options without a description.
    if (Opcoes.Count() > 0)
        obs += QStringLiteral("OPÇÕES: ") + OpcoesEmLinha(Opcoes) + FimDeLinha;
    // The label comes without a trailing blank, so one is put in here; "ACRESC:" is thus followed
    // by a space and then the add-ons.
    if (Acrescimos.Count() > 0)
        obs += Rotulo + QLatin1Char(' ') + AcrescimosEmLinha(Acrescimos) + FimDeLinha;
    return obs;
}

} // namespace

// Works on the item as it is in memory and changes nothing in it. The result is built anew at each
// call, so a change to the note or to either list shows in the next one.
QString TProdutoEntrega::GetObsComAcrescimo() const
{
    QString rotulo = TController_Configuracao2::IdentificacaoAcrescimo();
    const bool multiLinha = TController_Configuracao2::Rest_QuebrarLinhaObsItens();
    // A label with nothing to print would leave the add-ons unmarked, so the default steps in. Any
    // other label is used exactly as configured, its own punctuation included.
    if (AparaObs(rotulo).isEmpty())
        rotulo = QStringLiteral("ACRESC:");
    // Both forms get the label after the default was applied, so neither has to deal with a blank
    // one.
    return multiLinha ? ObsQuebraLinha(Observacoes, Opcoes, Acrescimos, rotulo)
                      : ObsLinhaUnica(Observacoes, Opcoes, Acrescimos, rotulo);
}

// The MySQL join reaches the product only, so the delivery's status and the group's name are
// marked IgnoreMy; a new column taken from e or g needs the same mark. The group is joined with a
// left join, which keeps items whose product has no group. The delivery's status column is read
// under the alias statusentrega, as the plain name says nothing of whose status it is. Columns
// marked as joined belong to other tables and are not the item's to write.
const vt::ClassInfo& TProdutoEntrega::StaticClassInfo()
{
    using namespace vt;
    // Joined to the product (inner), the delivery (inner) and the product's group,
    // so every column names its table alias.
    static const ClassInfo info =
        ClassBuilder<TProdutoEntrega>("DTO.ProdutoEntrega.TProdutoEntrega")
            .attr(Tabela{"produtoentrega", "item_venda_caixas", "pe"},
                  RelacionamentoPg{" inner join produto p on p.codproduto = pe.codproduto "
                                   " inner join entrega e on e.codentrega = pe.codentrega "
                                   " left join grupo g on g.codgrupo = p.codgrupo "},
                  RelacionamentoMy{" inner join produtos p on p.id = pe.produto_id "})
            .VT_PROP(TProdutoEntrega, Sequencia, Campo("sequencia", "id", "pe"), PKPg | PKMy | AutoIncMy)
            .VT_PROP(TProdutoEntrega, Codentrega, Campo("codentrega", "venda_caixa_id", "pe"), FKPg)
            .VT_PROP(TProdutoEntrega, Codproduto, Campo("codproduto", "produto_id", "pe"), FKPg)
            .VT_PROP(TProdutoEntrega, Codapp, Campo("codapp", "codapp", "pe"))
            .VT_PROP(TProdutoEntrega, Imei, Campo("imei", "imei", "pe"), FormatField(200, 0))
            .VT_PROP(TProdutoEntrega, Impressao, Campo("impressao", "", "pe"), FormatField(1, 0), IgnoreMy | VazioNull)
            .VT_PROP(TProdutoEntrega, Observacoes, Campo("observacoes", "observacao", "pe"), FormatField(5000, 0))
            .VT_PROP(TProdutoEntrega, Quantidade, Campo("quantidade", "quantidade", "pe"), FormatField(10, 3))
            .VT_PROP(TProdutoEntrega, Sequenciaacrescimo, Campo("sequenciaacrescimo", "", "pe"), IgnoreMy)
            .VT_PROP(TProdutoEntrega, Sequenciaapp, Campo("sequenciaapp", "sequenciaapp", "pe"))
            .VT_PROP(TProdutoEntrega, Valortotal, Campo("valortotal", "valor_total", "pe"))
            .VT_PROP(TProdutoEntrega, Valorunitario, Campo("valorunitario", "valor", "pe"))
            .VT_PROP(TProdutoEntrega, Codpedidoapp, Campo("codpedidoapp", "codpedidoapp", "pe"))
            .VT_PROP(TProdutoEntrega, Uuid, Campo("uuid", "uuid", "pe"), FormatField(36, 0))
            .VT_PROP(TProdutoEntrega, Acrescimos, Campo("acrescimos", ""), IgnorePg | IgnoreMy)
            .VT_PROP(TProdutoEntrega, Cancelado, Campo("cancelado", "", "pe"), IgnoreMy)
            .VT_PROP(TProdutoEntrega, Data_Retorno, Campo("", "data_retorno", "pe"), IgnorePg)
            .VT_PROP(TProdutoEntrega, DataHoraInsercao, Campo("datahorainsercao", "", "pe"), IgnoreMy)
            .VT_PROP(TProdutoEntrega, BaixouEstoque, Campo("baixouestoque", "", "pe"), IgnoreMy)
            .VT_PROP(TProdutoEntrega, CodProducao, Campo("codproducao", "", "pe"), FKPg | IgnoreMy)
            .VT_PROP(TProdutoEntrega, QuantidadeProduto, Campo("quantidadeproduto", "", "pe"), IgnoreMy)
            .VT_PROP(TProdutoEntrega, CodBaixar, Campo("codbaixar", "", "pe"), FKPg | IgnoreMy)
            .VT_PROP(TProdutoEntrega, VoltouEstoque, Campo("voltouestoque", "", "pe"), IgnoreMy)
            .VT_PROP(TProdutoEntrega, Tipo, Campo("tipo", "", "p"), IgnoreMy | CampoJoinPg)
            .VT_PROP(TProdutoEntrega, RegistrarItensCompostoIndividualmente,
                     Campo("registraritenscompostoindividualmente", "", "p"), IgnoreMy | CampoJoinPg)
            .VT_PROP(TProdutoEntrega, Codgrupo, Campo("codgrupo", "", "p"), IgnoreMy | CampoJoinPg)
            .VT_PROP(TProdutoEntrega, Codproduto_fachada, Campo("codproduto_fachada", "", "p"), CampoJoinPg | IgnoreMy)
            .VT_PROP(TProdutoEntrega, Grupo, Campo("nomegrupo", "", "g"), IgnoreMy | CampoJoinPg, FormatField(120, 0))
            .VT_PROP(TProdutoEntrega, Descricao, Campo("descricao", "nome", "p"), CampoJoinPg | CampoJoinMy)
            .VT_PROP(TProdutoEntrega, Nomeimagemapi, Campo("nomeimagemapi", "imagem", "p"), CampoJoinPg | CampoJoinMy)
            .VT_PROP(TProdutoEntrega, Unidademedida, Campo("unidademedida", "unidade_venda", "p"),
                     CampoJoinPg | CampoJoinMy)
            .VT_PROP(TProdutoEntrega, Opcoes, Campo("opcoes", ""), IgnorePg | IgnoreMy)
            .VT_PROP(TProdutoEntrega, QtdFicha, Campo("qtdficha", "qtdficha", "p"), CampoJoinPg | CampoJoinMy)
            .VT_PROP(TProdutoEntrega, app_imprimir_producao_ficha,
                     Campo("app_imprimir_producao_ficha", "app_imprimir_producao_ficha", "p"),
                     CampoJoinPg | CampoJoinMy)
            .VT_PROP(TProdutoEntrega, Datahora_Validade, Campo("datahora_validade", "", "pe"), IgnoreMy)
            .VT_PROP(TProdutoEntrega, StatusEntrega, Campo("status", "", "e"), AliasCampo("statusentrega"),
                     IgnoreMy | CampoJoinPg)
            .VT_PROP(TProdutoEntrega, Seq_Principal_Adicional,
                     Campo("seq_principal_adicional", "seq_principal_adicional", "pe"))
            .VT_PROP(TProdutoEntrega, Codprodutogrupoadicionais, Campo("codprodutogrupoadicionais", "", "pe"),
                     FKPg | IgnoreMy)
            .VT_PROP(TProdutoEntrega, Evento_Local, Campo("evento_local", "evento_local", "pe"), FormatField(80, 0))
            .VT_PROP(TProdutoEntrega, Evento_Horario, Campo("evento_horario", "evento_horario", "pe"),
                     FormatField(20, 0))
            .VT_PROP(TProdutoEntrega, Evento_Setor, Campo("evento_setor", "evento_setor", "pe"), FormatField(60, 0))
            .VT_PROP(TProdutoEntrega, Evento_Codigo_Prefixo,
                     Campo("evento_codigo_prefixo", "evento_codigo_prefixo", "pe"), FormatField(8, 0))
            .VT_PROP(TProdutoEntrega, Evento_Data, Campo("evento_data", "evento_data", "pe"))
            .build();
    return info;
}
