/*
 * Describes three test entities to the framework by tying property names to C++ members, to a
 * column name for each server and to flags that say how the property takes part in statements.
 * Each description is built on the first call to StaticClassInfo and then shared by later calls.
 * One entity is minimal, one differs between PostgreSQL and MariaDB in names, keys and joins, and
 * one lays many columns side by side in a single table. Tests that compare generated SQL or JSON
 * depend on these names and on their order.
 */
#include "RTTIEntities.h"

using namespace vt;

namespace rttitest {

// Has no Tabela and no flags, so it names its columns but no table and no key.
const ClassInfo& TItemTeste::StaticClassInfo()
{
    static const ClassInfo info = ClassBuilder<TItemTeste>("DTO.ItemTeste.TItemTeste")
                                      .prop("Codigo", &TItemTeste::Codigo, Campo("codigo", "codigo"))
                                      .prop("Valor", &TItemTeste::Valor, Campo("valor", "valor"))
                                      .build();
    // A reference to the one static object, which C++ initialises once even if several threads
    // make the first call together.
    return info;
}

// Names are given in mixed case on purpose: statements carry them in lower case.
const ClassInfo& TPedidoTeste::StaticClassInfo()
{
    // The two servers disagree on purpose. Codpedido is the column CodPedido on PostgreSQL and id
    // on MySQL, and Empresa_id is part of the key on MySQL but ignored on PostgreSQL. Cliente
    // reads from alias c, which only the PostgreSQL join declares, and Vendedor from alias u,
    // which only the MySQL join declares; each is therefore ignored on the other side. Renaming an
    // alias in a join means renaming it in the matching Campo. Itens has no column and is ignored
    // on both.
    static const ClassInfo info =
        ClassBuilder<TPedidoTeste>("DTO.PedidoTeste.TPedidoTeste")
            .attr(Tabela{"PedidoTeste", "WS_PedidosTeste", "P"},
                  RelacionamentoPg{" INNER JOIN ClienteTeste c ON c.codcliente = p.codcliente "},
                  RelacionamentoMy{" left join usuarioteste u on u.id = p.user_id "})
            .prop("Codpedido", &TPedidoTeste::Codpedido, Campo("CodPedido", "id", "P"), PKPg | PKMy | AutoIncPG | AutoIncMy)
            .prop("Empresa_id", &TPedidoTeste::Empresa_id, Campo("empresa_id", "empresa_id"), IgnorePg | PKMy)
            .prop("Codcliente", &TPedidoTeste::Codcliente, Campo("codcliente", "cliente_id", "p"), FKPg | FKMy)
            .prop("Cliente", &TPedidoTeste::Cliente, Campo("nome", "nome", "c"), AliasCampo("Cliente"),
                  CampoJoinPg | IgnoreMy)
            .prop("Vendedor", &TPedidoTeste::Vendedor, Campo("nome", "name", "", "u"), AliasCampo("vendedor"),
                  IgnorePg | CampoJoinMy)
            .prop("Obs", &TPedidoTeste::Obs, Campo("obs", "observacao", "p"), FormatField(10, 0), VazioNull)
            .prop("Valor", &TPedidoTeste::Valor, Campo("valor", "valor", "p"), FormatField(10, 2), DoubleZeroNull)
            .prop("Ativo", &TPedidoTeste::Ativo, Campo("ativo", "ativo", "p"), BooleanFalseNull)
            .prop("Apelido", &TPedidoTeste::Apelido, Campo("apelido", "apelido", "p"), PfxPg | PfxMy)
            .prop("Itens", &TPedidoTeste::Itens, IgnorePg | IgnoreMy)
            .build();
    return info;
}

const ClassInfo& TTodosTeste::StaticClassInfo()
{
    // Table and column names are the same on both servers, so differences in results come from the
    // values and not from naming. Columns with a null rule stand near ones without it: Falso
    // beside Logico, Zero beside Solto, Vazio beside Texto. Chave is flagged as a foreign key for
    // PostgreSQL only.
    static const ClassInfo info =
        ClassBuilder<TTodosTeste>("DTO.TodosTeste.TTodosTeste")
            .attr(Tabela{"todos", "todos", "t"})
            .prop("Codigo", &TTodosTeste::Codigo, Campo("codigo", "codigo"), PKPg | PKMy)
            .prop("Chave", &TTodosTeste::Chave, Campo("chave", "chave"), FKPg)
            .prop("Grande", &TTodosTeste::Grande, Campo("grande", "grande"))
            .prop("Logico", &TTodosTeste::Logico, Campo("logico", "logico"))
            .prop("Falso", &TTodosTeste::Falso, Campo("falso", "falso"), BooleanFalseNull)
            .prop("Valor", &TTodosTeste::Valor, Campo("valor", "valor"), FormatField(10, 4))
            .prop("Solto", &TTodosTeste::Solto, Campo("solto", "solto"))
            .prop("Zero", &TTodosTeste::Zero, Campo("zero", "zero"), DoubleZeroNull)
            .prop("Preco", &TTodosTeste::Preco, Campo("preco", "preco"))
            .prop("Dia", &TTodosTeste::Dia, Campo("dia", "dia"))
            .prop("Hora", &TTodosTeste::Hora, Campo("hora", "hora"))
            .prop("Momento", &TTodosTeste::Momento, Campo("momento", "momento"))
            .prop("Texto", &TTodosTeste::Texto, Campo("texto", "texto"), FormatField(5, 0))
            .prop("Vazio", &TTodosTeste::Vazio, Campo("vazio", "vazio"), VazioNull)
            .prop("NInt", &TTodosTeste::NInt, Campo("nint", "nint"))
            .prop("NGrande", &TTodosTeste::NGrande, Campo("ngrande", "ngrande"))
            .prop("NValor", &TTodosTeste::NValor, Campo("nvalor", "nvalor"))
            .prop("NTexto", &TTodosTeste::NTexto, Campo("ntexto", "ntexto"))
            .prop("NLogico", &TTodosTeste::NLogico, Campo("nlogico", "nlogico"))
            .prop("NDia", &TTodosTeste::NDia, Campo("ndia", "ndia"))
            .prop("NHora", &TTodosTeste::NHora, Campo("nhora", "nhora"))
            .prop("NMomento", &TTodosTeste::NMomento, Campo("nmomento", "nmomento"))
            .prop("Foto", &TTodosTeste::Foto, Campo("foto", "foto"))
            .build();
    return info;
}

} // namespace rttitest
