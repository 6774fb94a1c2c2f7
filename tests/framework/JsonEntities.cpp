/*
 * Describes two test entities at run time: the table, and for each property its name, member,
 * column names and flags. Each StaticClassInfo chains a ClassBuilder on its first call and returns
 * a reference to the same ClassInfo from then on. The JSON reader tests match members by the first
 * column name, so a change here changes which JSON keys fill a property: Codigo answers to
 * CodTodos, not to id or to its own name.
 */
#include "JsonEntities.h"

using namespace vt;

namespace jsontest {

const ClassInfo& TAcrescimo::StaticClassInfo()
{
    // A local static is initialised once, even with several threads, and lives until the program
    // ends, so the returned reference stays valid.
    static const ClassInfo info = ClassBuilder<TAcrescimo>("DTO.Acrescimo.TAcrescimo")
                                      .attr(Tabela{"produto", "", ""})
                                      .prop("Codproduto", &TAcrescimo::Codproduto, Campo("codproduto", ""), PKPg)
                                      .prop("Descricao", &TAcrescimo::Descricao, Campo("descricao", ""))
                                      .prop("Preco", &TAcrescimo::Preco, Campo("preco", ""))
                                      .prop("Quantidade", &TAcrescimo::Quantidade, Campo("quantidade", ""), IgnorePg)
                                      .prop("Total", &TAcrescimo::Total, Campo("total", ""), IgnorePg)
                                      .prop("Inativo", &TAcrescimo::Inativo, Campo("inativo", ""), IgnorePg)
                                      .prop("Tipo", &TAcrescimo::Tipo, Campo("tipo", ""))
                                      .build();
    return info;
}

const ClassInfo& TTodos::StaticClassInfo()
{
    // Nome and Funcionario share the column nome, in different tables; the alias gives Funcionario
    // a JSON key of its own. Apelido is read by its column, not by the name in the last argument
    // of its Campo. Acrescimos and Principal have no column at all. Versao is registered through
    // its getter and cannot be written.
    static const ClassInfo info =
        ClassBuilder<TTodos>("DTO.Todos.TTodos")
            .attr(Tabela{"todos", "todos", "t"})
            .prop("Codigo", &TTodos::Codigo, Campo("CodTodos", "id"), PKPg | PKMy)
            .prop("Grande", &TTodos::Grande, Campo("grande", "grande"))
            .prop("Valor", &TTodos::Valor, Campo("valor", "valor"), FormatField(10, 4))
            .prop("Preco", &TTodos::Preco, Campo("preco", "preco"))
            .prop("Ativo", &TTodos::Ativo, Campo("ativo", "ativo"))
            .prop("Nome", &TTodos::Nome, Campo("nome", "nome_site"))
            .prop("Apelido", &TTodos::Apelido, Campo("apelido", "apelido", "", "", "  Chave "))
            .prop("Funcionario", &TTodos::Funcionario, Campo("nome", "nome", "f"), AliasCampo("Funcionario"),
                  CampoJoinPg | IgnoreMy)
            .prop("Dia", &TTodos::Dia, Campo("dia", "dia"))
            .prop("Hora", &TTodos::Hora, Campo("hora", "hora"))
            .prop("Momento", &TTodos::Momento, Campo("momento", "momento"))
            .prop("NInt", &TTodos::NInt, Campo("nint", "nint"))
            .prop("NGrande", &TTodos::NGrande, Campo("ngrande", "ngrande"))
            .prop("NValor", &TTodos::NValor, Campo("nvalor", "nvalor"))
            .prop("NPreco", &TTodos::NPreco, Campo("npreco", "npreco"))
            .prop("NBool", &TTodos::NBool, Campo("nbool", "nbool"))
            .prop("NTexto", &TTodos::NTexto, Campo("ntexto", "ntexto"))
            .prop("NDia", &TTodos::NDia, Campo("ndia", "ndia"))
            .prop("NHora", &TTodos::NHora, Campo("nhora", "nhora"))
            .prop("NMomento", &TTodos::NMomento, Campo("nmomento", "nmomento"))
            .prop("Foto", &TTodos::Foto, Campo("foto", "foto"))
            .prop("Acrescimos", &TTodos::Acrescimos, IgnorePg | IgnoreMy)
            .prop("Opcoes", &TTodos::Opcoes, Campo("opcoes", ""), IgnorePg | IgnoreMy)
            .prop("Principal", &TTodos::Principal, IgnorePg | IgnoreMy)
            .propReadOnly("Versao", &TTodos::VersaoAtual, Campo("versao", "versao"))
            .build();
    return info;
}

} // namespace jsontest
