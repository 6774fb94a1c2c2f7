// The delivery record on the suite's local database: the upsert's key and joins, the
// left joins over missing rows, the two join columns both named nome, its JSON and the
// columns each side's statements carry.
#include "DTO.Entrega.h"
#include "RecordsFixture.h"
#include "vtConexaoLocal.h"
#include "vtDAO.h"
#include "vtDateTime.h"

using namespace vt;
using orderstest::Registros;

namespace {

// Makes a new DAO over the current local connection at each call. The tests that filter take a
// fresh one for each case, so a condition added with AddWhere for one case is not still there in
// the next.
std::shared_ptr<ivtDAO<TEntrega>> Dao()
{
    return TvtDAO<TEntrega>::New(&TConexaoLocal::Atual(), true);
}

class Entrega : public Registros {
protected:
    // The two employees have different names on purpose: with the same one, a taker's join swapped
    // with the courier's would go unseen. Code 99, which the tests use for a missing employee or
    // customer, is given to neither table here.
    void SetUp() override
    {
        Registros::SetUp();
        Local("insert into funcionario (codfuncionario, nome) values (1, 'Ana'), (2, 'Beto')");
        Local("insert into cliente (codcliente, razaosocialnome, logradouro, numero, bairro) "
              "values (5, 'Carla', 'Rua A', '10', 'Centro')");
    }
};

TEST_F(Entrega, NewDeliveryTakesItsKeyFromTheSequenceAndReadsTheJoinsBack)
{
    // In PostgreSQL setval marks the value as already used, so the next key drawn is 42. A start
    // far from 1 shows that the key comes from the sequence and not from a row count.
    Local("select setval(pg_get_serial_sequence('entrega', 'codentrega'), 41)");
    // Codentrega stays 0, which is what makes InsertOrUpdate draw a key. The second save below
    // finds 42 there and updates instead.
    TEntrega e;
    e.Codcliente = 5;
    e.CodFuncionario = 1;
    e.CodFuncionarioEntrega = 2;
    e.Tipo = "ENTREGA";
    e.Status = "Fechada";
    e.Etapa = "FINALIZADO";
    e.Taxatotalgeral = 52.5;
    e.DataUtilizacao = TDate(EncodeDate(2026, 12, 14));
    Dao()->InsertOrUpdate(e, 0);

    EXPECT_EQ(e.Codentrega, 42);
    // Funcionario, Entregador, Cliente and Endereco were not set on the record above, so these
    // values can only come from the read that InsertOrUpdate does after the write.
    EXPECT_EQ(e.Funcionario, "Ana");
    EXPECT_EQ(e.Entregador.GetValueOrDefault(), "Beto");
    EXPECT_EQ(e.Cliente.GetValueOrDefault(), "Carla");
    // The customer was stored with street, number and district apart. The read gives them as one
    // text, in that order, with a comma and a space between.
    EXPECT_EQ(e.Endereco.GetValueOrDefault(), "Rua A, 10, Centro");
    // A nullable member that was not set comes back without a value, not as 0.
    EXPECT_FALSE(e.CodPolling.GetHasValue());
    // In SQL a null operand turns the whole concatenation into null, so one column left unwritten
    // would spoil the entire text. That is why codcaixa goes in as an "is null" test, which yields
    // true: its member was left at 0 and is stored as null. 52.5 reads as 52.5000 because the
    // column keeps four decimals.
    EXPECT_EQ(Valor("select tipo || '/' || status || '/' || etapa || '/' || taxatotalgeral || '/' || datautilizacao "
                    "|| '/' || (codcaixa is null) from entrega where codentrega = 42"),
              "ENTREGA/Fechada/FINALIZADO/52.5000/2026-12-14/true");

    // Saved again under its key: the same row, changed.
    e.Status = "Cancelada";
    e.Etapa = "CANCELADO";
    Dao()->InsertOrUpdate(e, 0);
    EXPECT_EQ(e.Codentrega, 42);
    // With a single row max just returns that row's value. Had the second save inserted instead of
    // updating, the count would be 2.
    EXPECT_EQ(Valor("select count(*) || '/' || max(status) || '/' || max(etapa) from entrega"), "1/Cancelada/CANCELADO");
}

TEST_F(Entrega, LeftJoinsReadADeliveryWhoseEmployeeCourierOrCustomerIsMissing)
{
    struct Caso {
        const char* nome;
        // This text is pasted into the insert as it stands, which lets a case write the word null
        // as well as numbers. The order must match the column list of that insert.
        const char* valores; // codfuncionario, codfuncionarioentrega, codcliente
        // The taker's name is a plain string, so a missing employee reads as "" and there is no
        // "no value" state to expect, unlike the two members that follow.
        const char* funcionario;
        const char* entregador; // null: no value
        const char* cliente;
    } casos[] = {
        {"taker missing", "99, 2, 5", "", "Beto", "Carla"},
        {"courier missing", "1, 99, 5", "Ana", nullptr, "Carla"},
        {"customer missing", "1, 2, 99", "Ana", "Beto", nullptr},
        {"all null", "null, null, null", "", nullptr, nullptr},
    };
    int32_t codigo = 100;
    for (const Caso& c : casos) {
        // Each case stores its own delivery, 101 to 104, and reads it back by that key, so earlier
        // rows can stay in the table.
        ++codigo;
        Local(QString("insert into entrega (codentrega, codfuncionario, codfuncionarioentrega, codcliente) "
                      "values (%1, %2)")
                  .arg(codigo)
                  .arg(c.valores));
        auto dao = Dao();
        const auto lidas = dao->AddWhere("codentrega", codigo, TCVWhere::twIgual).Find(0).Itens();
        // An inner join on any of the three would drop the delivery and give 0 rows here. The
        // assert also ends the test before lidas[0] is read from an empty list.
        ASSERT_EQ(lidas.Count(), 1) << c.nome;
        const TEntrega& e = lidas[0];
        EXPECT_EQ(e.Funcionario, QString(c.funcionario)) << c.nome;
        // Checked apart from the text, since GetValueOrDefault gives "" both for no value and for
        // an empty name.
        EXPECT_EQ(e.Entregador.GetHasValue(), c.entregador != nullptr) << c.nome;
        EXPECT_EQ(e.Entregador.GetValueOrDefault(), QString(c.entregador ? c.entregador : "")) << c.nome;
        EXPECT_EQ(e.Cliente.GetHasValue(), c.cliente != nullptr) << c.nome;
        EXPECT_EQ(e.Cliente.GetValueOrDefault(), QString(c.cliente ? c.cliente : "")) << c.nome;
    }
}

TEST_F(Entrega, FiltersOnTheTakerAndOnTheCourierAreApartThoughBothAreNome)
{
    // The two deliveries mirror each other: 1 is taken by Ana and carried by Beto, 2 the reverse.
    // If the filter on entregador reached the taker's nome, "Ana" would find delivery 1 instead of
    // 2.
    Local("insert into entrega (codentrega, codfuncionario, codfuncionarioentrega) values (1, 1, 2), (2, 2, 1)");
    struct Caso {
        const char* coluna;
        const char* nome;
        int32_t entrega;
    } casos[] = {{"funcionario", "Ana", 1}, {"entregador", "Ana", 2}, {"funcionario", "Beto", 2},
                 {"entregador", "Beto", 1}};
    for (const Caso& c : casos) {
        auto dao = Dao();
        const auto lidas = dao->AddWhere(c.coluna, QString(c.nome), TCVWhere::twIgual).Find(0).Itens();
        ASSERT_EQ(lidas.Count(), 1) << c.coluna << " = " << c.nome;
        EXPECT_EQ(lidas[0].Codentrega, c.entrega) << c.coluna << " = " << c.nome;
    }
}

TEST(EntregaJson, FreshDeliveryHasEveryMemberInTableOrder)
{
    // The pieces form one literal and are compared as text, so the order of the members counts as
    // much as their values. Unset dates and nullable members appear as null, plain ones as 0,
    // false or "". Members of both databases are present, whichever side a record is used on.
    EXPECT_EQ(TEntrega().ToJSON(),
              QStringLiteral(
                  R"({"codentrega":0,"empresa_id":0,"codcliente":0,"codcaixa":0,"codmovimentoacumulado":0,)"
                  R"("codmovimentoapp":0,"codpedidoapp":0,"uuid":"","motivocancelamento":"","sequencia":0,)"
                  R"("sequenciadiariabalcao":0,"sequenciadiariaentrega":0,"datahorafechamento":null,)"
                  R"("datahorasolicitacao":null,"ficha":false,"fichaapp":false,"ingressoapp":false,"imei":"",)"
                  R"("observacoes":"","status":"","etapa":"","datahoraetapa":null,"codintegracao":0,)"
                  R"("taxaentrega":0,"taxatotalgeral":0,"tipo":"","totalprodutos":0,"troco":0,"codfuncionario":0,)"
                  R"("natureza_id":0,"created_at":null,"updated_at":null,"fechada":false,"acrescimoentrega":0,)"
                  R"("descontoentrega":0,"codvenda":0,"datautilizacao":null,"codcupomdesconto":0,)"
                  R"("valorcupomdesconto":0,"codpolling":null,"funcionario":"","codfuncionarioentrega":null,)"
                  R"("entregador":null,"cliente":null,"endereco":null})"));
}

TEST(EntregaColunas, EachSideReadsAndWritesOnlyItsOwnColumns)
{
    const ClassInfo& info = TEntrega::StaticClassInfo();
    // The flag chooses the side: true gives the PostgreSQL columns, false the MySQL ones. One
    // member may have a name on each, as with e.codentrega here and e.id below. The two nome
    // columns need their aliases to be told apart.
    EXPECT_EQ(orderstest::SelectDe(info, true),
              QStringList({"e.codentrega", "e.codcliente", "e.codcaixa", "e.codmovimentoacumulado", "e.codmovimentoapp",
                           "e.codpedidoapp", "e.uuid", "e.motivocancelamento", "e.sequencia", "e.sequenciadiariabalcao",
                           "e.sequenciadiariaentrega", "e.datahorafechamento", "e.datahorasolicitacao", "e.ficha",
                           "e.fichaapp", "e.ingressoapp", "e.imei", "e.observacoes", "e.status", "e.etapa",
                           "e.datahoraetapa", "e.codintegracao", "e.taxaentrega", "e.taxatotalgeral", "e.tipo",
                           "e.totalprodutos", "e.troco", "e.codfuncionario", "e.acrescimoentrega", "e.descontoentrega",
                           "e.codvenda", "e.datautilizacao", "e.codcupomdesconto", "e.valorcupomdesconto",
                           "e.codpolling", "f.nome as funcionario", "e.codfuncionarioentrega", "ent.nome as entregador",
                           "c.razaosocialnome as cliente", "c.endereco"}));
    EXPECT_EQ(orderstest::SelectDe(info, false),
              QStringList({"e.id", "empresa_id", "e.cliente_id", "e.abertura_id", "e.codmovimentoapp", "e.codpedidoapp",
                           "e.uuid", "e.motivocancelamento", "e.data_registro", "e.ficha", "e.fichaapp",
                           "e.ingressoapp", "e.imei", "e.observacao", "e.estado", "e.valor_entrega", "e.valor_total",
                           "e.total_produtos", "e.troco", "e.usuario_id", "e.natureza_id", "e.created_at",
                           "e.updated_at", "e.fechada", "e.acrescimo", "e.desconto"}));

    // Writes leave out the join columns on PostgreSQL, and everything IgnoreMy on MySQL.
    TEntrega e;
    const QStringList pg = orderstest::InsertDe(e, true);
    // The 40 columns selected above less the four that come from joins: the two names, the
    // customer and the address.
    EXPECT_EQ(pg.size(), 36) << pg.join(", ").toStdString();
    // contains compares whole entries, so "nome" matches only a column with exactly that name, not
    // one that merely includes it.
    for (const char* fora : {"nome", "razaosocialnome", "endereco", "empresa_id", "natureza_id", "created_at",
                             "updated_at", "fechada"})
        EXPECT_FALSE(pg.contains(fora)) << fora;
    const QStringList my = orderstest::InsertDe(e, false);
    // The same number as the MySQL select: that side has no join columns to leave out.
    EXPECT_EQ(my.size(), 26) << my.join(", ").toStdString();
    for (const char* fora : {"tipo", "etapa", "sequencia", "sequenciadiariabalcao", "sequenciadiariaentrega",
                             "codcaixa", "nome", "razaosocialnome", "endereco", "codpolling", "datautilizacao"})
        EXPECT_FALSE(my.contains(fora)) << fora;
}

} // namespace
