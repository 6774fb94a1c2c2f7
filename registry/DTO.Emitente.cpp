/*
 * Describes how the issuing company is stored on each side and derives from its flags what the
 * shop exports. The mapping pulls the city's data from a joined city row locally and from the
 * joined config_notas row on the platform. The three small methods work only on members already
 * loaded: PerfilExportacao turns two flags into one profile, and ExportaEcommerce asks a yes/no
 * question of that profile. Their answers are therefore only as good as the side the issuer was
 * read from.
 */
#include "DTO.Emitente.h"

// In Campo the third argument is the table alias, and a fourth gives the platform its own alias
// where the two differ. UF, for example, is cid.uf locally and c.UF on the platform, so it is
// marked as a join field on both sides. Nomefantasia is the issuer's own column locally but comes
// from config_notas on the platform, hence CampoJoinMy alone. The platform join is a left join, so
// a company without a config_notas row is still read.
const vt::ClassInfo& TEmitente::StaticClassInfo()
{
    using namespace vt;
    // Platform flags (Somentebanco, Orvalisonline, Habilitar_Ecommerce, ...) have no local
    // column: an issuer read locally always has them false.
    static const ClassInfo info =
        ClassBuilder<TEmitente>("DTO.Emitente.TEmitente")
            .attr(Tabela{"emitente", "empresas", "e"},
                  RelacionamentoPg{" inner join cidade cid on cid.codcidade = e.codcidade "},
                  RelacionamentoMy{" left join config_notas c on c.empresa_id = e.id "})
            .VT_PROP(TEmitente, CodEmitente, Campo("codemitente", "id", "e"), PKPg | PKMy)
            .VT_PROP(TEmitente, Razaosocial, Campo("razaosocial", "nome", "e"), FormatField(60, 0))
            .VT_PROP(TEmitente, Nomefantasia, Campo("nomefantasia", "nome_fantasia", "e", "c"), CampoJoinMy,
                     FormatField(41, 0))
            .VT_PROP(TEmitente, Cnpjcpf, Campo("cnpjcpf", "cnpj", "e"), FormatField(18, 0))
            .VT_PROP(TEmitente, App_rep, Campo("app_rep", "app_rep", "e"))
            .VT_PROP(TEmitente, App_pix, Campo("app_pix", "app_pix", "e"))
            .VT_PROP(TEmitente, App_pedido, Campo("app_pedido", "app_pedido", "e"))
            .VT_PROP(TEmitente, App_restaurante, Campo("app_restaurante", "app_restaurante", "e"))
            .VT_PROP(TEmitente, App_cliente, Campo("app_cliente", "app_cliente", "e"))
            .VT_PROP(TEmitente, App_consultaproduto, Campo("app_consultaproduto", "app_consultaproduto", "e"))
            .VT_PROP(TEmitente, App_solicitacaoproduto, Campo("app_solicitacaoproduto", "app_solicitacaoproduto", "e"))
            .VT_PROP(TEmitente, App_coleta, Campo("app_coleta", "app_coleta", "e"))
            .VT_PROP(TEmitente, App_conferenciaentrada, Campo("app_conferenciaentrada", "app_conferenciaentrada", "e"))
            .VT_PROP(TEmitente, App_pdv, Campo("app_pdv", "app_pdv", "e"))
            .VT_PROP(TEmitente, App_ficha, Campo("app_ficha", "app_ficha", "e"))
            .VT_PROP(TEmitente, App_ingresso, Campo("app_ingresso", "app_ingresso", "e"))
            .VT_PROP(TEmitente, Somentebanco, Campo("somentebanco", "somentebanco", "e"), IgnorePg)
            .VT_PROP(TEmitente, Orvalisonline, Campo("orvalisonline", "orvalisonline", "e"), IgnorePg)
            .VT_PROP(TEmitente, Status, Campo("status", "status", "e"), IgnorePg)
            .VT_PROP(TEmitente, Telefone, Campo("telefone", "telefone", "e"), FormatField(14, 0))
            .VT_PROP(TEmitente, Email, Campo("email", "email", "e"), FormatField(50, 0))
            .VT_PROP(TEmitente, Nat_Op_Padrao_App, Campo("nat_op_padrao_app", "nat_op_padrao_app", "c"),
                     IgnorePg | CampoJoinMy)
            .VT_PROP(TEmitente, Nat_op_padrao, Campo("nat_op_padrao", "nat_op_padrao", "c"), IgnorePg | CampoJoinMy)
            .VT_PROP(TEmitente, App_Receber, Campo("app_receber", "app_receber", "e"))
            .VT_PROP(TEmitente, CodCidade, Campo("codcidade", "codcidade", "e"), IgnoreMy)
            .VT_PROP(TEmitente, UF, Campo("uf", "UF", "cid", "c"), CampoJoinPg | CampoJoinMy)
            .VT_PROP(TEmitente, NomeCidade, Campo("nomecidade", "municipio", "cid", "c"), CampoJoinPg | CampoJoinMy)
            .VT_PROP(TEmitente, CodigoMunicipio, Campo("codigomunicipio", "codMun", "cid", "c"),
                     CampoJoinPg | CampoJoinMy)
            .VT_PROP(TEmitente, CEP, Campo("cep", "", "e"), IgnoreMy)
            .VT_PROP(TEmitente, Logo, Campo("logo", "logo", "c"), CampoJoinMy | IgnorePg)
            .VT_PROP(TEmitente, App_Exporta_Contasareceber,
                     Campo("app_exporta_contasareceber", "app_exporta_contasareceber"))
            .VT_PROP(TEmitente, Dashboard_Integrado_Restaurante,
                     Campo("dashboard_integrado_restaurante", "dashboard_integrado_restaurante", "e"), IgnorePg)
            .VT_PROP(TEmitente, Dashboard_Integrado_Pdv,
                     Campo("dashboard_integrado_pdv", "dashboard_integrado_pdv", "e"), IgnorePg)
            .VT_PROP(TEmitente, Dashboard_Integrado_Movimentacao_Produto,
                     Campo("dashboard_integrado_movimentacao_produto", "dashboard_integrado_movimentacao_produto", "e"),
                     IgnorePg)
            .VT_PROP(TEmitente, tokenapp, Campo("tokenapp", "tokenapp", "e"), IgnorePg)
            .VT_PROP(TEmitente, Habilitar_Ecommerce, Campo("habilitar_ecommerce", "habilitar_ecommerce", "e"), IgnorePg)
            .VT_PROP(TEmitente, Habilitar_App, Campo("habilitar_app", "habilitar_app", "e"), IgnorePg)
            .build();
    // Each call returns the same object; the language guarantees that it is built once even if
    // several threads make the first call together.
    return info;
}

