/*
 * Describes a payment row to the entity layer and offers one search over such rows.
 * StaticClassInfo gives the columns and the join to the payment form; GetPagamentosParciais relies
 * on that description, through the DAO, to turn its criteria into a select and the result into
 * objects. A delivery and a table order share the same table and differ only in which owner column
 * is searched. The search opens no connection of its own: it uses the current one, and hands back
 * copies that no longer depend on the DAO.
 */
#include "DTO.PagamentoParcial.h"

#include "vtConexaoLocal.h"
#include "vtDAO.h"

// Because the key is written without an alias, formapagamento must not have a column
// codpagamentoparcial, or the select becomes ambiguous. The other columns name p or fp.
// Descformapgto is read from the payment row itself, so a later change to the form's text does not
// alter it, while RestLivroCaixa and CodPlanoDeContasCaixa come from fp and follow the form's
// present settings. Codpedido is marked IgnoreMy, but Codentrega has a column on both sides.
const vt::ClassInfo& TPagamentoParcial::StaticClassInfo()
{
    using namespace vt;
    // The key is the one column written bare; the inner join hides rows without a form.
    static const ClassInfo info =
        ClassBuilder<TPagamentoParcial>("DTO.PagamentoParcial.TPagamentoParcial")
            .attr(Tabela{"pagamentoparcial", "pagamentos", "p"},
                  RelacionamentoPg{" inner join formapagamento fp on fp.codformapagamento = p.codformapagamento "})
            .VT_PROP(TPagamentoParcial, Codpagamentoparcial, Campo("codpagamentoparcial", "id"),
                     PKPg | PKMy | AutoIncMy)
            .VT_PROP(TPagamentoParcial, Codpedido, Campo("codpedido", "", "p"), FKPg | IgnoreMy)
            .VT_PROP(TPagamentoParcial, Codformapagamento, Campo("codformapagamento", "forma_pagamento_app_id", "p"),
                     FKPg | FKMy)
            .VT_PROP(TPagamentoParcial, Valorpago, Campo("valorpago", "valor", "p"), FormatField(10, 4))
            .VT_PROP(TPagamentoParcial, Nomepagador, Campo("nomepagador", "nomepagador", "p"), FormatField(15, 0))
            .VT_PROP(TPagamentoParcial, Descformapgto, Campo("descformapgto", "descricao", "p"), FormatField(50, 0))
            .VT_PROP(TPagamentoParcial, Horapagamento, Campo("horapagamento", "horapagamento", "p"))
            .VT_PROP(TPagamentoParcial, Troco, Campo("troco", "troco", "p"), FormatField(10, 4))
            .VT_PROP(TPagamentoParcial, Codentrega, Campo("codentrega", "venda_caixa_id", "p"), FKPg)
            .VT_PROP(TPagamentoParcial, Datahorainsercao, Campo("datahorainsercao", "created_at", "p"))
            .VT_PROP(TPagamentoParcial, Cancelado, Campo("cancelado", "cancelado", "p"))
            .VT_PROP(TPagamentoParcial, Codmovimentoacumulado, Campo("codmovimentoacumulado", "abertura_id", "p"),
                     FKPg | FKMy)
            .VT_PROP(TPagamentoParcial, Codcaixa, Campo("codcaixa", "", "p"), FKPg | IgnoreMy)
            .VT_PROP(TPagamentoParcial, Imei, Campo("imei", "imei", "p"), FormatField(200, 0))
            .VT_PROP(TPagamentoParcial, Codapp, Campo("codapp", "codapp", "p"), FKPg | FKMy)
            .VT_PROP(TPagamentoParcial, Uuid, Campo("uuid", "uuid", "p"), FormatField(36, 0))
            .VT_PROP(TPagamentoParcial, Codmovimentoapp, Campo("codmovimentoapp", "codmovimentoapp", "p"), FKPg | FKMy)
            .VT_PROP(TPagamentoParcial, Pay_cnpj, Campo("pay_cnpj", "pay_cnpj", "p"))
            .VT_PROP(TPagamentoParcial, Pay_bandeira, Campo("pay_bandeira", "pay_bandeira", "p"))
            .VT_PROP(TPagamentoParcial, Pay_cartao, Campo("pay_cartao", "pay_cartao", "p"))
            .VT_PROP(TPagamentoParcial, Pay_operacao, Campo("pay_operacao", "pay_operacao", "p"))
            .VT_PROP(TPagamentoParcial, Pay_valor, Campo("pay_valor", "pay_valor", "p"))
            .VT_PROP(TPagamentoParcial, Pay_tipo, Campo("pay_tipo", "pay_tipo", "p"))
            .VT_PROP(TPagamentoParcial, Pay_data, Campo("pay_data", "pay_data", "p"))
            .VT_PROP(TPagamentoParcial, Pay_hora, Campo("pay_hora", "pay_hora", "p"))
            .VT_PROP(TPagamentoParcial, Pay_nsu, Campo("pay_nsu", "pay_nsu", "p"))
            .VT_PROP(TPagamentoParcial, Pay_aid, Campo("pay_aid", "pay_aid", "p"))
            .VT_PROP(TPagamentoParcial, Pay_ns, Campo("pay_ns", "pay_ns", "p"))
            .VT_PROP(TPagamentoParcial, Pay_parcelas, Campo("pay_parcelas", "pay_parcelas", "p"))
            .VT_PROP(TPagamentoParcial, Pay_tipo_operacao, Campo("pay_tipo_operacao", "pay_tipo_operacao", "p"))
            .VT_PROP(TPagamentoParcial, Vantrelpay_tipo, Campo("vantrelpay_tipo", "vantrelpay_tipo", "p"),
                     FormatField(20, 0))
            .VT_PROP(TPagamentoParcial, Pix_psp, Campo("pix_psp", "pix_psp", "p"), FormatField(150, 0))
            .VT_PROP(TPagamentoParcial, Pix_chave, Campo("pix_chave", "pix_chave", "p"), FormatField(150, 0))
            .VT_PROP(TPagamentoParcial, Pix_pagador, Campo("pix_pagador", "pix_pagador", "p"), FormatField(150, 0))
            .VT_PROP(TPagamentoParcial, Pix_pagador_documento,
                     Campo("pix_pagador_documento", "pix_pagador_documento", "p"), FormatField(30, 0))
            .VT_PROP(TPagamentoParcial, Pix_endtoendid, Campo("pix_endtoendid", "pix_endtoendid", "p"),
                     FormatField(150, 0))
            .VT_PROP(TPagamentoParcial, Pix_txid, Campo("pix_txid", "pix_txid", "p"), FormatField(150, 0))
            .VT_PROP(TPagamentoParcial, Sequenciaapp, Campo("sequenciaapp", "sequenciaapp", "p"), FKPg | FKMy)
            .VT_PROP(TPagamentoParcial, Pay_atk, Campo("pay_atk", "pay_atk", "p"))
            .VT_PROP(TPagamentoParcial, RestLivroCaixa, Campo("restlivrocaixa", "restlivrocaixa", "fp"),
                     CampoJoinPg | IgnoreMy)
            .VT_PROP(TPagamentoParcial, CodPlanoDeContasCaixa,
                     Campo("codplanodecontascaixa", "codplanodecontascaixa", "fp"), CampoJoinPg | IgnoreMy)
            .VT_PROP(TPagamentoParcial, CodRespostaTef, Campo("codrespostatef", "codrespostatef", "p"), FKPg | FKMy)
            .VT_PROP(TPagamentoParcial, Tef, Campo("tef", "tef", "p"))
            .VT_PROP(TPagamentoParcial, Vinculado, Campo("vinculado", "vinculado", "p"))
            .VT_PROP(TPagamentoParcial, Pay_DocumentoVinculado,
                     Campo("pay_documentovinculado", "pay_documentovinculado", "p"))
            .VT_PROP(TPagamentoParcial, RespostaSipag, Campo("respostasipag", "respostasipag", "p"))
            .VT_PROP(TPagamentoParcial, CanceladoPos, Campo("canceladopos", "canceladopos", "p"))
            .VT_PROP(TPagamentoParcial, CanceladoPos_Data, Campo("canceladopos_data", "canceladopos_data", "p"))
            .VT_PROP(TPagamentoParcial, ArqBackup, Campo("arqbackup", "arqbackup", "p"))
            .VT_PROP(TPagamentoParcial, Codtransacaopagamento,
                     Campo("codtransacaopagamento", "codtransacaopagamento", "p"), FKPg | FKMy)
            .VT_PROP(TPagamentoParcial, Forma_Pagamento, Campo("forma_pagamento", "forma_pagamento", "p"), IgnorePg)
            .VT_PROP(TPagamentoParcial, desconto, Campo("desconto", "desconto", "p"))
            .VT_PROP(TPagamentoParcial, acrescimo, Campo("acrescimo", "acrescimo", "p"))
            .build();
    // Same object on each call; it must not be changed after the build, which const enforces.
    return info;
}

