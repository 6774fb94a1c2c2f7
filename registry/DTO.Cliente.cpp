/*
 * Maps the customer record onto two schemas at once, the local PostgreSQL table cliente and the
 * platform table clientes, in a single ClassInfo. Each property pairs a member with its local
 * column, its platform column and a table alias, while flags ending in Pg or My set its treatment
 * on one side or the other. City and route fields are joined columns: their aliases cid and r are
 * defined by the relationship clauses, so the two must change together. TController_Cliente fills
 * this record and passes it to a DAO typed on the class when it inserts the final consumer.
 */
#include "DTO.Cliente.h"

// Names often differ between the sides: Razaosocialnome is razaosocialnome locally and
// razao_social on the platform, Codcidade is codcidade and cidade_id. The local key is Codcliente
// alone; the platform flags ID, Codcliente and Empresa_id, and the local side ignores ID and
// Empresa_id. The city comes by an inner join, so a customer whose city row is missing drops out
// of a joined read; the route comes by a left join, so a customer without one stays. NomeRota
// names c as its platform alias, since the platform clause joins no route table and r would be
// undefined there.
const vt::ClassInfo& TCliente::StaticClassInfo()
{
    using namespace vt;
    // On the platform an empty column alias takes the local one (c).
    static const ClassInfo info =
        ClassBuilder<TCliente>("DTO.Cliente.TCliente")
            .attr(Tabela{"cliente", "clientes", "c"},
                  RelacionamentoPg{" inner JOIN cidade cid ON cid.codcidade = c.codcidade  left join rota r on "
                                   "r.codrota = c.codrota "},
                  RelacionamentoMy{"inner join cidades cid on cid.id = c.cidade_id"})
            .VT_PROP(TCliente, ID, Campo("id", "id", "c"), AutoIncMy | IgnorePg | PKMy)
            .VT_PROP(TCliente, Codcliente, Campo("codcliente", "codcliente", "c"), AutoIncPG | PKPg | PKMy)
            .VT_PROP(TCliente, Codvendedor, Campo("codvendedor", "codvendedor", "c"), FKPg | FKMy)
            .VT_PROP(TCliente, Razaosocialnome, Campo("razaosocialnome", "razao_social", "c"), FormatField(65, 0))
            .VT_PROP(TCliente, Nomefantasia, Campo("nomefantasia", "nome_fantasia", "c"), FormatField(41, 0))
            .VT_PROP(TCliente, Contato, Campo("contato", "contato", "c"), FormatField(30, 0))
            .VT_PROP(TCliente, Cep, Campo("cep", "cep", "c"), FormatField(9, 0))
            .VT_PROP(TCliente, Logradouro, Campo("logradouro", "rua", "c"), FormatField(41, 0))
            .VT_PROP(TCliente, Numero, Campo("numero", "numero", "c"), FormatField(20, 0))
            .VT_PROP(TCliente, Complemento, Campo("complemento", "complemento", "c"), FormatField(40, 0))
            .VT_PROP(TCliente, Bairro, Campo("bairro", "bairro", "c"), FormatField(41, 0))
            .VT_PROP(TCliente, Telefone, Campo("telefone", "telefone", "c"), FormatField(14, 0))
            .VT_PROP(TCliente, Fax, Campo("fax", "fax", "c"), FormatField(14, 0))
            .VT_PROP(TCliente, Celular, Campo("celular", "celular", "c"), FormatField(14, 0))
            .VT_PROP(TCliente, Inscricaoestadualrg, Campo("inscricaoestadualrg", "ie_rg", "c"), FormatField(20, 0))
            .VT_PROP(TCliente, Inscricaomunicipal, Campo("inscricaomunicipal", "inscricaomunicipal", "c"),
                     FormatField(10, 0))
            .VT_PROP(TCliente, Rt_indfinal, Campo("rt_indfinal", "rt_indfinal", "c"), FormatField(40, 0))
            .VT_PROP(TCliente, Rt_tpentegov, Campo("rt_tpentegov", "rt_tpentegov", "c"), FormatField(40, 0))
            .VT_PROP(TCliente, Email, Campo("email", "email", "c"), FormatField(40, 0))
            .VT_PROP(TCliente, Cnpjcpf, Campo("cnpjcpf", "cpf_cnpj", "c"), FormatField(18, 0))
            .VT_PROP(TCliente, Tipopreco, Campo("tipopreco", "tipopreco", "c"), FormatField(15, 0))
            .VT_PROP(TCliente, Exibirnodispositivo, Campo("exibirnodispositivo", "exibirnodispositivo", "c"))
            .VT_PROP(TCliente, Inativo, Campo("inativo", "inativo", "c"))
            .VT_PROP(TCliente, Acrescimoindividual, Campo("acrescimoindividual", "acrescimoindividual", "c"))
            .VT_PROP(TCliente, Pedidocomst, Campo("pedidocomst", "pedidocomst", "c"))
            .VT_PROP(TCliente, Codcidade, Campo("codcidade", "cidade_id", "c"))
            .VT_PROP(TCliente, CodigoMunicipio, Campo("codigomunicipio", "codigo", "cid"), CampoJoinPg | CampoJoinMy)
            .VT_PROP(TCliente, Nomecidade, Campo("nomecidade", "nome", "cid"), CampoJoinPg | CampoJoinMy,
                     FormatField(41, 0))
            .VT_PROP(TCliente, Uf, Campo("uf", "uf", "cid"), CampoJoinPg | CampoJoinMy, FormatField(2, 0))
            .VT_PROP(TCliente, Created_at, Campo("created_at", "created_at", "c"))
            .VT_PROP(TCliente, Updated_at, Campo("updated_at", "updated_at", "c"))
            .VT_PROP(TCliente, Idapp, Campo("idapp", "idapp", "c"))
            .VT_PROP(TCliente, Imei, Campo("imei", "imei", "c"), FormatField(200, 0))
            .VT_PROP(TCliente, Empresa_id, Campo("empresa_id", "empresa_id", "c"), IgnorePg | PKMy)
            .VT_PROP(TCliente, Regiao, Campo("regiao", "regiao", "cid"), CampoJoinPg | CampoJoinMy, FormatField(50, 0))
            .VT_PROP(TCliente, CodigoOriginal, Campo("codigooriginal", "codigooriginal", "c"), IgnoreMy)
            .VT_PROP(TCliente, TipoAssinante, Campo("tipoassinante", "tipoassinante", "c"), IgnoreMy,
                     FormatField(30, 0))
            .VT_PROP(TCliente, CodTabelaPreco, Campo("codtabelapreco", "codtabelapreco", "c"))
            .VT_PROP(TCliente, NomeRota, Campo("nomerota", "nomerota", "r", "c"), CampoJoinPg)
            .VT_PROP(TCliente, AnotaAi_Id, Campo("anotaai_id", "anotaai_id", "c"), IgnoreMy)
            .VT_PROP(TCliente, PontoReferencia, Campo("pontoreferencia", "pontoreferencia", "c"), IgnoreMy,
                     FormatField(41, 0))
            .VT_PROP(TCliente, AnotaAi_Phone, Campo("anotaai_phone", "anotaai_phone", "c"), IgnoreMy)
            .VT_PROP(TCliente, DataAlvara, Campo("dataalvara", "dataalvara", "c"))
            .VT_PROP(TCliente, EntregaCnpjCpf, Campo("entrega_cnpjcpf", "", "c"), IgnoreMy, FormatField(14, 0))
            .VT_PROP(TCliente, EntregaXNome, Campo("entrega_xnome", "", "c"), IgnoreMy, FormatField(60, 0))
            .VT_PROP(TCliente, EntregaLogradouro, Campo("entrega_logradouro", "", "c"), IgnoreMy, FormatField(60, 0))
            .VT_PROP(TCliente, EntregaNumero, Campo("entrega_numero", "", "c"), IgnoreMy, FormatField(60, 0))
            .VT_PROP(TCliente, EntregaComplemento, Campo("entrega_complemento", "", "c"), IgnoreMy,
                     FormatField(60, 0))
            .VT_PROP(TCliente, EntregaBairro, Campo("entrega_bairro", "", "c"), IgnoreMy, FormatField(60, 0))
            .VT_PROP(TCliente, EntregaCodCidade, Campo("entrega_codcidade", "", "c"), IgnoreMy)
            .VT_PROP(TCliente, EntregaCep, Campo("entrega_cep", "", "c"), IgnoreMy, FormatField(8, 0))
            .VT_PROP(TCliente, EntregaTelefone, Campo("entrega_telefone", "", "c"), IgnoreMy, FormatField(14, 0))
            .VT_PROP(TCliente, EntregaEmail, Campo("entrega_email", "", "c"), IgnoreMy, FormatField(60, 0))
            .VT_PROP(TCliente, EntregaIE, Campo("entrega_ie", "", "c"), IgnoreMy, FormatField(14, 0))
            .build();
    // The same object is returned on each call: the first call builds it, threads arriving during
    // that build wait, and the reference stays valid until the program ends. A new column belongs
    // in the chain above with a name for each side. One that exists only locally takes IgnoreMy,
    // as the delivery fields do with their empty platform names, and one read from a joined table
    // takes the CampoJoin flags and that table's alias, as Nomecidade does with cid.
    return info;
}
