// Production headers and lines on the suite's local database: what a save stores
// for 0 and NULL, re-saves, the status change of one row, reads and deletions by
// production.
#include "ConexaoLocalSuite.h"
#include "Controller.Producao.h"
#include "Controller.ProducaoProduto.h"

namespace {

using CP = TController_Producao;
using CPP = TController_ProducaoProduto;

// Saves production headers and their lines through the two controllers and checks the result
// mostly with direct SQL, so a mistake shared by a controller's write and read cannot hide. Salvar
// puts the new key into the record it is given; lines are tied to a header through that key, so a
// header is saved before its lines. The same key makes a second Salvar change the row instead of
// adding one. Every test starts with both tables empty.
class Producao : public testsupport::ConexaoLocalSuite {
protected:
    void SetUp() override
    {
        ConexaoLocalSuite::SetUp();
        // The tests expect exact row counts and compare whole tables, so rows left by an earlier
        // test would break them.
        Local("delete from producaoproduto");
        Local("delete from producao");
    }
    // True when the condition holds on the header row.
    bool Cabecalho(int cod, const QString& condicao)
    {
        // The condition is computed in the select list, and one that yields NULL turns into false.
        // An empty column therefore has to be tested with "is null": "codvenda = 0" would fail on
        // a NULL.
        return Valor(QString("select %1 from producao where codproducao = %2").arg(condicao).arg(cod)).toBool();
    }
    QString Tabela(const QString& tabela, const QString& chave)
    {
        // Turns the whole table into one text, so two snapshots can be compared without naming
        // columns. The order by is needed because PostgreSQL promises no row order, and an update
        // may change the one it happens to give.
        return Valor(QString("select string_agg(to_jsonb(t)::text, ';' order by %2) from %1 t").arg(tabela, chave))
            .toString();
    }
    int Contagem(const QString& tabela) { return Valor("select count(*) from " + tabela).toInt(); }
    int NovoCabecalho(const QString& status = "Produzido")
    {
        TProducao p;
        p.Status = status;
        // The other fields stay at their defaults; the tests that use this helper need just a
        // header with a key and a known status.
        p.Codprodutogerado = 1;
        CP::Salvar(p);
        return p.Codproducao;
    }
};

TEST_F(Producao, AHeaderStoresNullForZeroKeysAndDatesAndZeroForOtherNumbers)
{
    TProducao p;
    p.Data = vt::TDate(vt::EncodeDate(2026, 12, 14));
    p.Codprodutogerado = 5;
    p.Qtdproducao = 2.5;
    p.Status = "Produzido";
    p.Codentrega = 40;
    p.Sequenciaitem = 400;
    CP::Salvar(p);
    // The key goes into every query below, so the test stops here if Salvar did not set it.
    ASSERT_GT(p.Codproducao, 0);
    EXPECT_EQ(Contagem("producao"), 1);
    EXPECT_TRUE(Cabecalho(p.Codproducao, "codentrega = 40 and sequenciaitem = 400 and codprodutogerado = 5 "
                                         "and qtdproducao = 2.5 and status = 'Produzido' and data = '2026-12-14'"));
    // None of these fields was assigned: the zero codes and the empty end date must arrive as
    // NULL.
    EXPECT_TRUE(Cabecalho(p.Codproducao, "codvenda is null and codpedido is null and codcompra is null and "
                                         "codordemproducao is null and codpedidovenda is null and "
                                         "codproducaomaquina is null and datafim is null"));
    // Codloteproduto is a code too, yet its zero is stored as 0, unlike the keys above.
    EXPECT_TRUE(Cabecalho(p.Codproducao, "codloteproduto = 0 and custototal = 0 and naoalteraestoque = false and "
                                         "tipoentrada = false"));

    // Saved again, the same row changes.
    const int cod = p.Codproducao;
    // The record still holds its key, so this Salvar updates. Codentrega goes from 40 back to 0
    // and the column must end as NULL, which shows that the rule for zero holds for updates as
    // well as inserts.
    p.Status = "Desfeito";
    p.Codentrega = 0;
    CP::Salvar(p);
    EXPECT_EQ(p.Codproducao, cod);
    EXPECT_EQ(Contagem("producao"), 1);
    EXPECT_TRUE(Cabecalho(cod, "status = 'Desfeito' and codentrega is null"));

    // Covers the columns that were filled in the first record: item, product and date must also
    // become NULL when left empty.
    TProducao semItem;
    semItem.Status = "Produzido";
    CP::Salvar(semItem);
    EXPECT_NE(semItem.Codproducao, cod);
    EXPECT_TRUE(Cabecalho(semItem.Codproducao, "sequenciaitem is null and codprodutogerado is null and data is null"));
}

TEST_F(Producao, InserirStoresTheRowSalvarStoresUnderANewKey)
{
    // The code fields all get different numbers (1 to 8, 40 and 400), so two columns swapped in
    // just one of the two methods would make the rows differ.
    TProducao cheio;
    cheio.Data = vt::TDate(vt::EncodeDate(2026, 12, 14));
    cheio.Datafim = vt::TDate(vt::EncodeDate(2026, 12, 15));
    cheio.Codprodutogerado = 5;
    cheio.Qtdproducao = 2.5;
    cheio.Status = "Produzido";
    cheio.Naoalteraestoque = true;
    cheio.Codproducaomaquina = 1;
    cheio.Codpedidovenda = 2;
    cheio.Codvenda = 3;
    cheio.Custototal = 9.75;
    cheio.Elaboradopor = "Ana";
    cheio.Aprovadopor = "Bia";
    cheio.Codloteproduto = 7;
    cheio.Codpedido = 4;
    cheio.Codentrega = 40;
    cheio.Codcompra = 6;
    cheio.Sequenciaitem = 400;
    cheio.TipoEntrada = true;
    cheio.CodOrdemProducao = 8;
    // The full record checks that each value reaches its column, the empty one that both methods
    // treat zeros and empty dates alike.
    const TProducao casos[] = {cheio, TProducao()};
    for (const TProducao& caso : casos) {
        // Each method gets its own copy because saving writes the key into the record; a shared
        // one would reach Inserir with its key already set.
        TProducao salvo = caso, inserido = caso;
        CP::Salvar(salvo);
        CP::Inserir(inserido);
        ASSERT_GT(inserido.Codproducao, salvo.Codproducao);
        // The key is taken out because it must differ. The rest is compared as a whole row, so a
        // column added to the table later is covered without changing this test.
        const QString linha = "select (to_jsonb(p) - 'codproducao')::text from producao p where codproducao = %1";
        EXPECT_EQ(Valor(linha.arg(inserido.Codproducao)).toString(), Valor(linha.arg(salvo.Codproducao)).toString());
    }
}

TEST_F(Producao, ALineStoresNullInItsMachineColumnsAndKeepsItsNewKey)
{
    const int cab = NovoCabecalho();
    TProducaoProduto l;
    l.Codproducao = cab;
    l.Codprodutoproducao = 7;
    // Six decimals on purpose: the equality below fails if the quantity is rounded to fewer on its
    // way to the table.
    l.Quantidadeunt = 0.333333;
    l.Quantidadetot = 1;
    CPP::Salvar(l);
    ASSERT_GT(l.Sequencia, 0);
    EXPECT_EQ(Contagem("producaoproduto"), 1);
    // The row is looked up by the Sequencia that Salvar left in the record, so this also proves
    // that the key is the stored one. The two machine columns turn 0 into NULL, while weight and
    // percentage keep 0.
    EXPECT_TRUE(Valor(QString("select codproducao = %1 and codprodutoproducao = 7 and quantidadeunt = 0.333333 and "
                              "quantidadetot = 1 and codprodutoproducaomaquina is null and "
                              "codperdaprodutoproducaomaquina is null and pesoporunidade = 0 and "
                              "porcentagemcomposicao = 0 and not naoalteraestoque and not estoquesecundario "
                              "from producaoproduto where sequencia = %2")
                          .arg(cab)
                          .arg(l.Sequencia))
                    .toBool());
}

TEST_F(Producao, AtualizaStatusChangesTheStatusOfThatOneRow)
{
    const int a = NovoCabecalho();
    const int b = NovoCabecalho();
    const QString antes = Tabela("producao", "codproducao");
    CP::AtualizaStatus(a, "Desfeito");
    EXPECT_TRUE(Cabecalho(a, "status = 'Desfeito'"));
    EXPECT_TRUE(Cabecalho(b, "status = 'Produzido'"));
    // With the old status back, the whole table must equal the first snapshot. Any other column
    // that AtualizaStatus had touched, in either row, would show here.
    CP::AtualizaStatus(a, "Produzido");
    EXPECT_EQ(Tabela("producao", "codproducao"), antes);

    // A code that no row has changes nothing and is no error.
    CP::AtualizaStatus(b + 1000, "Desfeito");
    CP::AtualizaStatus(0, "Desfeito");
    EXPECT_EQ(Tabela("producao", "codproducao"), antes);
}

TEST_F(Producao, GetItensProducaoReadsEveryLineOfOneProductionWithEveryColumn)
{
    const int a = NovoCabecalho();
    const int b = NovoCabecalho();
    Local(QString("insert into producaoproduto (sequencia, codproducao, codprodutoproducao, quantidadeunt, "
                  "quantidadetot, naoalteraestoque, pesoporunidade, porcentagemcomposicao, codprodutoproducaomaquina, "
                  "codperdaprodutoproducaomaquina, estoquesecundario) values "
                  "(101, %1, 11, 0.5, 1, true, 2.25, 12.5, 31, 41, true), "
                  "(102, %1, 12, 1, 2, false, 0, 0, null, null, false), "
                  "(103, %1, 13, 0.25, 0.5, false, 0, 0, null, null, false), "
                  "(104, %2, 14, 1, 1, false, 0, 0, null, null, false)")
              .arg(a)
              .arg(b));
    const auto linhas = CPP::GetItensProducao(a);
    ASSERT_EQ(linhas->Count(), 3);
    QList<int> seqs;
    for (const TProducaoProduto& l : *linhas) {
        seqs << l.Sequencia;
        EXPECT_EQ(l.Codproducao, a);
        if (l.Sequencia == 101) {
            EXPECT_EQ(l.Codprodutoproducao, 11);
            EXPECT_DOUBLE_EQ(l.Quantidadeunt, 0.5);
            EXPECT_DOUBLE_EQ(l.Quantidadetot, 1);
            EXPECT_TRUE(l.Naoalteraestoque);
            EXPECT_DOUBLE_EQ(l.Pesoporunidade, 2.25);
            EXPECT_DOUBLE_EQ(l.Porcentagemcomposicao, 12.5);
            EXPECT_EQ(l.Codprodutoproducaomaquina, 31);
            EXPECT_EQ(l.Codperdaprodutoproducaomaquina, 41);
            EXPECT_TRUE(l.Estoquesecundario);
        }
        if (l.Sequencia == 102) {
            EXPECT_EQ(l.Codprodutoproducaomaquina, 0);  // NULL reads as 0
            EXPECT_FALSE(l.Naoalteraestoque);
        }
    }
    // The test relies on no order from GetItensProducao, so the keys are sorted before the
    // comparison.
    std::sort(seqs.begin(), seqs.end());
    EXPECT_EQ(seqs, (QList<int>{101, 102, 103}));

    // The result is used without a check, so a production without lines must give an empty list,
    // not a null pointer.
    EXPECT_EQ(CPP::GetItensProducao(0)->Count(), 0);
    EXPECT_EQ(CPP::GetItensProducao(b + 1000)->Count(), 0);
}

TEST_F(Producao, DeletionsTouchOnlyTheirProductionAndTheirTable)
{
    const int a = NovoCabecalho();
    const int b = NovoCabecalho();
    // Two lines go to a and one to b, so a deletion that ignored its code, or removed just one
    // line, would give wrong counts.
    for (int cab : {a, a, b}) {
        TProducaoProduto l;
        l.Codproducao = cab;
        l.Codprodutoproducao = 7;
        CPP::Salvar(l);
    }
    CPP::DeleteByCodProducao(a);
    EXPECT_EQ(CPP::GetItensProducao(a)->Count(), 0);
    EXPECT_EQ(CPP::GetItensProducao(b)->Count(), 1);
    EXPECT_EQ(Contagem("producao"), 2);

    // Taken after a's lines are gone: it holds b's single line, which must survive all the
    // deletions that follow.
    const QString linhas = Tabela("producaoproduto", "sequencia");
    CP::Delete(a);
    EXPECT_EQ(Valor(QString("select count(*) from producao where codproducao = %1").arg(a)).toInt(), 0);
    EXPECT_EQ(Contagem("producao"), 1);
    CP::Delete(b + 1000);  // no such row: no error
    CPP::DeleteByCodProducao(b + 1000);
    EXPECT_EQ(Tabela("producaoproduto", "sequencia"), linhas);
    EXPECT_EQ(Contagem("producao"), 1);

    // The header goes alone: its lines are the caller's to delete first.
    CP::Delete(b);
    // b's line now points to a header that no longer exists. This passes only while the table has
    // no foreign key that would refuse or cascade the deletion.
    EXPECT_EQ(Contagem("producao"), 0);
    EXPECT_EQ(Tabela("producaoproduto", "sequencia"), linhas);
}

} // namespace
