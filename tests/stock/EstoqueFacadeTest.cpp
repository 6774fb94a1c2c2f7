// The stock engine's facade: each part handed out is the same object on every call,
// one production part serves the parts of one facade and no other, and a part keeps
// working after its facade is gone (a composed item, so the exit needs the
// production part too).
#include "ConexaoLocalSuite.h"
#include "vtEstoque.h"

#include <functional>

namespace {

using TM = TTipoMovimentacao;

TEST(EstoqueFacade, EachPartIsTheSameObjectOnEveryCall)
{
    const auto estoque = NewvtEstoque();
    EXPECT_NE(estoque->Saida(), nullptr);
    EXPECT_EQ(estoque->Saida(), estoque->Saida());
    EXPECT_NE(estoque->Entrada(), nullptr);
    EXPECT_EQ(estoque->Entrada(), estoque->Entrada());
    EXPECT_NE(estoque->Producao(), nullptr);
    EXPECT_EQ(estoque->Producao(), estoque->Producao());
}

// A part alone keeps the facade's production part alive, so that part is the one
// it holds; once the part goes too, nothing else holds it.
TEST(EstoqueFacade, OneProductionPartPerFacadeSharedByItsParts)
{
    const struct Caso {
        const char* nome;
        std::function<std::shared_ptr<void>(ivtEstoque&)> parte;
    } casos[] = {
        {"exit", [](ivtEstoque& e) { return std::shared_ptr<void>(e.Saida()); }},
        {"entry", [](ivtEstoque& e) { return std::shared_ptr<void>(e.Entrada()); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        auto estoque = NewvtEstoque();
        std::weak_ptr<ivtEstoqueProducao> producao = estoque->Producao();
        auto parte = c.parte(*estoque);
        estoque.reset();
        EXPECT_FALSE(producao.expired());
        parte.reset();
        EXPECT_TRUE(producao.expired());
    }
    const auto um = NewvtEstoque();
    const auto outro = NewvtEstoque();
    EXPECT_NE(um->Producao(), outro->Producao());
    EXPECT_NE(um->Saida(), outro->Saida());
}

class EstoqueFacadeBanco : public testsupport::ConexaoLocalSuite {
protected:
    void SetUp() override
    {
        ConexaoLocalSuite::SetUp();
        Local("set client_min_messages = warning");
        Local("delete from producaoproduto");
        Local("delete from producao");
        Local("delete from produtoentrega");
        Local("delete from entrega");
        Local("delete from produtoorigemfinal");
        Local("delete from produto");
        Local("delete from configuracao");
        Local("insert into configuracao (utilizarbaixaestoquerestaurante, utilizabaixaautomaticacomposicao) "
              "values (true, true)");
        Local("insert into produto (codproduto, descricao, tipo, quantidade) values "
              "(5, 'Lanche', 'Composto', 0), (22, 'Pão', 'Normal', 10)");
        Local("insert into produtoorigemfinal (codprodutoorigem, codprodutofinal, quantidade) values (22, 5, 2)");
        Local("insert into entrega (codentrega, status) values (1, 'Aberta')");
    }
};

TEST_F(EstoqueFacadeBanco, APartWorksAfterItsFacadeIsGone)
{
    const int seq = Valor("insert into produtoentrega (codentrega, codproduto, quantidade) values (1, 5, 3) "
                          "returning sequencia")
                        .toInt();
    std::shared_ptr<ivtEstoqueSaida> saida = NewvtEstoque()->Saida();
    saida->BaixaItem(TM::tmEntrega, seq);
    EXPECT_EQ(Valor("select quantidade from produto where codproduto = 22").toDouble(), 4);
    EXPECT_EQ(Valor("select count(*) from producao where status = 'Produzido'").toInt(), 1);
    saida->VoltaItem(TM::tmEntrega, seq, true);
    EXPECT_EQ(Valor("select quantidade from produto where codproduto = 22").toDouble(), 10);
    EXPECT_EQ(Valor("select count(*) from producao where status = 'Desfeito'").toInt(), 1);
}

} // namespace
