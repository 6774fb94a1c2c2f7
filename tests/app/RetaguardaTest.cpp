// Back-office order import and skipping a problem order.
#include "RestauranteFixture.h"
#include "UDM1.h"
#include "uPrincipal.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

using testsupport::ItemPlataforma;
using testsupport::PedidoPlataforma;
using testsupport::RestauranteFixture;

namespace {

class RetaguardaTest : public RestauranteFixture {
protected:
    void SetUp() override
    {
        RestauranteFixture::SetUp();
        Config2("delivery_usar_restaurante = false, importaraberto = false");
    }
};

TEST_F(RetaguardaTest, OrdersBecomeBackOfficeOrders)
{
    PedidoPlataforma a;
    a.Id = 21;
    a.Codigo = "R1";
    a.Forma = "cartão";  // letter case differs from the local "Cartão"
    a.ValorTroco = 0;
    a.Total = 50;
    a.SubTotal = 40;
    a.Taxa = 8;
    a.TaxaPagamento = 2;
    a.Desconto = 3;
    a.Observacao = QString(250, u'o');
    a.Itens = {ItemPlataforma{101, 2, 30, "Não", "Pizza", {"Bacon"}}, ItemPlataforma{102, 1, 10, "Gelada", "Refri", {}}};
    InserirPedido(a);
    PedidoPlataforma b;
    b.Id = 22;
    b.Codigo = "R2";
    b.Forma = "Cheque";
    b.ValorTroco = 100;
    b.Total = 50;
    b.Observacao = "*Não informado*";
    b.Telefone = "1931234567";
    b.Cidade = "Cidade Desconhecida";
    InserirPedido(b);

    PassarRetaguarda();
    ASSERT_TRUE(Erro.isEmpty()) << Erro.toStdString();
    EXPECT_TRUE(Enviado(21));
    EXPECT_TRUE(Enviado(22));
    EXPECT_EQ(Relatorio.UltimaSituacaoPedidos, "");

    const auto p = Linhas("select codformapagamento, valortroco, acrescimo, desconto, observacao, tipo, status, "
                          "clientecadastrado, codvendedor, datapedido, dataentrega, valortotalpedido, "
                          "valortotalprodutos, codcidade, codcliente from pedidovenda order by codpedidovenda");
    ASSERT_EQ(p.size(), 2);
    EXPECT_EQ(p[0][0].toInt(), 2);
    EXPECT_DOUBLE_EQ(p[0][1].toDouble(), 50);  // valor_troco 0: the total
    EXPECT_DOUBLE_EQ(p[0][2].toDouble(), 10);
    EXPECT_DOUBLE_EQ(p[0][3].toDouble(), 3);
    EXPECT_EQ(p[0][4].toString(), QString(250, u'o') + " COD SITE: R1");  // not cut
    EXPECT_EQ(p[0][5].toString(), "P");
    EXPECT_EQ(p[0][6].toString(), "A");
    EXPECT_EQ(p[0][7].toString(), "S");
    EXPECT_EQ(p[0][8].toInt(), 1);
    EXPECT_EQ(p[0][9].toDate(), QDate(2026, 12, 14));
    EXPECT_EQ(p[0][10].toDate(), QDate(2026, 12, 14));
    EXPECT_EQ(p[0][13].toInt(), 1);
    EXPECT_TRUE(p[1][0].isNull());
    EXPECT_DOUBLE_EQ(p[1][1].toDouble(), -50);  // paid 100 for 50
    EXPECT_EQ(p[1][4].toString(), "COD SITE: R2 - Forma de Pagamento: Cheque");
    EXPECT_EQ(p[1][13].toInt(), 0);  // city not found
    // The customer of an unknown city is still written, without a city, and
    // each order has its own.
    EXPECT_NE(p[1][14].toInt(), p[0][14].toInt());
    EXPECT_TRUE(LocalValue(QStringLiteral("select codcidade from cliente where codcliente = %1").arg(p[1][14].toInt())).isNull());

    const auto itens = Linhas("select codproduto, quantidade, valorunitario, valortotal, observacaoitem from "
                              "produtopedidovenda order by codprodutopedidovenda");
    ASSERT_EQ(itens.size(), 3);
    EXPECT_DOUBLE_EQ(itens[0][2].toDouble(), 15);
    EXPECT_EQ(itens[0][4].toString(), "");  // "Não" gives empty, no add-ons in this mode
    EXPECT_EQ(itens[1][4].toString(), "Gelada");
    EXPECT_EQ(Contar("select count(*) from entrega"), 0);
}

TEST_F(RetaguardaTest, MatchedCustomerOnlyGetsTheNameAsNote)
{
    Local("insert into cliente (codcliente, razaosocialnome, telefone, logradouro) values "
          "(80, 'Guardado', '(11)98765-4321', 'Rua Velha')");
    PedidoPlataforma p;
    p.Id = 30;
    p.Nome = "Outro%20Nome";
    InserirPedido(p);
    PassarRetaguarda();
    const auto c = Linhas("select razaosocialnome, observacao, logradouro from cliente where codcliente = 80");
    EXPECT_EQ(c[0][0].toString(), "Guardado");
    EXPECT_EQ(c[0][1].toString(), "Outro%20Nome");
    EXPECT_EQ(c[0][2].toString(), "Rua Velha");
    EXPECT_EQ(LocalValue("select codcliente from pedidovenda").toInt(), 80);
}

TEST_F(RetaguardaTest, EachWriteStepFailingOnceStillImportsEveryOrderOnce)
{
    const QStringList passos{"cliente", "pedido", "item:1", "item:2", "flag"};
    int base = 100;
    for (const QString& passo : passos) {
        SCOPED_TRACE(passo.toStdString());
        TresPedidos(base);
        auto falhou = std::make_shared<bool>(false);
        Importador->InjetarFalha = FalhaUmaVez(passo, falhou);
        PassarRetaguarda();
        EXPECT_TRUE(*falhou);
        EXPECT_EQ(Erro, "falha injetada");
        PassarRetaguarda();
        ASSERT_TRUE(Erro.isEmpty()) << Erro.toStdString();
        for (int k = 0; k < 3; ++k) {
            EXPECT_TRUE(Enviado(base + k));
            EXPECT_EQ(Contar(QStringLiteral("select count(*) from pedidovenda where codigopedidotarunedelivery = %1")
                                 .arg(base + k)),
                      1);
        }
        EXPECT_EQ(Contar(QStringLiteral("select count(*) from produtopedidovenda pp join pedidovenda p on "
                                        "p.codpedidovenda = pp.codpedidovenda where p.codigopedidotarunedelivery "
                                        "between %1 and %2").arg(base).arg(base + 2)),
                  6);
        EXPECT_EQ(Contar("select count(*) from produtopedidovenda where codpedidovenda not in (select codpedidovenda "
                         "from pedidovenda)"),
                  0);
        base += 10;
    }
}

TEST_F(RetaguardaTest, CancellationsOnThePlatform)
{
    for (int id : {41, 42}) {
        PedidoPlataforma p;
        p.Id = id;
        InserirPedido(p);
    }
    PassarRetaguarda();
    Platform("update ws_pedidos set status = 'Cancelado', enviado = 0 where id in (41, 42)");
    PassarRetaguarda();
    EXPECT_EQ(Contar("select count(*) from pedidovenda where status = 'C'"), 1);
    PassarRetaguarda();
    EXPECT_EQ(Contar("select count(*) from pedidovenda where status = 'C'"), 2);

    // Cancelled before its import: never imported, stays pending.
    PedidoPlataforma c;
    c.Id = 43;
    c.Status = "Cancelado";
    InserirPedido(c);
    PassarRetaguarda();
    PassarRetaguarda();
    EXPECT_FALSE(Enviado(43));
    EXPECT_EQ(Contar("select count(*) from pedidovenda where codigopedidotarunedelivery = 43"), 0);
}

TEST_F(RetaguardaTest, CommitRefusedLeavesTheOrderPending)
{
    Local("create function recusa_commit() returns trigger language plpgsql as $$ begin "
          "raise exception 'commit recusado'; end $$");
    Local("create constraint trigger recusa_commit after insert on pedidovenda deferrable initially deferred "
          "for each row execute function recusa_commit()");
    TresPedidos(50);
    PassarRetaguarda();
    EXPECT_TRUE(Erro.contains("commit recusado")) << Erro.toStdString();
    EXPECT_FALSE(Enviado(50));
    EXPECT_EQ(Contar("select count(*) from pedidovenda"), 0);
    EXPECT_EQ(Contar("select count(*) from produtopedidovenda"), 0);

    Local("drop trigger recusa_commit on pedidovenda");
    PassarRetaguarda();
    ASSERT_TRUE(Erro.isEmpty()) << Erro.toStdString();
    for (int id : {50, 51, 52}) {
        EXPECT_TRUE(Enviado(id));
        EXPECT_EQ(Contar(QStringLiteral("select count(*) from pedidovenda where codigopedidotarunedelivery = %1").arg(id)), 1);
    }
    EXPECT_EQ(Contar("select count(*) from produtopedidovenda"), 6);
}

// Skipping is a window action: the operator picks the order in the grid and
// answers the question.
class PularTest : public RestauranteFixture {
protected:
    void SetUp() override
    {
        RestauranteFixture::SetUp();
        CriarJanela();
    }
    void SelecionarPedido(int id)
    {
        auto& lista = DM1->QVerificar_ws_pedidos;
        lista.ParamByName("user_id") = 1;
        lista.Open();
        for (lista.First(); !lista.Eof(); lista.Next())
            if (lista.FieldByName("id").AsInteger() == id)
                return;
        FAIL() << "pedido " << id << " fora da lista";
    }
};

TEST_F(PularTest, ShortQuestionYesFlagsAndCancelsTheDelivery)
{
    PedidoPlataforma p;
    p.Id = 60;
    p.Codigo = "K9";
    p.Nome = "  Fulano  ";
    p.Status = "Cancelado";  // imported header without items, as a cancelled order leaves it
    InserirPedido(p);
    PassarRestaurante();
    ASSERT_EQ(Contar("select count(*) from entrega"), 1);
    Local("update entrega set observacoes = null");

    SelecionarPedido(60);
    Prompts->Answer(plat::mrYes);
    FPrincipal->PularPedidoSelecionado();
    ASSERT_GE(Prompts->History().size(), 2);
    EXPECT_EQ(Prompts->History()[0].Text, "Deseja realmente pular o Pedido nº K9 (Fulano) e marcá-lo como enviado na nuvem?");
    EXPECT_EQ(Prompts->History()[0].Caption, "Confirmação - Pular Pedido");
    EXPECT_EQ(Prompts->History()[1].Text, "Pedido nº K9 pulado com sucesso!");
    EXPECT_TRUE(Enviado(60));
    const auto e = Linhas("select status, observacoes from entrega");
    EXPECT_EQ(e[0][0].toString(), "Cancelada");
    EXPECT_EQ(e[0][1].toString(), " Cancelado via importador");
    EXPECT_TRUE(FPrincipal->Label2->text().startsWith("Pedido K9 pulado em "));
    EXPECT_EQ(DM1->QVerificar_ws_pedidos.RecordCount(), 0);  // gone from the list
}

TEST_F(PularTest, LongQuestionNoWritesNothing)
{
    PedidoPlataforma p;
    p.Id = 61;
    p.Codigo = "Z1";
    p.Nome = "";
    p.Itens = {ItemPlataforma{999, 1, 1, "Não", "Sem vínculo", {}}, ItemPlataforma{998, 1, 1, "Não", "", {}}};
    InserirPedido(p);
    SelecionarPedido(61);
    Prompts->Answer(plat::mrNo);
    FPrincipal->PularPedidoSelecionado();
    ASSERT_EQ(Prompts->History().size(), 1);
    EXPECT_EQ(Prompts->History()[0].Text,
              "O Pedido nº Z1 possui o(s) seguinte(s) problema(s) nos itens:\r\n• Item \"Sem vínculo\" não possui código "
              "Orvalis na nuvem\r\n• Item \"Item ID 998\" não possui código Orvalis na nuvem\r\n\r\nDeseja pular este "
              "pedido e marcá-lo como enviado na nuvem para não ser mais importado?");
    EXPECT_FALSE(Enviado(61));
}

TEST_F(PularTest, BackOfficeOrderUntouchedAndFailuresTold)
{
    Config2("delivery_usar_restaurante = false");
    DM1->QConfiguracao2.Refresh();
    PedidoPlataforma p;
    p.Id = 62;
    p.Codigo = "B2";
    InserirPedido(p);
    PassarRetaguarda();
    Platform("update ws_pedidos set enviado = 0 where id = 62");
    SelecionarPedido(62);
    Prompts->Answer(plat::mrYes);
    FPrincipal->PularPedidoSelecionado();
    EXPECT_TRUE(Enviado(62));
    EXPECT_EQ(LocalValue("select status from pedidovenda").toString(), "A");

    // The delivery cannot be cancelled: the operator is told, not only "success".
    Local("insert into entrega (codentrega, status, observacoes, codigopedidotarunedelivery) values "
          "(900, 'Aberta', '" + QString(490, u'n') + "', 62)");
    Platform("update ws_pedidos set enviado = 0 where id = 62");
    SelecionarPedido(62);
    Prompts->Clear();
    Prompts->Answer(plat::mrYes);
    FPrincipal->PularPedidoSelecionado();
    EXPECT_TRUE(Enviado(62));
    EXPECT_TRUE(Prompts->History().last().Text.startsWith(
        "Pedido nº B2 pulado com sucesso!\r\n\r\nA entrega local não foi cancelada: "))
        << Prompts->History().last().Text.toStdString();

    // Without a connection nothing is asked.
    DM1->DMConexaoNuvem.Disconnect();
    Prompts->Clear();
    FPrincipal->PularPedidoSelecionado();
    EXPECT_EQ(Prompts->Texts(), QStringList{"Conexão com a base local ou nuvem não está disponível."});
}

TEST_F(PularTest, EmptyListAndPlatformFailure)
{
    DM1->QVerificar_ws_pedidos.Close();
    FPrincipal->PularPedidoSelecionado();
    EXPECT_EQ(Prompts->Texts(), QStringList{"Nenhum pedido selecionado na lista."});

    PedidoPlataforma p;
    p.Id = 63;
    InserirPedido(p);
    SelecionarPedido(63);
    Platform("alter table ws_pedidos change enviado enviado_antigo tinyint(1) not null default 0");
    Prompts->Clear();
    Prompts->Answer(plat::mrYes);
    FPrincipal->PularPedidoSelecionado();
    EXPECT_TRUE(Prompts->History().last().Text.startsWith("Erro ao pular pedido: ")) << Prompts->History().last().Text.toStdString();
}

}