// Builds one or two criteria, runs the search and copies the rows out. For example, dpPedido with
// Codigo 42 and ExibeCancelados false asks for codpedido = 42 and cancelado = false; with true,
// the second condition is left out. Codigo is not checked first, so a 0 is searched for as it
// stands.
std::unique_ptr<vt::TObjectList<TPagamentoParcial>> GetPagamentosParciais(TDonoPagamento Dono, int32_t Codigo,
                                                                          bool ExibeCancelados)
{
    using vt::TCVWhere;
    // The DAO is given the address of the current connection, so that connection must stay alive
    // until the rows are copied. Sharing it also means the search sees payments written earlier in
    // a transaction still open on it.
    auto dao = vt::TvtDAO<TPagamentoParcial>::New(&vt::TConexaoLocal::Atual(), true);
    // These are the column names registered in StaticClassInfo; renaming one there means changing
    // it here as well. Whatever is not dpEntrega falls to codpedido, so a third kind of owner
    // added to TDonoPagamento would be searched as a table order unless this choice is extended.
    dao->AddWhere(Dono == TDonoPagamento::dpEntrega ? QStringLiteral("codentrega") : QStringLiteral("codpedido"),
                  Codigo, TCVWhere::twIgual);
    // With ExibeCancelados the filter is absent, not reversed: live and cancelled rows then come
    // back together, and a caller adding up Valorpago has to look at Cancelado itself. Without it,
    // a null flag fails the test because in SQL null = false is not true.
    if (!ExibeCancelados)
        dao->AddWhere(QStringLiteral("cancelado"), false, TCVWhere::twIgual);
    // The DAO ends with this function, so the rows are copied into a list that outlives it. No
    // ordering is asked for; a caller that needs the payments by time must sort them.
    return dao->Find(0).ItensCopia();
}