// Both flags are ignored in the local mapping, so this gives false for an issuer read locally. Ask
// it of one read from the platform.
bool TEmitente::UsaIdNuvem() const
{
    return Orvalisonline || Somentebanco;
}

// Computed from the flags at each call and not stored, so it follows later changes to them. An
// issuer read locally gives peNenhum, since both flags stay false there.
TPerfilExportacao TEmitente::PerfilExportacao() const
{
    // The test for both flags has to come first: with both true, the next test alone would already
    // match and return peEcommerce, losing the app part.
    if (Habilitar_Ecommerce && Somentebanco)
        return TPerfilExportacao::peAmbos;
    if (Habilitar_Ecommerce)
        return TPerfilExportacao::peEcommerce;
    if (Somentebanco)
        return TPerfilExportacao::peApp;
    // Reached only when both flags are false.
    return TPerfilExportacao::peNenhum;
}

// Goes through PerfilExportacao so that the rule for combining the flags stays in one place.
// Habilitar_Ecommerce true with Somentebanco false gives peEcommerce and so true; the reverse
// gives peApp and so false.
bool TEmitente::ExportaEcommerce() const
{
    const TPerfilExportacao perfil = PerfilExportacao();
    return perfil == TPerfilExportacao::peEcommerce || perfil == TPerfilExportacao::peAmbos;
}
