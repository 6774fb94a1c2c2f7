// Restaurant order import: pending platform orders become deliveries exactly
// once, whatever fails in between.
#include "Clock.h"
#include "MaskFormat.h"
#include "QtPrinters.h"
#include "SqlTrace.h"
#include "RestauranteFixture.h"
#include "SondaSessao.h"
#include "EsperaSessao.h"
#include "UDM1.h"
#include "uImportacaoTarune.h"
#include "uPrincipal.h"
#include "uSessaoPrograma.h"
#include "uTrabalhadorSync.h"
#include "uComando.h"
#include "uUteis.h"

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTimer>
#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>

using testsupport::ItemPlataforma;
using testsupport::PedidoPlataforma;
using testsupport::RestauranteFixture;
using testsupport::TipoFalha;

namespace {

// The stored form: no country code, no trunk "0", at most the 14 characters
// of the customer's column, and never a digit of the number lost.
TEST(FormatarTelefone, Masks)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},
        {"abc", ""},
        {"34567890", "3456-7890"},
        {"934567890", "93456-7890"},
        {"1134567890", "(11)3456-7890"},
        {"11987654321", "(11)98765-4321"},
        {"(11) 98765-4321", "(11)98765-4321"},
        {"551134567890", "(11)3456-7890"},        // country code
        {"5511987654321", "(11)98765-4321"},
        {"+55 (11) 98765-4321", "(11)98765-4321"},
        {"011987654321", "(11)98765-4321"},       // trunk zero
        {"01134567890", "(11)3456-7890"},
        {"055 11 98765-4321", "(11)98765-4321"},  // both
        {"55987654321", "(55)98765-4321"},        // area code 55, no country code
        {"5534567890", "(55)3456-7890"},
        {"5555987654321", "(55)98765-4321"},
        {"1234567", "1234567"},                   // no form: the digits, every one
        {"01234567", "01234567"},
        {"351912345678", "351912345678"},
        {"99999999999999", "99999999999999"},
        {"9 9999 9999 9999 9999", "99999999999999999"},  // longer than the column: the customer keeps it cut
    };
    for (const auto& c : cases)
        EXPECT_EQ(TImportacaoTarune::FormatarTelefone(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    EXPECT_EQ(TelefoneDeBusca("+55 (11) 98765-4321"), "11987654321");
    EXPECT_EQ(TelefoneDoCliente(QString(15, u'9')), QString(14, u'9'));
}

// The other form a stored customer may hold an order's telephone in: only an
// 11-digit mobile whose eight digits begin with 6 to 9 has an old form (the
// number before the ninth digit); any other number is only itself. Whichever
// of the two forms comes, the answer is the same: the key copies take turns on.
TEST(TelefoneAlternativo, TheOldFormOnlyForAMobile)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"11987654321", "1187654321"},   // a mobile: its old form
        {"11967654321", "1167654321"},
        {"11977654321", "1177654321"},
        {"11997654321", "1197654321"},
        {"1187654321", "1187654321"},    // the old form itself
        {"11934567890", "11934567890"},  // landline-shaped after the 9: another subscriber's
        {"11923456789", "11923456789"},
        {"11954567890", "11954567890"},
        {"11914567890", "11914567890"},
        {"11904567890", "11904567890"},
        {"11887654321", "11887654321"},  // no 9 after the area code
        {"01987654321", "01987654321"},  // no area code
        {"10987654321", "10987654321"},
        {"1134567890", "1134567890"},    // a landline
        {"987654321", "987654321"},      // short
        {"87654321", "87654321"},
        {"", ""},
        {"119876543210", "119876543210"},  // long
        {"5511987654321", "5511987654321"},
        {"(11)98765-4321", "1187654321"},  // punctuated: its digits
        {"(11) 93456-7890", "11934567890"},
        {"(11)8765-4321", "1187654321"},
        {"+55 11 98765-4321", "5511987654321"},
    };
    for (const auto& c : cases) {
        const QString forma = TelefoneAlternativo(QString::fromUtf8(c.in));
        EXPECT_EQ(forma, QString::fromUtf8(c.out)) << c.in;
        EXPECT_EQ(TelefoneAlternativo(forma), forma) << c.in;
    }
    // The roads ask it of the stored form's digits.
    EXPECT_EQ(TelefoneAlternativo(TelefoneDeBusca("+55 (11) 98765-4321")), "1187654321");
    EXPECT_EQ(TelefoneAlternativo(TelefoneDeBusca("011934567890")), "11934567890");
}

TEST(ValoresDoPedido, ChecksBeforeTheDatabase)
{
    EXPECT_EQ(TextoDaColuna(QStringLiteral("a") + QChar(u'\0') + QStringLiteral("bc"), 2), "ab");
    EXPECT_EQ(TextoDaColuna(QString(3, QChar(u'\0'))), "");
    EXPECT_DOUBLE_EQ(ValorDaColuna(99999999999.9999, 15, 4, "valortotal", "P1"), 99999999999.9999);
    EXPECT_DOUBLE_EQ(ValorDaColuna(-1e11 + 1, 15, 4, "valortotal", "P1"), -1e11 + 1);
    EXPECT_DOUBLE_EQ(ValorDaColuna(1e11, 15, 3, "quantidade", "P1"), 1e11);
    for (double v : {1e11, -1e11, 99999999999.99999, std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::quiet_NaN()}) {
        try {
            ValorDaColuna(v, 15, 4, "valortotal", "P7");
            ADD_FAILURE() << v;
        } catch (const EPedidoRecusado& e) {
            EXPECT_TRUE(e.message().startsWith("Pedido P7 recusado: o valor ")) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains("valortotal")) << e.message().toStdString();
        }
    }
}

TEST(StatusDoPedido, AsThePlatformSelects)
{
    EXPECT_EQ(StatusDoPedido("ABERTO"), "Aberto");
    EXPECT_EQ(StatusDoPedido("Aberto  "), "Aberto");
    EXPECT_EQ(StatusDoPedido("em andamento"), "Em Andamento");
    EXPECT_EQ(StatusDoPedido("cancelado "), "Cancelado");
    EXPECT_EQ(StatusDoPedido(" Aberto"), " Aberto");  // leading blanks count
    EXPECT_EQ(StatusDoPedido("Entregue"), "Entregue");
}

// The rows of an item read, whatever order the server returns them in, are
// one item per line in the lines' key order, each with its add-ons in the
// order of theirs; a line's rows need not come side by side.
TEST(ItensLidos, RowsInAnyOrderBecomeItemsInKeyOrderWithTheirAddOnsInOrder)
{
    auto linha = [](int32_t idTabela, int32_t adicionalId = 0, const char* adicional = "") {
        TLinhaItemLida l;
        l.Item.Linha.IdTabela = idTabela;
        l.Item.Linha.IdProduto = 100 + idTabela;
        l.Item.Linha.Nome = QStringLiteral("Linha %1").arg(idTabela);
        l.Item.NoCatalogo = true;
        l.Item.CodProduto = idTabela;
        l.AdicionalId = adicionalId;
        l.Adicional = QString::fromUtf8(adicional);
        return l;
    };
    // Line 5 without add-ons, line 7 with three, line 9 with two.
    const QList<TLinhaItemLida> emOrdem{linha(5),           linha(7, 12, "Queijo"), linha(7, 20, "Milho"),
                                        linha(7, 31, "Bacon"), linha(9, 8, "Cebola"),  linha(9, 40, "Ovo")};
    const struct {
        const char* nome;
        QList<int> ordem;  // positions in emOrdem, as the rows arrive
    } casos[] = {
        {"key order", {0, 1, 2, 3, 4, 5}},
        {"reversed", {5, 4, 3, 2, 1, 0}},
        {"a line's rows apart, add-ons out of order", {3, 5, 0, 1, 4, 2}},
        {"lines in order, add-ons by insertion", {0, 3, 1, 2, 5, 4}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        QList<TLinhaItemLida> linhas;
        for (int k : c.ordem)
            linhas << emOrdem[k];
        const QList<TItemLido> itens = AgruparItensLidos(linhas);
        ASSERT_EQ(itens.size(), 3);
        EXPECT_EQ(itens[0].Linha.IdTabela, 5);
        EXPECT_EQ(itens[0].Adicionais, QStringList());
        EXPECT_EQ(itens[1].Linha.IdTabela, 7);
        EXPECT_EQ(itens[1].Adicionais, (QStringList{"Queijo", "Milho", "Bacon"}));
        EXPECT_EQ(itens[2].Linha.IdTabela, 9);
        EXPECT_EQ(itens[2].Adicionais, (QStringList{"Cebola", "Ovo"}));
        for (const TItemLido& item : itens) {
            EXPECT_EQ(item.Linha.IdProduto, 100 + item.Linha.IdTabela);
            EXPECT_EQ(item.Linha.Nome, QStringLiteral("Linha %1").arg(item.Linha.IdTabela));
            EXPECT_EQ(item.CodProduto, item.Linha.IdTabela);
        }
    }
    EXPECT_TRUE(AgruparItensLidos({}).isEmpty());
}

TEST(FormatMaskText, FillsFromTheLeft)
{
    EXPECT_EQ(plat::FormatMaskText("99999-999;0;_", "01310100"), "01310-100");
    EXPECT_EQ(plat::FormatMaskText("99999-999;0;_", "0131"), "0131");
    EXPECT_EQ(plat::FormatMaskText("99999-999;0;_", "013101"), "01310-1");
    EXPECT_EQ(plat::FormatMaskText("99999-999;0;_", "0131010099"), "01310-10099");
    EXPECT_EQ(plat::FormatMaskText("(99)9999-9999;0;_", ""), "");
}

class RestauranteTest : public RestauranteFixture {};

TEST_F(RestauranteTest, PendingOrdersBecomeDeliveries)
{
    PedidoPlataforma a;
    a.Id = 11;
    a.Codigo = "AB12";
    a.Forma = "Dinheiro";
    a.ValorTroco = 50;
    a.Total = 37;
    a.SubTotal = 32;
    a.Itens = {ItemPlataforma{101, 2, 20, "Borda fina", "Pizza", {"Azeitona", "Bacon"}},
               ItemPlataforma{102, 1, 12, "Não", "Refrigerante", {}}};
    InserirPedido(a);
    PedidoPlataforma b;
    b.Id = 12;
    b.Telefone = "1934567890";
    b.Opcao = "False";
    b.Cidade = "Campinas";
    InserirPedido(b);

    PassarRestaurante();
    ASSERT_TRUE(Erro.isEmpty()) << Erro.toStdString();
    EXPECT_TRUE(Enviado(11));
    EXPECT_TRUE(Enviado(12));
    EXPECT_TRUE(Relatorio.UltimaSituacaoPedidos.startsWith("Último Envio Pedido "));

    const auto e = Linhas("select tipo, status, totalprodutos, taxaentrega, taxatotalgeral, troco, pagamentoemdinheiro, "
                          "observacoes, sequenciadiariaentrega, sequenciadiariabalcao, formapagamento, "
                          "codigopedidotarunedelivery, datahorasolicitacao from entrega order by codentrega");
    ASSERT_EQ(e.size(), 2);
    EXPECT_EQ(e[0][0].toString(), "ENTREGA");
    EXPECT_EQ(e[0][1].toString(), "Aberta");
    EXPECT_DOUBLE_EQ(e[0][2].toDouble(), 32);
    EXPECT_DOUBLE_EQ(e[0][5].toDouble(), 13);  // change: 50 handed over for 37
    EXPECT_DOUBLE_EQ(e[0][6].toDouble(), 0);   // cleared by the payment step
    EXPECT_EQ(e[0][7].toString(), "Sem cebola COD SITE: AB12");
    EXPECT_EQ(e[0][8].toInt(), 1);
    EXPECT_TRUE(e[0][9].isNull());
    EXPECT_TRUE(e[0][10].isNull());
    EXPECT_EQ(e[0][11].toInt(), 11);
    EXPECT_EQ(e[0][12].toDateTime(), QDateTime(QDate(2026, 12, 14), QTime(12, 30)));
    EXPECT_EQ(e[1][0].toString(), "BALCAO");
    EXPECT_TRUE(e[1][8].isNull());
    EXPECT_EQ(e[1][9].toInt(), 1);

    const auto pg = Linhas("select codformapagamento, valorpago, troco, descformapgto, codpedido from pagamentoparcial "
                           "order by codpagamentoparcial");
    ASSERT_EQ(pg.size(), 2);
    EXPECT_EQ(pg[0][0].toInt(), 1);
    EXPECT_DOUBLE_EQ(pg[0][1].toDouble(), 50);  // cash: what the customer hands over
    EXPECT_DOUBLE_EQ(pg[0][2].toDouble(), 13);
    EXPECT_EQ(pg[0][3].toString(), "Dinheiro");
    EXPECT_EQ(pg[1][0].toInt(), 2);
    EXPECT_DOUBLE_EQ(pg[1][1].toDouble(), 30);  // card: the order total
    EXPECT_DOUBLE_EQ(pg[1][2].toDouble(), 0);

    const auto itens = Linhas("select codproduto, quantidade, valorunitario, valortotal, observacoes, impressao "
                              "from produtoentrega order by sequencia");
    ASSERT_EQ(itens.size(), 3);
    EXPECT_EQ(itens[0][0].toInt(), 1);
    EXPECT_DOUBLE_EQ(itens[0][2].toDouble(), 10);
    EXPECT_EQ(itens[0][4].toString(), "Borda fina\r\n+ Azeitona\r\n+ Bacon\r\n");
    EXPECT_TRUE(itens[0][5].isNull());  // released to kitchen printing
    EXPECT_EQ(itens[1][4].toString(), "");

    const auto cli = Linhas("select razaosocialnome, telefone, cep, codcidade, numero from cliente order by codcliente");
    ASSERT_EQ(cli.size(), 2);
    EXPECT_EQ(cli[0][1].toString(), "(11)98765-4321");
    EXPECT_EQ(cli[0][2].toString(), "01310-100");
    EXPECT_EQ(cli[0][3].toInt(), 1);
    EXPECT_EQ(cli[0][4].toString(), "100");
    EXPECT_EQ(cli[1][3].toInt(), 2);

    // A second pass changes nothing.
    PassarRestaurante();
    EXPECT_EQ(Contar("select count(*) from entrega"), 2);
    EXPECT_EQ(Contar("select count(*) from produtoentrega"), 3);
}

// A failure at any write step, or at the commit, leaves nothing of the order,
// its customer included. Whatever the order's work raises is that order's
// matter: the pass imports the others and reports it. Only a lost connection
// ends the pass, for the reconnect loop. Either way the next pass imports
// every order once.
TEST_F(RestauranteTest, EachWriteStepFailingOnceStillImportsEveryOrderOnce)
{
    const QStringList passos{"conferido", "cliente", "entrega", "pagamento", "item:1", "item:2", "itens", "contagem",
                             "commit", "flag"};
    int base = 100;
    for (TipoFalha tipo : {TipoFalha::Recusa, TipoFalha::ConexaoPerdida, TipoFalha::Outra}) {
        for (const QString& passo : passos) {
            SCOPED_TRACE(passo.toStdString() + " / " + std::to_string(int(tipo)));
            Local("delete from produtoentrega; delete from pagamentoparcial; delete from entrega; delete from cliente");
            Relatorio.Erros.clear();
            TresPedidos(base);
            auto falhou = std::make_shared<bool>(false);
            Importador->InjetarFalha = FalhaUmaVez(passo, falhou, tipo);
            PassarRestaurante();
            EXPECT_TRUE(*falhou);
            const bool depoisDoCommit = passo == "flag";
            const auto entregas = [this](int id) {
                return Contar(QStringLiteral("select count(*) from entrega where codigopedidotarunedelivery = %1").arg(id));
            };
            if (tipo != TipoFalha::ConexaoPerdida) {
                EXPECT_TRUE(Erro.isEmpty()) << Erro.toStdString();
                ASSERT_EQ(Relatorio.Erros.size(), 1);
                EXPECT_EQ(Relatorio.Erros[0], QStringLiteral("ImportaRestaurante: Pedido P%1 (id %1 na plataforma) "
                                                             "ficou pendente: falha injetada").arg(base));
                EXPECT_TRUE(Relatorio.UltimoMemo.endsWith(" ficou pendente:\r\nfalha injetada"));
                // The others of the same pass went through.
                EXPECT_TRUE(Enviado(base + 1) && Enviado(base + 2));
                EXPECT_EQ(entregas(base + 1) + entregas(base + 2), 2);
                EXPECT_EQ(Contar("select count(*) from cliente"), depoisDoCommit ? 3 : 2);
            } else {
                EXPECT_EQ(Erro, "falha injetada");
                EXPECT_EQ(Contar("select count(*) from cliente"), depoisDoCommit ? 1 : 0);
            }
            EXPECT_FALSE(Enviado(base));
            EXPECT_EQ(entregas(base), depoisDoCommit ? 1 : 0);
            EXPECT_EQ(Contar("select count(*) from produtoentrega where codentrega not in (select codentrega from entrega)"), 0);
            EXPECT_EQ(Contar("select count(*) from pagamentoparcial where codentrega not in (select codentrega from entrega)"), 0);

            Importador->InjetarFalha = nullptr;
            PassarRestaurante();
            ASSERT_TRUE(Erro.isEmpty()) << Erro.toStdString();
            for (int k = 0; k < 3; ++k) {
                EXPECT_TRUE(Enviado(base + k));
                EXPECT_EQ(entregas(base + k), 1);
            }
            EXPECT_EQ(Contar("select count(*) from produtoentrega"), 6);
            EXPECT_EQ(Contar("select count(*) from pagamentoparcial"), 3);
            EXPECT_EQ(Contar("select count(*) from cliente"), 3);
            EXPECT_EQ(Contar("select count(*) from (select distinct sequenciadiariaentrega from entrega) s"), 3);
            base += 10;
        }
    }
}

TEST_F(RestauranteTest, LocalSessionKilledMidPass)
{
    for (int k = 0; k < 3; ++k) {
        PedidoPlataforma p;
        p.Id = 300 + k;
        p.Itens = {ItemPlataforma{101, 1, 10, "Não", "Pizza", {}}, ItemPlataforma{103, 1, 20, "Não", "Lanche", {}}};
        InserirPedido(p);
    }
    plat::TDBQuery pid(&SvcLocal);
    pid.SetSQL("select pg_backend_pid() as pid");
    pid.Open();
    const int backend = pid.FieldByName("pid").AsInteger();
    int pedidos = 0;
    Importador->InjetarFalha = [&](const QString& p) {
        if (p == "item:1" && ++pedidos == 2)
            Local(QStringLiteral("select pg_terminate_backend(%1)").arg(backend));
    };
    PassarRestaurante();
    EXPECT_FALSE(Erro.isEmpty());
    Importador->InjetarFalha = nullptr;

    // A new session, as the window's reconnection gives it.
    ReconectarServicos();
    vt::SqlTrace::Recorder rec;
    PassarRestaurante();
    ASSERT_TRUE(Erro.isEmpty()) << Erro.toStdString() << rec.Statements().join("\n").toStdString();
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(Enviado(300 + k));
        EXPECT_EQ(Contar(QStringLiteral("select count(*) from entrega where codigopedidotarunedelivery = %1").arg(300 + k)), 1);
    }
    EXPECT_EQ(Contar("select count(*) from produtoentrega"), 6);
    EXPECT_EQ(Contar("select count(*) from pagamentoparcial"), 3);
    EXPECT_EQ(Linhas("select sequenciadiariaentrega from entrega order by sequenciadiariaentrega"),
              (QList<QVariantList>{{1}, {2}, {3}}));
}

// Whatever the platform sends, each order is imported as it should be or
// refused with a message that names it, and the others of the same pass are
// imported all the same.
TEST_F(RestauranteTest, BadPlatformRows)
{
    const QString longo = QString(300, u'x');
    const QString quaseLongo = QString(250, u'y');  // the platform's columns hold 255
    const QChar nulo(u'\0');
    struct Caso {
        const char* name;
        PedidoPlataforma p;
        const char* recusa;  // what the refusal names; null: imported
    };
    QList<Caso> casos;
    auto novo = [&](const char* name, auto ajuste, const char* recusa = nullptr) {
        PedidoPlataforma p;
        p.Id = 500 + casos.size();
        p.Telefone = QStringLiteral("1197%1").arg(p.Id, 7, 10, QLatin1Char('0'));  // a customer of its own
        ajuste(p);
        casos.append({name, p, recusa});
    };
    novo("nulls", [](PedidoPlataforma& p) {
        p.Telefone = p.Nome = p.Forma = p.Opcao = p.Observacao = p.Cidade = p.Uf = p.Cep = p.Rua = p.Bairro =
            p.Complemento = p.Email = p.Unidade = p.Data = QVariant();
        p.Itens = {ItemPlataforma{101, 1, 10, QVariant(), QVariant(), {}}};
    });
    novo("quotes", [](PedidoPlataforma& p) {
        p.Telefone = "11911111111";
        p.Nome = "D'Ávila \"Zé\" \\ %20 Ltda 😀";
        p.Rua = "Rua d'Água \\ 12";
        p.Observacao = "Tocar a campainha; não ligar' --";
        p.Itens = {ItemPlataforma{101, 1, 10, "Sem 'sal' \\n 😀", "Pizza", {"Queijo 'extra'"}}};
    });
    novo("long texts", [&](PedidoPlataforma& p) {
        p.Telefone = "11922222222";
        p.Nome = quaseLongo;
        p.Observacao = longo;
        p.Complemento = quaseLongo;
        p.Email = quaseLongo;
        p.Itens = {ItemPlataforma{101, 1, 10, longo, "Pizza", {quaseLongo}}};
    });
    for (int len : {0, 1, 7, 11, 14}) {
        novo("telephones", [len](PedidoPlataforma& p) { p.Telefone = QString(len, u'8'); });
    }
    novo("telephone beyond the column", [](PedidoPlataforma& p) { p.Telefone = QString(20, u'7'); });
    novo("zero and negative quantities", [](PedidoPlataforma& p) {
        p.Itens = {ItemPlataforma{101, 0, 10, "Não", "Pizza", {}}, ItemPlataforma{102, -2, -12, "Não", "Refri", {}}};
    });
    novo("notes and add-ons over the column", [&](PedidoPlataforma& p) {
        p.Itens = {ItemPlataforma{101, 1, 10, QString(3000, u'n'), "Pizza", QStringList(10, quaseLongo)}};
    });
    novo("50 add-ons", [](PedidoPlataforma& p) {
        QStringList adicionais;
        for (int k = 1; k <= 50; ++k)
            adicionais << QStringLiteral("Adicional %1").arg(k);
        p.Itens = {ItemPlataforma{101, 1, 10, "Não", "Pizza", adicionais}};
    });
    novo("quantity 1e11", [](PedidoPlataforma& p) { p.Itens = {ItemPlataforma{101, 1e11, 25, "Não", "Pizza", {}}}; });
    novo("item value 1e11", [](PedidoPlataforma& p) { p.Itens = {ItemPlataforma{101, 1, 1e11, "Não", "Pizza", {}}}; },
         "valortotal");
    novo("order total 1e11", [](PedidoPlataforma& p) { p.Total = 1e11; }, "taxatotalgeral");
    novo("U+0000 in every text", [&](PedidoPlataforma& p) {
        auto com = [&](const QString& t) { return t.left(2) + nulo + t.mid(2); };
        p.Telefone = com("11955555555");
        p.Nome = com("Nulo Nome");
        p.Forma = com("Cartão");
        p.Opcao = com("true");
        p.Observacao = com("Obs nula");
        p.Cidade = com("São Paulo");
        p.Cep = com("0131010");
        p.Rua = com("Rua Nula");
        p.Bairro = com("Bairro Nulo");
        p.Complemento = com("Apto nulo");
        p.Email = com("nulo@example.com");
        p.Codigo = com("NUL1");
        p.Itens = {ItemPlataforma{101, 1, 10, com("Item nulo"), com("Pizza"), {com("Bacon nulo")}}};
    });
    for (const char* status : {"ABERTO", "Aberto ", "em andamento", "FINALIZADO  "})
        novo("status as the selection compares it", [status](PedidoPlataforma& p) { p.Status = status; });
    novo("customer name with markup", [](PedidoPlataforma& p) {
        p.Nome = "<a href=\"http://example.com/\">Clique</a><b>aqui</b>";
    });
    for (const auto& c : casos)
        InserirPedido(c.p);

    PassarRestaurante();
    ASSERT_TRUE(Erro.isEmpty()) << Erro.toStdString();
    int importados = 0;
    for (const auto& c : casos) {
        const QString onde = QStringLiteral("%1 (%2)").arg(QLatin1String(c.name)).arg(c.p.Id);
        const int entregas =
            Contar(QStringLiteral("select count(*) from entrega where codigopedidotarunedelivery = %1").arg(c.p.Id));
        if (!c.recusa) {
            ++importados;
            EXPECT_TRUE(Enviado(c.p.Id)) << onde.toStdString();
            EXPECT_EQ(entregas, 1) << onde.toStdString();
            EXPECT_EQ(Contar(QStringLiteral("select count(*) from produtoentrega pe join entrega e on e.codentrega = "
                                            "pe.codentrega where e.codigopedidotarunedelivery = %1").arg(c.p.Id)),
                      c.p.Itens.size())
                << onde.toStdString();
            continue;
        }
        EXPECT_FALSE(Enviado(c.p.Id)) << onde.toStdString();
        EXPECT_EQ(entregas, 0) << onde.toStdString();
        EXPECT_EQ(Relatorio.Memos.filter(QStringLiteral(" - Pedido P%1 ficou pendente:\r\n").arg(c.p.Id)).size(), 1)
            << onde.toStdString() << ": " << Relatorio.Memos.join("\n").toStdString();
        const QString registro = Relatorio.Erros.filter(QStringLiteral("(id %1 na plataforma)").arg(c.p.Id)).join("");
        EXPECT_TRUE(registro.contains(QStringLiteral("Pedido P%1 recusado: ").arg(c.p.Id)) &&
                    registro.contains(QLatin1String(c.recusa)))
            << onde.toStdString() << ": " << Relatorio.Erros.join("\n").toStdString();
    }
    EXPECT_EQ(Relatorio.Erros.size(), casos.size() - importados);
    // A telephone beyond the customer's column is kept cut, never refused.
    EXPECT_EQ(LocalValue("select count(*) from cliente where telefone = '77777777777777'").toInt(), 1);
    // The texts arrive without their U+0000.
    EXPECT_EQ(LocalValue("select razaosocialnome || '|' || telefone || '|' || cep || '|' || logradouro || '|' || "
                         "bairro || '|' || complemento || '|' || email from cliente where telefone = '(11)95555-5555'")
                  .toString(),
              "Nulo Nome|(11)95555-5555|01310-10|Rua Nula|Bairro Nulo|Apto nulo|nulo@example.com");
    EXPECT_EQ(LocalValue("select e.observacoes || '|' || pe.observacoes || '|' || e.tipo || '|' || "
                         "coalesce(c.codcidade, 0) from entrega e join produtoentrega pe on pe.codentrega = "
                         "e.codentrega join cliente c on c.codcliente = e.codcliente where c.telefone = '(11)95555-5555'")
                  .toString(),
              "Obs nula COD SITE: NUL1|Item nulo\r\n+ Bacon nulo\r\n|ENTREGA|1");
    EXPECT_EQ(LocalValue("select razaosocialnome from cliente where razaosocialnome like 'D''%'").toString(),
              "D'Ávila \"Zé\" \\   Ltda 😀");
    EXPECT_EQ(LocalValue("select razaosocialnome from cliente where razaosocialnome like '<a%'").toString(),
              "<a href=\"http://example.com/\">Clique</a><b>aqui</b>");
    EXPECT_EQ(LocalValue("select observacoes from produtoentrega where observacoes like 'Sem%'").toString(),
              "Sem 'sal' \\n 😀\r\n+ Queijo 'extra'\r\n");
    EXPECT_EQ(LocalValue("select length(observacoes) from entrega where codigopedidotarunedelivery = 502").toInt(), 199);
    EXPECT_EQ(LocalValue("select max(length(observacoes)) from produtoentrega").toInt(), 5000);
    EXPECT_EQ(Contar("select count(*) from produtoentrega where observacoes like '%+ Adicional 50\r\n'"), 1);
    EXPECT_DOUBLE_EQ(LocalValue("select quantidade from produtoentrega where quantidade > 1000").toDouble(), 1e11);
    EXPECT_DOUBLE_EQ(LocalValue("select valorunitario from produtoentrega where quantidade = 0").toDouble(), 10);
    // Each imported order has its customer; a refused one left none.
    EXPECT_EQ(Contar("select count(*) from cliente"), importados);

    // A refused order stays pending, and is refused again, alone: each one
    // told in the memo again, with its reason, recorded in the error log once.
    Relatorio.Erros.clear();
    Relatorio.Memos.clear();
    PassarRestaurante();
    EXPECT_TRUE(Relatorio.Erros.isEmpty()) << Relatorio.Erros.join("\n").toStdString();
    for (const auto& c : casos) {
        if (!c.recusa)
            continue;
        const QStringList ditas =
            Relatorio.Memos.filter(QStringLiteral(" - Pedido P%1 ficou pendente:\r\n").arg(c.p.Id));
        EXPECT_TRUE(ditas.size() == 1 && ditas[0].contains(QStringLiteral("Pedido P%1 recusado: ").arg(c.p.Id)) &&
                    ditas[0].contains(QLatin1String(c.recusa)))
            << c.name << " (" << c.p.Id << "): " << Relatorio.Memos.join("\n").toStdString();
    }
    EXPECT_EQ(Relatorio.Memos.size(), casos.size() - importados) << Relatorio.Memos.join("\n").toStdString();
    EXPECT_EQ(Contar("select count(*) from entrega"), importados);
}

// The memo names the order whose telephone the customer keeps cut, with its
// full number.
TEST_F(RestauranteTest, ATelephoneBeyondTheColumnIsImportedAndTold)
{
    PedidoPlataforma p;
    p.Id = 90;
    p.Codigo = "T90";
    p.Telefone = QString(20, u'7');
    InserirPedido(p);
    PassarRestaurante();
    ASSERT_TRUE(Erro.isEmpty()) << Erro.toStdString();
    EXPECT_TRUE(Enviado(90));
    EXPECT_TRUE(Relatorio.UltimoMemo.contains("Pedido T90: o telefone \"77777777777777777777\" não cabe no cadastro "
                                              "do cliente (até 14 caracteres) e foi gravado como \"77777777777777\""))
        << Relatorio.UltimoMemo.toStdString();
    EXPECT_TRUE(Relatorio.Erros.isEmpty()) << Relatorio.Erros.join("\n").toStdString();
}

TEST_F(RestauranteTest, ProductLinkVanishingAfterValidationDiverges)
{
    PedidoPlataforma p;
    p.Id = 600;
    p.Codigo = "DV1";
    p.Itens = {ItemPlataforma{101, 1, 10, "Não", "Pizza", {}}, ItemPlataforma{102, 1, 5, "Não", "Refri", {}}};
    InserirPedido(p);
    // Between the check and the read of the lines written.
    Importador->InjetarFalha = [this](const QString& passo) {
        if (passo == "conferido")
            Platform("update ws_itens set codigo_orvalis = 0 where id = 102");
    };
    PassarRestaurante();
    EXPECT_TRUE(Erro.isEmpty()) << Erro.toStdString();
    EXPECT_FALSE(Enviado(600));
    EXPECT_EQ(Contar("select count(*) from entrega"), 0);
    EXPECT_EQ(Contar("select count(*) from pagamentoparcial"), 0);
    EXPECT_EQ(Contar("select count(*) from produtoentrega"), 0);
    EXPECT_EQ(Contar("select count(*) from cliente"), 0);  // the customer went with its order
    EXPECT_EQ(Relatorio.UltimaSituacaoPedidos, "Pedido DV1 com divergência de itens");
    EXPECT_TRUE(Relatorio.UltimoMemo.endsWith(
        " - Pedido DV1 com divergência de itens na importação (cabeçalho não importado)"));

    // Linked again: the next pass imports it.
    Importador->InjetarFalha = nullptr;
    Platform("update ws_itens set codigo_orvalis = 2 where id = 102");
    PassarRestaurante();
    EXPECT_TRUE(Enviado(600));
    EXPECT_EQ(Contar("select count(*) from produtoentrega"), 2);
    EXPECT_EQ(Contar("select count(*) from cliente"), 1);
}

// Rows that already stood under the key the new delivery got make its count
// differ; they go with the divergent order, and the next pass imports it.
// Whatever the key: a sequence started at its minimum hands out 0 and below.
TEST_F(RestauranteTest, DivergentCountRemovesWhatStoodUnderTheKey)
{
    const qlonglong proxima =
        LocalValue("select case when is_called then last_value + 1 else last_value end from entrega_codentrega_seq")
            .toLongLong();
    const auto repor = qScopeGuard([this, proxima] {
        try {
            Local(QStringLiteral("alter sequence entrega_codentrega_seq minvalue 1 restart with %1").arg(proxima));
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    });
    Local("alter sequence entrega_codentrega_seq minvalue -2147483648");
    int id = 610;
    for (int chave : {5001, 0, std::numeric_limits<int32_t>::min()}) {
        SCOPED_TRACE(chave);
        Local(QStringLiteral("select setval('entrega_codentrega_seq', %1, false)").arg(chave));
        Local(QStringLiteral("insert into produtoentrega (codentrega, codproduto, quantidade) values (%1, 3, 9)")
                  .arg(chave));
        Local(QStringLiteral("insert into pagamentoparcial (codentrega, valorpago) values (%1, 9)").arg(chave));
        PedidoPlataforma p;
        p.Id = ++id;
        p.Codigo = QStringLiteral("DV%1").arg(id);
        InserirPedido(p);
        PassarRestaurante();
        ASSERT_TRUE(Erro.isEmpty()) << Erro.toStdString();
        EXPECT_FALSE(Enviado(id));
        EXPECT_EQ(Relatorio.UltimaSituacaoPedidos, QStringLiteral("Pedido DV%1 com divergência de itens").arg(id));
        EXPECT_EQ(Contar(QStringLiteral("select count(*) from produtoentrega where codentrega = %1").arg(chave)), 0);
        EXPECT_EQ(Contar(QStringLiteral("select count(*) from pagamentoparcial where codentrega = %1").arg(chave)), 0);
        EXPECT_EQ(Contar(QStringLiteral("select count(*) from entrega where codigopedidotarunedelivery = %1")
                             .arg(id)),
                  0);

        PassarRestaurante();
        EXPECT_TRUE(Enviado(id));
        EXPECT_EQ(Contar(QStringLiteral("select count(*) from produtoentrega pe join entrega e on e.codentrega = "
                                        "pe.codentrega where e.codigopedidotarunedelivery = %1")
                             .arg(id)),
                  1);
    }
}

// A delivery already written for a pending order counts as its import only
// when every item of the order stands under it.
TEST_F(RestauranteTest, ExistingDeliveryTakenOnlyWithAllItsItems)
{
    PedidoPlataforma p;
    p.Id = 620;
    p.Codigo = "EX1";
    p.Itens = {ItemPlataforma{101, 1, 10, "Não", "Pizza", {}}, ItemPlataforma{102, 1, 5, "Não", "Refri", {}}};
    InserirPedido(p);
    Local("insert into entrega (codentrega, tipo, status, codigopedidotarunedelivery) values (40, 'ENTREGA', 'Aberta', 620)");
    Local("insert into produtoentrega (codentrega, codproduto, quantidade) values (40, 1, 1)");
    PassarRestaurante();
    ASSERT_TRUE(Erro.isEmpty()) << Erro.toStdString();
    EXPECT_FALSE(Enviado(620));
    EXPECT_EQ(Relatorio.UltimaSituacaoPedidos, "Pedido EX1 já existe localmente com divergência de itens");
    EXPECT_TRUE(Relatorio.UltimoMemo.endsWith(" - Pedido EX1 já existe localmente (entrega 40) com 1 de 2 itens; não foi "
                                              "marcado como enviado"))
        << Relatorio.UltimoMemo.toStdString();
    EXPECT_EQ(Contar("select count(*) from entrega"), 1);

    Local("insert into produtoentrega (codentrega, codproduto, quantidade) values (40, 2, 1)");
    PassarRestaurante();
    EXPECT_TRUE(Enviado(620));
    EXPECT_EQ(Contar("select count(*) from entrega"), 1);
}

// The same number sent in any of its forms finds the one customer.
TEST_F(RestauranteTest, OneCustomerWhateverTheTelephoneForm)
{
    const char* formas[] = {"11987654321", "5511987654321", "+55 (11) 98765-4321", "011987654321", "(11) 98765-4321"};
    int id = 630;
    for (const char* forma : formas) {
        PedidoPlataforma p;
        p.Id = id++;
        p.Telefone = QString::fromLatin1(forma);
        InserirPedido(p);
    }
    PassarRestaurante();
    ASSERT_TRUE(Erro.isEmpty()) << Erro.toStdString();
    EXPECT_EQ(Linhas("select telefone from cliente"), (QList<QVariantList>{{"(11)98765-4321"}}));
    EXPECT_EQ(Contar("select count(*) from entrega"), 5);
}

TEST_F(RestauranteTest, DailyNumbers)
{
    const struct {
        const char* name;
        bool unificada, zerarEntrega, zerarBalcao, doSite;
        QList<const char*> tipos;  // "true" = ENTREGA, "false" = BALCAO
        QList<QVariantList> esperado;  // per delivery: entrega, balcao
        bool flagEntregaDepois, flagBalcaoDepois;
    } cases[] = {
        {"entrega sem zerar", false, false, false, false, {"true", "true"}, {{6, {}}, {7, {}}}, false, false},
        {"balcao sem zerar", false, false, false, false, {"false"}, {{{}, 4}}, false, false},
        {"unificada sem zerar", true, false, false, false, {"false", "true"}, {{8, 8}, {9, 9}}, false, false},
        {"entrega zerar", false, true, false, false, {"true", "true", "true"}, {{1, {}}, {2, {}}, {3, {}}}, false, false},
        {"balcao zerar", false, false, true, false, {"false", "false"}, {{{}, 1}, {{}, 2}}, false, false},
        {"entrega zerar so balcao marcado", false, false, true, false, {"true"}, {{6, {}}}, false, true},
        {"unificada zerar", true, true, true, false, {"true", "false"}, {{1, 1}, {2, 2}}, false, false},
        {"do site", false, true, false, true, {"true", "false"}, {{41, {}}, {{}, 42}}, false, false},
        {"do site unificada", true, false, false, true, {"false"}, {{41, 41}}, false, false},
    };
    int id = 700;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Local("delete from produtoentrega; delete from pagamentoparcial; delete from entrega");
        // History: the newest ENTREGA carries 5, the newest BALCAO 3, the
        // newest of all 7.
        Local("insert into entrega (tipo, sequenciadiariaentrega, sequenciadiariabalcao) values "
              "('ENTREGA', 5, null), ('BALCAO', null, 3), ('ENTREGA', 7, 7)");
        if (!c.unificada)
            Local("update entrega set sequenciadiariaentrega = 5 where sequenciadiariaentrega = 7");
        auto b = [](bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); };
        Config1(QStringLiteral("sequenciaunificada = %1, zerarsequenciadiaria = %2, zerarsequenciadiariabalcao = %3")
                    .arg(b(c.unificada), b(c.zerarEntrega), b(c.zerarBalcao)));
        Config2(QStringLiteral("zerasequenciadiariadeliveryerestaurante = %1").arg(b(c.doSite)));
        QList<int> ids;
        for (int k = 0; k < c.tipos.size(); ++k) {
            PedidoPlataforma p;
            p.Id = id++;
            p.Opcao = QString::fromLatin1(c.tipos[k]);
            p.Sequencial = 41 + k;
            InserirPedido(p);
            ids << p.Id;
        }
        PassarRestaurante();
        ASSERT_TRUE(Erro.isEmpty()) << Erro.toStdString();
        for (int k = 0; k < ids.size(); ++k) {
            const auto row = Linhas(QStringLiteral("select sequenciadiariaentrega, sequenciadiariabalcao from entrega "
                                                   "where codigopedidotarunedelivery = %1").arg(ids[k]));
            ASSERT_EQ(row.size(), 1);
            const QVariantList& exp = c.esperado[k];
            EXPECT_EQ(row[0][0].isNull() ? QVariant() : QVariant(row[0][0].toInt()), exp[0]) << k;
            EXPECT_EQ(row[0][1].isNull() ? QVariant() : QVariant(row[0][1].toInt()), exp[1]) << k;
        }
        EXPECT_EQ(LocalValue("select zerarsequenciadiaria from configuracao").toBool(), c.flagEntregaDepois);
        EXPECT_EQ(LocalValue("select zerarsequenciadiariabalcao from configuracao").toBool(), c.flagBalcaoDepois);
    }
}

// The restart flags are read under the numbering lock for every order: one
// set by another session between two orders of the same pass restarts the
// next order's number (and is spent by it), whichever type it numbers.
TEST_F(RestauranteTest, ARestartSetElsewhereMidPassIsTakenByTheNextOrder)
{
    const struct {
        const char* nome;
        const char* opcao;      // the platform's delivery option
        const char* flag;       // the restart flag another session sets
        const char* coluna;     // the number the type takes
    } casos[] = {
        {"delivery", "true", "zerarsequenciadiaria", "sequenciadiariaentrega"},
        {"counter", "false", "zerarsequenciadiariabalcao", "sequenciadiariabalcao"},
    };
    int id = 1600;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Local("delete from produtoentrega; delete from pagamentoparcial; delete from entrega");
        Local("insert into entrega (tipo, sequenciadiariaentrega, sequenciadiariabalcao) values ('ENTREGA', 5, null), "
              "('BALCAO', null, 5)");
        Config1("sequenciaunificada = false, zerarsequenciadiaria = false, zerarsequenciadiariabalcao = false");
        const int primeiro = id;
        for (int k = 0; k < 2; ++k) {
            PedidoPlataforma p;
            p.Id = id++;
            p.Telefone = QStringLiteral("1197%1").arg(p.Id, 7, 10, QLatin1Char('0'));
            p.Opcao = QString::fromLatin1(c.opcao);
            InserirPedido(p);
        }
        // After the first order's commit, before the second begins.
        bool marcou = false;
        Importador->InjetarFalha = [&](const QString& passo) {
            if (passo == "flag" && !marcou) {
                marcou = true;
                Config1(QStringLiteral("%1 = true").arg(QLatin1String(c.flag)));
            }
        };
        PassarRestaurante();
        Importador->InjetarFalha = nullptr;
        ASSERT_TRUE(Erro.isEmpty()) << Erro.toStdString();
        ASSERT_TRUE(marcou);
        const QString numeros = QStringLiteral("select %1 from entrega where codigopedidotarunedelivery in (%2, %3) "
                                               "order by codigopedidotarunedelivery")
                                    .arg(QLatin1String(c.coluna))
                                    .arg(primeiro)
                                    .arg(primeiro + 1);
        EXPECT_EQ(Linhas(numeros), (QList<QVariantList>{{6}, {1}}));
        EXPECT_FALSE(LocalValue(QStringLiteral("select %1 from configuracao").arg(QLatin1String(c.flag))).toBool());
    }
}

// The pass keeps its statements from one pass to the next, but not the
// settings: each pass imports by the settings as they are when it starts.
TEST_F(RestauranteTest, ASettingsChangeReachesTheNextPass)
{
    const struct {
        const char* config1;
        const char* config2;
        QVariantList numeros;  // sequenciadiariaentrega, sequenciadiariabalcao
        const char* status;
        const char* nota;
    } passes[] = {
        {"sequenciaunificada = false", "importardositeesalvarcomofechada = false, identificacaoacrescimo = '+'",
         {1, {}}, "Aberta", "+ Bacon"},
        {"sequenciaunificada = true", "importardositeesalvarcomofechada = true, identificacaoacrescimo = 'ADD'",
         {2, 2}, "Fechada", "ADD Bacon"},
        {"sequenciaunificada = false", "importardositeesalvarcomofechada = false, identificacaoacrescimo = '+'",
         {3, {}}, "Aberta", "+ Bacon"},
    };
    int id = 1700;
    for (const auto& passe : passes) {
        SCOPED_TRACE(id);
        Config1(passe.config1);
        Config2(passe.config2);
        PedidoPlataforma p;
        p.Id = id++;
        p.Itens = {ItemPlataforma{101, 1, 25, "Não", "Pizza", {"Bacon"}}};
        InserirPedido(p);
        PassarRestaurante();
        ASSERT_TRUE(Erro.isEmpty()) << Erro.toStdString();
        const auto e = Linhas(QStringLiteral("select sequenciadiariaentrega, sequenciadiariabalcao, status, "
                                             "(select observacoes from produtoentrega pe where pe.codentrega = "
                                             "e.codentrega) from entrega e where codigopedidotarunedelivery = %1")
                                  .arg(p.Id));
        ASSERT_EQ(e.size(), 1);
        EXPECT_EQ(e[0][0].isNull() ? QVariant() : QVariant(e[0][0].toInt()), passe.numeros[0]);
        EXPECT_EQ(e[0][1].isNull() ? QVariant() : QVariant(e[0][1].toInt()), passe.numeros[1]);
        EXPECT_EQ(e[0][2].toString(), QString::fromLatin1(passe.status));
        EXPECT_EQ(e[0][3].toString(), QString::fromLatin1(passe.nota) + "\r\n");
    }
}

TEST_F(RestauranteTest, ItemNotes)
{
    const struct {
        const char* nome;
        const char* catalogo;
        const char* obs;
        QStringList adicionais;
        const char* esperado;
    } cases[] = {
        {"Pizza >> Grande", "Pizza", "Não", {}, "OBS: Pizza >> Grande\r\n"},  // name changed: the whole name
        {"Pizza >> Grande", "Pizza >> Grande", "Não", {}, "OBS: Grande\r\n"},
        {"Pizza >> Grande", "Pizza >> Grande", "", {}, "OBS: Grande - \r\n"},
        {"Pizza >> Grande", "Pizza >> Grande", "Bem passada", {"Bacon"}, "OBS: Grande - Bem passada\r\n+ Bacon\r\n"},
        {"Pizza", "Pizza", "Não", {}, ""},
        {"Pizza", "Pizza", "Não", {"Bacon"}, "+ Bacon\r\n"},
    };
    int id = 800;
    for (const auto& c : cases) {
        Platform(QStringLiteral("update ws_itens set nome_item = '%1' where id = 101").arg(QString::fromUtf8(c.catalogo)));
        PedidoPlataforma p;
        p.Id = id++;
        p.Itens = {ItemPlataforma{101, 1, 10, QString::fromUtf8(c.obs), QString::fromUtf8(c.nome), c.adicionais}};
        InserirPedido(p);
        PassarRestaurante();
        EXPECT_EQ(LocalValue(QStringLiteral("select pe.observacoes from produtoentrega pe join entrega e on "
                                            "e.codentrega = pe.codentrega where e.codigopedidotarunedelivery = %1")
                                 .arg(p.Id)).toString(),
                  QString::fromUtf8(c.esperado))
            << c.nome << " / " << c.obs;
    }
    // An empty add-on label: each line starts with a blank.
    Config2("identificacaoacrescimo = ''");
    PedidoPlataforma p;
    p.Id = id;
    p.Itens = {ItemPlataforma{101, 1, 10, "Não", "Pizza", {"Bacon"}}};
    InserirPedido(p);
    PassarRestaurante();
    EXPECT_EQ(LocalValue(QStringLiteral("select pe.observacoes from produtoentrega pe join entrega e on e.codentrega = "
                                        "pe.codentrega where e.codigopedidotarunedelivery = %1").arg(p.Id)).toString(),
              " Bacon\r\n");
}

TEST_F(RestauranteTest, UnmappedPaymentAndNotesForms)
{
    PedidoPlataforma p;
    p.Id = 900;
    p.Codigo = "XY";
    p.Forma = "Vale refeição";  // no mapping for the account
    p.Observacao = "*Não informado*";
    p.ValorTroco = 0;
    InserirPedido(p);
    Config2("importardositeesalvarcomofechada = true, naoimprimirimportacaodelivery = true");
    PassarRestaurante();
    const auto e = Linhas("select observacoes, status, troco from entrega");
    ASSERT_EQ(e.size(), 1);
    EXPECT_EQ(e[0][0].toString(), "COD SITE: XY");
    EXPECT_EQ(e[0][1].toString(), "Fechada");
    const auto pg = Linhas("select codformapagamento, valorpago, descformapgto from pagamentoparcial");
    EXPECT_EQ(pg[0][0].toInt(), 0);
    EXPECT_DOUBLE_EQ(pg[0][1].toDouble(), 30);
    EXPECT_EQ(pg[0][2].toString(), "");
    EXPECT_EQ(LocalValue("select impressao from produtoentrega").toString(), "1");  // held from printing
}

TEST_F(RestauranteTest, CustomerMatchedByTelephone)
{
    Local("insert into cliente (codcliente, razaosocialnome, telefone, codcidade, datacadastro) values "
          "(70, 'Antigo', '(11)8765-4321', 2, '2020-01-01'), (71, 'Sem fone', null, 1, '2020-01-01')");
    PedidoPlataforma p;
    p.Id = 950;
    p.Nome = "Novo%20Nome";
    p.Telefone = "11987654321";  // 11 digits: the 10-digit form matches
    InserirPedido(p);
    PassarRestaurante();
    EXPECT_EQ(Contar("select count(*) from cliente"), 2);
    const auto c = Linhas("select razaosocialnome, observacao, telefone, codcidade, datacadastro from cliente where "
                          "codcliente = 70");
    EXPECT_EQ(c[0][0].toString(), "Novo Nome");
    EXPECT_EQ(c[0][1].toString(), "Novo Nome");
    EXPECT_EQ(c[0][2].toString(), "(11)98765-4321");
    EXPECT_EQ(c[0][3].toInt(), 2);  // kept
    EXPECT_EQ(c[0][4].toDateTime().date(), QDate(2020, 1, 1));
    EXPECT_EQ(LocalValue("select codcliente from entrega").toInt(), 70);
}

// Two customers of the order's number, one in each of its forms: the pass
// updates the one the table holds first, as it always did, also on a shop
// large enough that the planner reads the telephone's index, whose order (by
// the digits) and the keys' order both name the other.
TEST_F(RestauranteTest, OfTwoCustomersOfTheNumberTheFirstTheTableHoldsIsTaken)
{
    Local("insert into cliente (razaosocialnome, telefone, datacadastro) select 'Outro ' || g, '(21)' || "
          "lpad(cast(g as text), 8, '0'), '2020-01-01' from generate_series(1, 20000) as g");
    // Stored first, with the higher key and the digits that sort last.
    Local("insert into cliente (codcliente, razaosocialnome, telefone, datacadastro) values "
          "(90002, 'Primeiro', '(11)98765-4321', '2020-01-01')");
    Local("insert into cliente (codcliente, razaosocialnome, telefone, datacadastro) values "
          "(90001, 'Segundo', '(11)8765-4321', '2020-01-01')");
    Local("analyze cliente");
    PedidoPlataforma p;
    p.Id = 955;
    p.Nome = "Novo%20Nome";
    p.Telefone = "11987654321";
    InserirPedido(p);
    PassarRestaurante();
    ASSERT_TRUE(Erro.isEmpty()) << Erro.toStdString();
    EXPECT_EQ(LocalValue("select codcliente from entrega where codigopedidotarunedelivery = 955").toInt(), 90002);
    EXPECT_EQ(Linhas("select razaosocialnome from cliente where codcliente in (90001, 90002) order by codcliente"),
              (QList<QVariantList>{{"Segundo"}, {"Novo Nome"}}));
    EXPECT_EQ(Contar("select count(*) from cliente"), 20002);
}

TEST_F(RestauranteTest, CancellationsOnePerPassAndFlagOnlyForImported)
{
    for (int id : {1001, 1002}) {
        PedidoPlataforma p;
        p.Id = id;
        InserirPedido(p);
    }
    PassarRestaurante();
    ASSERT_TRUE(Enviado(1001) && Enviado(1002));
    Platform("update ws_pedidos set status = 'Cancelado', enviado = 0 where id in (1001, 1002)");
    PassarRestaurante();
    EXPECT_EQ(Contar("select count(*) from entrega where status = 'Cancelada'"), 1);
    PassarRestaurante();
    EXPECT_EQ(Contar("select count(*) from entrega where status = 'Cancelada'"), 2);
    EXPECT_TRUE(Enviado(1001) && Enviado(1002));

    // Imported but never flagged (the flag failed): flagged, nothing written.
    Platform("update ws_pedidos set status = 'Aberto', enviado = 0 where id = 1001");
    PassarRestaurante();
    EXPECT_TRUE(Enviado(1001));
    EXPECT_EQ(Contar("select count(*) from entrega"), 2);
}

TEST_F(RestauranteTest, NothingWrittenWithoutSwitchOrWithInvalidItems)
{
    PedidoPlataforma p;
    p.Id = 1100;
    InserirPedido(p);
    Config2("importaraberto = false");
    PassarRestaurante();
    EXPECT_FALSE(Enviado(1100));
    EXPECT_EQ(Contar("select count(*) from entrega"), 0);
    EXPECT_EQ(Contar("select count(*) from cliente"), 0);

    Config2("importarfinalizado = true");
    PedidoPlataforma q;
    q.Id = 1101;
    q.Codigo = "INV";
    q.Itens = {ItemPlataforma{101, 1, 1, "Não", "Pizza", {}}, ItemPlataforma{999, 1, 1, "Não", "", {}},
               ItemPlataforma{102, 1, 1, "Não", "Refri", {}}};
    Platform("update ws_itens set codigo_orvalis = 77 where id = 102");
    InserirPedido(q);
    PassarRestaurante();
    EXPECT_FALSE(Enviado(1101));
    EXPECT_EQ(Relatorio.UltimaSituacaoPedidos,
              "Pedido INV: Item \"Item ID 999\" não possui código Orvalis na nuvem; Item \"Refri\" com código Orvalis 77 "
              "não existe no banco PostgreSQL");
    EXPECT_TRUE(Relatorio.UltimoMemo.contains("Pedido INV:"));
    EXPECT_EQ(Contar("select count(*) from entrega where codigopedidotarunedelivery = 1101"), 0);
}

// An order the platform cancelled before the shop held it is never an open
// delivery nor pending for ever. The restaurant pass writes it as it writes an
// order (customer, header, payment), "Cancelada" from its first write and
// without items whatever they are, and flags it in that pass, which goes on
// to the next order; the back-office pass flags it once with nothing written,
// and no pass lists it again. Each is recorded once in the error log by its
// number; the memo names the one, or says how many. Where the shop takes no
// status, the restaurant pass leaves it pending, as ever.
TEST_F(RestauranteTest, AnOrderCancelledBeforeTheShopHeldItIsNeverOpenNorPendingForEver)
{
    // Every status a delivery was written with, and every change of a flag.
    const auto limpar = qScopeGuard([this] {
        Local("drop trigger if exists teste_status on entrega");
        Local("drop table if exists teste_status");
        Platform("drop trigger if exists teste_flags");
        Platform("drop table if exists teste_flags");
    });
    Local("create table teste_status (codigo int, status text)");
    Local("create or replace function teste_status() returns trigger language plpgsql as $$ begin insert into "
          "teste_status values (new.codigopedidotarunedelivery, new.status); return new; end $$");
    Local("create trigger teste_status after insert or update on entrega for each row execute function "
          "teste_status()");
    Platform("create table teste_flags (id int, enviado int)");
    Platform("create trigger teste_flags after update on ws_pedidos for each row insert into teste_flags (id, "
             "enviado) select new.id, new.enviado from dual where new.enviado <> old.enviado");

    enum class Modo { Restaurante, Retaguarda };
    const struct {
        const char* nome;
        Modo modo;
        const char* config2;
        bool itemLigado;
        bool tomado;  // false: left pending and unwritten, as ever
    } casos[] = {
        {"restaurant", Modo::Restaurante, "importaraberto = true", true, true},
        {"restaurant, an item linked to no product", Modo::Restaurante, "importaraberto = true", false, true},
        {"restaurant, deliveries saved closed", Modo::Restaurante,
         "importaraberto = true, importardositeesalvarcomofechada = true", true, true},
        {"restaurant, no status imported", Modo::Restaurante, "importaraberto = false", true, false},
        {"back-office", Modo::Retaguarda, "importaraberto = false", true, true},
        {"back-office, an item linked to no product", Modo::Retaguarda, "importaraberto = false", false, true},
    };
    int id = 2000;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        for (const char* t : {"produtoentrega", "pagamentoparcial", "entrega", "cliente", "teste_status"})
            Local(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        Platform("update ws_pedidos set enviado = 1");
        Platform("delete from teste_flags");
        Config2("importardositeesalvarcomofechada = false, importaremandamento = false, importarfinalizado = false");
        Config2(QLatin1String(c.config2));
        Relatorio = {};
        const bool restaurante = c.modo == Modo::Restaurante;
        auto passar = [&] { restaurante ? PassarRestaurante() : PassarRetaguarda(); };

        // The cancelled order first, then an open one the same pass imports.
        PedidoPlataforma cancelado;
        cancelado.Id = id += 10;
        cancelado.Status = QStringLiteral("Cancelado");
        if (!c.itemLigado)
            cancelado.Itens << ItemPlataforma{999, 1, 1, "Não", "Suco", {}};
        InserirPedido(cancelado);
        PedidoPlataforma aberto;
        aberto.Id = id + 1;
        aberto.Telefone = QStringLiteral("11955550000");
        InserirPedido(aberto);

        passar();
        ASSERT_TRUE(Erro.isEmpty()) << Erro.toStdString();
        // Taken whenever the shop takes a status, as the cancelled one is.
        EXPECT_EQ(Enviado(aberto.Id), c.tomado);
        const QString registro = QStringLiteral("Importa%1: Pedido P%2 (id %2 na plataforma) cancelado na plataforma "
                                                "antes de ser importado: ")
                                     .arg(restaurante ? "Restaurante" : "Retaguarda")
                                     .arg(cancelado.Id);
        if (!c.tomado) {
            EXPECT_FALSE(Enviado(cancelado.Id));
            EXPECT_EQ(Contar(QStringLiteral("select count(*) from entrega where codigopedidotarunedelivery = %1")
                                 .arg(cancelado.Id)),
                      0);
            EXPECT_EQ(Relatorio.Erros.filter(registro).size(), 0);
            continue;
        }
        EXPECT_TRUE(Enviado(cancelado.Id));
        EXPECT_EQ(PlatformValue(QStringLiteral("select group_concat(enviado) from teste_flags where id = %1")
                                    .arg(cancelado.Id))
                      .toString(),
                  "1");
        for (const TPedidoPlataforma& pendente : Importador->PedidosPendentes(1))
            EXPECT_NE(pendente.Id, cancelado.Id);
        // The customer of the open order, and of the cancelled one in
        // restaurant mode.
        EXPECT_EQ(Contar("select count(*) from cliente"), restaurante ? 2 : 1);
        EXPECT_EQ(Contar(QStringLiteral("select count(*) from pedidovenda where codigopedidotarunedelivery = %1")
                             .arg(cancelado.Id)),
                  0);
        QString memo;
        if (restaurante) {
            const QList<QVariantList> entrega =
                Linhas(QStringLiteral("select codentrega, status, (select count(*) from produtoentrega i where "
                                      "i.codentrega = e.codentrega), (select count(*) from pagamentoparcial g where "
                                      "g.codentrega = e.codentrega), codcliente is not null from entrega e where "
                                      "codigopedidotarunedelivery = %1")
                           .arg(cancelado.Id));
            if (entrega.size() != 1) {
                ADD_FAILURE() << entrega.size() << " deliveries";
                continue;
            }
            EXPECT_EQ(entrega[0].mid(1), (QVariantList{"Cancelada", 0, 1, true}));
            // Never written otherwise.
            EXPECT_EQ(Linhas(QStringLiteral("select status from teste_status where codigo = %1").arg(cancelado.Id)),
                      (QList<QVariantList>{{"Cancelada"}}));
            memo = QStringLiteral("gravado como entrega %1, já cancelada").arg(entrega[0][0].toInt());
        } else {
            EXPECT_EQ(Contar(QStringLiteral("select count(*) from entrega where codigopedidotarunedelivery = %1")
                                 .arg(cancelado.Id)),
                      0);
            memo = QStringLiteral("marcado como enviado, sem nada gravado");
        }
        EXPECT_EQ(Relatorio.Erros.filter(registro).size(), 1) << Relatorio.Erros.join('\n').toStdString();
        EXPECT_TRUE(Relatorio.Erros.contains(registro + memo)) << Relatorio.Erros.join('\n').toStdString();
        EXPECT_EQ(Relatorio.Memos.filter(QStringLiteral(" - Pedido P%1 cancelado na plataforma antes de ser importado: "
                                                        "%2.")
                                             .arg(cancelado.Id)
                                             .arg(memo))
                      .size(),
                  1)
            << Relatorio.Memos.join('\n').toStdString();

        // Once taken, no pass meets it again.
        Platform("update ws_pedidos set enviado = 0 where id = " + QString::number(aberto.Id));
        passar();
        ASSERT_TRUE(Erro.isEmpty()) << Erro.toStdString();
        EXPECT_EQ(Relatorio.Erros.filter(registro).size(), 1);
        EXPECT_EQ(Contar(QStringLiteral("select count(*) from teste_status where codigo = %1").arg(cancelado.Id)),
                  restaurante ? 1 : 0);
        EXPECT_EQ(PlatformValue(QStringLiteral("select count(*) from teste_flags where id = %1").arg(cancelado.Id))
                      .toInt(),
                  1);
    }

    // Several in one pass: each recorded by its number, the memo says how many.
    for (const Modo modo : {Modo::Restaurante, Modo::Retaguarda}) {
        const bool restaurante = modo == Modo::Restaurante;
        SCOPED_TRACE(restaurante ? "several, restaurant" : "several, back-office");
        Config2("importaraberto = true");
        Platform("update ws_pedidos set enviado = 1");
        Relatorio = {};
        QList<int> ids;
        for (int k = 0; k < 3; ++k) {
            PedidoPlataforma p;
            p.Id = id += 10;
            p.Status = QStringLiteral("Cancelado");
            p.Telefone = QStringLiteral("1196666%1").arg(p.Id);
            ids << InserirPedido(p);
        }
        restaurante ? PassarRestaurante() : PassarRetaguarda();
        ASSERT_TRUE(Erro.isEmpty()) << Erro.toStdString();
        for (int pedido : ids) {
            EXPECT_TRUE(Enviado(pedido)) << pedido;
            EXPECT_EQ(Relatorio.Erros.filter(QStringLiteral(": Pedido P%1 (id %1 na plataforma) cancelado na "
                                                            "plataforma antes de ser importado: ")
                                                 .arg(pedido))
                          .size(),
                      1)
                << pedido;
        }
        EXPECT_EQ(Relatorio.Memos.filter("cancelados na plataforma").size(), 1)
            << Relatorio.Memos.join('\n').toStdString();
        EXPECT_TRUE(Relatorio.UltimoMemo.endsWith(
            QStringLiteral(" - 3 pedidos cancelados na plataforma antes de serem importados: %1; os números estão no "
                           "log de erros.")
                .arg(restaurante ? "gravados como entregas já canceladas"
                                 : "marcados como enviados, sem nada gravado")))
            << Relatorio.UltimoMemo.toStdString();
    }
}

// The item check reads the lines of the orders the pass listed, and no
// others: an order of another status, not flagged, may hold any number of
// lines and none of them is read, as the platform counts the rows its
// session read.
TEST_F(RestauranteTest, TheItemCheckReadsNoOrderThePassDidNotList)
{
    PedidoPlataforma fora;
    fora.Id = 1150;
    fora.Status = QStringLiteral("Entregue");
    fora.Itens.clear();
    constexpr int kLinhasFora = 300;
    for (int k = 0; k < kLinhasFora; ++k)
        fora.Itens << ItemPlataforma{101 + k % 3, 1, 1, "Não", "Linha", {}};
    InserirPedido(fora);
    PedidoPlataforma p;
    p.Id = 1151;
    InserirPedido(p);

    // Counted on the pass's own platform session, by the server.
    auto lidas = [this] {
        plat::TDBQuery q(&SvcNuvem);
        q.SetSQL("show session status like 'Rows_read'");
        q.Open();
        return q.FieldByName("Value").AsString().toLongLong();
    };
    const qint64 antes = lidas();
    PassarRestaurante();
    const qint64 depois = lidas();
    ASSERT_TRUE(Erro.isEmpty()) << Erro.toStdString();
    EXPECT_TRUE(Enviado(1151));
    EXPECT_FALSE(Enviado(1150));
    // The listing, the check, the lines written and the flag read a few rows;
    // the other order's lines alone would be hundreds.
    EXPECT_LT(depois - antes, kLinhasFora) << "rows read by the pass: " << depois - antes;
}

// An order flagged elsewhere between the pass's listing and its item check
// (a skip, "Passar Enviado") is checked by its own lines: never told it has
// none when it has some, and told its own reason when it has one.
TEST_F(RestauranteTest, AnOrderFlaggedAfterTheListingIsCheckedByItsOwnLines)
{
    const struct {
        const char* nome;
        int produto;          // its item's platform product
        const char* motivo;   // what it is told; none when its lines pass
    } casos[] = {
        {"lines that pass", 101, nullptr},
        {"an unlinked line", 999, "Item \"Sem Vinculo\" não possui código Orvalis na nuvem"},
    };
    int id = 1160;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Relatorio = {};
        PedidoPlataforma primeiro;
        primeiro.Id = ++id;
        primeiro.Telefone = QStringLiteral("1197%1").arg(id, 7, 10, QLatin1Char('0'));
        InserirPedido(primeiro);
        PedidoPlataforma flagrado;
        flagrado.Id = ++id;
        flagrado.Codigo = QStringLiteral("FL%1").arg(id);
        flagrado.Telefone = QStringLiteral("1197%1").arg(id, 7, 10, QLatin1Char('0'));
        flagrado.Itens = {ItemPlataforma{c.produto, 1, 25, "Não", "Sem Vinculo", {}}};
        InserirPedido(flagrado);

        const QList<TPedidoPlataforma> lista = Importador->PedidosPendentes(1);
        ASSERT_EQ(lista.size(), 2);
        Platform(QStringLiteral("update ws_pedidos set enviado = 1 where id = %1").arg(flagrado.Id));
        Importador->ImportarPedidosRestaurante(lista, Config(), 1, MyName(), Relatorio);

        EXPECT_TRUE(Enviado(primeiro.Id));
        const QString memo = Relatorio.Memos.join('\n');
        EXPECT_FALSE(memo.contains("não possui itens")) << memo.toStdString();
        if (c.motivo) {
            EXPECT_EQ(Relatorio.UltimaSituacaoPedidos,
                      QStringLiteral("Pedido FL%1: ").arg(flagrado.Id) + QString::fromUtf8(c.motivo));
        } else {
            EXPECT_FALSE(memo.contains(QStringLiteral("Pedido FL%1:").arg(flagrado.Id))) << memo.toStdString();
        }
    }
}

TEST_F(RestauranteTest, OrderListedTwiceIsHandledOnce)
{
    // A second payment row of the same name lists the order twice.
    Platform("insert into ws_formas_pagamento (user_id, f_pagamento, codigo_orvalis) values (1, 'Cartão', 2)");
    PedidoPlataforma p;
    p.Id = 1200;
    InserirPedido(p);
    ASSERT_EQ(Importador->PedidosPendentes(1).size(), 2);
    vt::SqlTrace::Recorder rec;
    PassarRestaurante();
    ASSERT_TRUE(Erro.isEmpty()) << Erro.toStdString();
    int insercoes = 0, marcas = 0;
    for (const auto& s : rec.Statements()) {
        // The delivery's insert carries its record of origin in one statement.
        insercoes += s.contains("insert into entrega (");
        marcas += s.startsWith("update ws_pedidos set enviado");
    }
    EXPECT_EQ(insercoes, 1);
    EXPECT_EQ(marcas, 1);
    EXPECT_EQ(Contar("select count(*) from entrega"), 1);
    EXPECT_TRUE(Enviado(1200));
}

TEST_F(RestauranteTest, OtherAccountsStayUntouched)
{
    PedidoPlataforma p;
    p.Id = 1300;
    p.UserId = 2;
    InserirPedido(p);
    PedidoPlataforma q;
    q.Id = 1301;
    InserirPedido(q);
    PassarRestaurante();
    EXPECT_FALSE(Enviado(1300));
    EXPECT_TRUE(Enviado(1301));
    EXPECT_EQ(Contar("select count(*) from entrega"), 1);
    // Even a flag aimed at another account's order is refused by its filter;
    // the skip says so and cancels nothing locally.
    Local("insert into entrega (codentrega, status, codigopedidotarunedelivery) values (77, 'Aberta', 1300)");
    EXPECT_THROW(Importador->PularPedido(1300, 1, MyName()), EPedidoRecusado);
    EXPECT_FALSE(Enviado(1300));
    EXPECT_EQ(LocalValue("select status from entrega where codentrega = 77").toString(), "Aberta");
    // An order already flagged is skipped all the same.
    EXPECT_EQ(Importador->PularPedido(1301, 1, MyName()).FalhaLocal, "");
}

// The last step of an order is the COMMIT itself: when the server refuses it
// (here a deferred check), nothing of the order stays, its customer
// included, the platform order is not flagged, and the next pass imports it
// once.
TEST_F(RestauranteTest, CommitRefusedLeavesTheOrderPending)
{
    Local("create function recusa_commit() returns trigger language plpgsql as $$ begin "
          "raise exception 'commit recusado'; end $$");
    Local("create constraint trigger recusa_commit after insert on entrega deferrable initially deferred "
          "for each row execute function recusa_commit()");
    TresPedidos(1400);
    PassarRestaurante();
    // The server's refusal is each order's own: all three are reported and
    // stay pending, and the pass itself ends normally.
    EXPECT_TRUE(Erro.isEmpty()) << Erro.toStdString();
    ASSERT_EQ(Relatorio.Erros.size(), 3);
    EXPECT_TRUE(Relatorio.Erros[0].contains("commit recusado")) << Relatorio.Erros[0].toStdString();
    EXPECT_TRUE(Relatorio.UltimoMemo.contains("commit recusado"));
    EXPECT_FALSE(Enviado(1400));
    EXPECT_EQ(Contar("select count(*) from cliente"), 0);
    EXPECT_EQ(Contar("select count(*) from entrega"), 0);
    EXPECT_EQ(Contar("select count(*) from produtoentrega"), 0);
    EXPECT_EQ(Contar("select count(*) from pagamentoparcial"), 0);

    Local("drop trigger recusa_commit on entrega");
    PassarRestaurante();
    ASSERT_TRUE(Erro.isEmpty()) << Erro.toStdString();
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(Enviado(1400 + k));
        EXPECT_EQ(Contar(QStringLiteral("select count(*) from entrega where codigopedidotarunedelivery = %1").arg(1400 + k)), 1);
    }
    EXPECT_EQ(Contar("select count(*) from produtoentrega"), 6);
    EXPECT_EQ(Linhas("select sequenciadiariaentrega from entrega order by sequenciadiariaentrega"),
              (QList<QVariantList>{{1}, {2}, {3}}));
}

// The payment step as it stood: the new delivery read back, its payment row
// appended from what it read, then its payment columns cleared. Here on a
// copy of an imported delivery (its platform link negated) that carries the
// cash value the step found before clearing it.
int PagamentoComoOPassoAntigo(plat::TDBConnection& local, int pedidoId, int codforma, double emDinheiro,
                              const QDateTime& agora)
{
    plat::TDBTransaction transacao(local);
    plat::TDBQuery copia(&local);
    copia.SetSQL("insert into entrega (datahorasolicitacao, codcliente, totalprodutos, taxaentrega, taxatotalgeral, "
                 "observacoes, status, tipo, troco, pagamentoemdinheiro, desconto, acrescimo, descontoentrega, "
                 "acrescimoentrega, codigopedidotarunedelivery, sequenciadiariabalcao, sequenciadiariaentrega, "
                 "datahorafechamento) select datahorasolicitacao, codcliente, totalprodutos, taxaentrega, "
                 "taxatotalgeral, observacoes, status, tipo, troco, :dinheiro, desconto, acrescimo, descontoentrega, "
                 "acrescimoentrega, -codigopedidotarunedelivery, sequenciadiariabalcao, sequenciadiariaentrega, "
                 "datahorafechamento from entrega where codigopedidotarunedelivery = :id returning codentrega");
    copia.ParamByName("dinheiro") = emDinheiro;
    copia.ParamByName("id") = pedidoId;
    copia.Open();
    const int codentrega = copia.FieldByName("codentrega").AsInteger();

    TComando entrega(local, "select codentrega, formapagamento, pgto, pagamentoemdinheiro, troco, taxatotalgeral, tipo, "
                            "sequenciadiariaentrega, sequenciadiariabalcao from entrega where codentrega=:codentrega",
                     "entrega", "codentrega");
    TComando forma(local, "select codformapagamento, descricao from formapagamento where codformapagamento "
                          "=:codformapagamento");
    TComando pagamento(local, "select * from pagamentoparcial where codentrega=:codentrega", "pagamentoparcial",
                       "codpagamentoparcial");
    entrega.ParamByName("codentrega") = codentrega;
    entrega.Open();
    forma.ParamByName("codformapagamento") = codforma;
    forma.Open();
    pagamento.ParamByName("codentrega") = codentrega;
    pagamento.Open();
    const double lido = F(entrega, "pagamentoemdinheiro").AsFloat();
    pagamento.Append();
    F(pagamento, "codpedido").SetValue(0);
    F(pagamento, "codentrega").SetValue(codentrega);
    F(pagamento, "codformapagamento").SetValue(forma.IsEmpty() ? 0 : F(forma, "codformapagamento").AsInteger());
    F(pagamento, "valorpago").SetValue(lido > 0 ? lido : F(entrega, "taxatotalgeral").AsFloat());
    F(pagamento, "descformapgto").SetValue(F(forma, "descricao").AsString());
    F(pagamento, "troco").SetValue(F(entrega, "troco").AsFloat());
    F(pagamento, "horapagamento").SetValue(agora.time());
    F(pagamento, "datahorainsercao").SetValue(agora);
    pagamento.Post();
    pagamento.ApplyUpdates();
    entrega.Edit();
    F(entrega, "formapagamento").SetValue(QVariant());
    F(entrega, "pgto").SetValue(QVariant());
    F(entrega, "pagamentoemdinheiro").SetValue(0);
    entrega.Post();
    entrega.ApplyUpdates();
    transacao.Commit();
    return codentrega;
}

// The delivery's payment columns go in with its insert and its payment row
// is written from the values the order gave: every column of both rows is
// what the old payment step left, for cash with change and without, a card,
// and a card with the platform's change.
TEST_F(RestauranteTest, PaymentColumnsAndRowAsTheOldPaymentStepLeftThem)
{
    const QDateTime agora(QDate(2026, 12, 15), QTime(13, 5, 7, 250));
    plat::SetClock([agora] { return agora; });
    const std::shared_ptr<void> relogio(nullptr, [](void*) { plat::SetClock(nullptr); });
    const struct {
        const char* nome;
        const char* forma;
        int codigoOrvalis;  // the local form the account linked the name to
        double valorTroco, total, emDinheiro;  // emDinheiro: before the step cleared it
    } casos[] = {
        {"cash with change", "Dinheiro", 1, 50, 37.35, 50},
        {"cash, no change asked", "Dinheiro", 1, 0, 19.9, 0},
        {"card", "Cartão", 2, 0, 30, 0},
        {"card with the platform's change", "Cartão", 2, 50, 42.5, 0},
        {"a payment name with no local form", "Pix", 0, 0, 12, 0},
    };
    int id = 1500;
    for (const auto& c : casos) {
        PedidoPlataforma p;
        p.Id = id++;
        p.Telefone = QStringLiteral("1197%1").arg(p.Id, 7, 10, QLatin1Char('0'));
        p.Forma = QString::fromUtf8(c.forma);
        p.ValorTroco = c.valorTroco;
        p.Total = c.total;
        InserirPedido(p);
    }
    PassarRestaurante();
    ASSERT_TRUE(Erro.isEmpty()) << Erro.toStdString();
    id = 1500;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const int pedido = id++;
        ASSERT_TRUE(Enviado(pedido));
        PagamentoComoOPassoAntigo(LocalConn, pedido, c.codigoOrvalis, c.emDinheiro, agora);
        const QString filtro = QStringLiteral("codigopedidotarunedelivery in (%1, -%1) order by "
                                              "codigopedidotarunedelivery desc").arg(pedido);
        const auto entregas = Linhas("select (to_jsonb(e) - 'codentrega' - 'codigopedidotarunedelivery')::text from "
                                     "entrega e where " + filtro);
        ASSERT_EQ(entregas.size(), 2);
        EXPECT_EQ(entregas[0][0].toString().toStdString(), entregas[1][0].toString().toStdString());
        const auto pagamentos = Linhas("select (to_jsonb(p) - 'codpagamentoparcial' - 'codentrega')::text from "
                                       "pagamentoparcial p join entrega e using (codentrega) where " + filtro);
        ASSERT_EQ(pagamentos.size(), 2);
        EXPECT_EQ(pagamentos[0][0].toString().toStdString(), pagamentos[1][0].toString().toStdString());
    }
}

TEST_F(RestauranteTest, StoredDeliveryNumbered)
{
    Local("insert into entrega (codentrega, tipo, sequenciadiariaentrega) values (1, 'ENTREGA', 4), "
          "(2, 'ENTREGA', null)");
    Config1("zerarsequenciadiaria = false");
    // The newest ENTREGA is the delivery itself, which has no number yet.
    Importador->SequenciaDiariaEntrega(2, Config());
    EXPECT_EQ(LocalValue("select sequenciadiariaentrega from entrega where codentrega = 2").toInt(), 1);
    EXPECT_TRUE(LocalValue("select sequenciadiariabalcao from entrega where codentrega = 2").isNull());
}

}

namespace {

// The window's part of the order import: the switch, the error pause with
// the service's failure, and the tick after the pause.
class JanelaPedidosTest : public RestauranteFixture {
protected:
    void SetUp() override
    {
        RestauranteFixture::SetUp();
        CriarJanela();
    }
};

TEST_F(JanelaPedidosTest, TickFailureEntersThePauseAndTheNextTickImports)
{
    TresPedidos(1500);
    Config2("delivery_nao_atualizar_pedidos = true");
    FPrincipal->Sessao().tImportaPedidoSiteRestauranteTimer();
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    EXPECT_EQ(Contar("select count(*) from entrega"), 0);
    Config2("delivery_nao_atualizar_pedidos = false");

    testsupport::TSondaSessao::Trabalhador(FPrincipal->Sessao()).InjetarFalhaImportador = [](const QString& p) {
        if (p == "item:1")
            throw plat::EConexaoPerdida(QStringLiteral("falha injetada"));
    };
    FPrincipal->Sessao().tImportaPedidoSiteRestauranteTimer();
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    EXPECT_TRUE(FPrincipal->Sessao().PausaAtiva());
    EXPECT_TRUE(FPrincipal->Memo1->toPlainText().endsWith("[ImportaRestaurante] falha injetada"));
    EXPECT_EQ(Contar("select count(*) from entrega"), 0);

    testsupport::TSondaSessao::Trabalhador(FPrincipal->Sessao()).InjetarFalhaImportador = nullptr;
    FPrincipal->Sessao().tmrPausarAposErroTimer();
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    ASSERT_FALSE(FPrincipal->Sessao().PausaAtiva()) << FPrincipal->Memo1->toPlainText().toStdString();
    FPrincipal->Sessao().tImportaPedidoSiteRestauranteTimer();
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    ASSERT_FALSE(FPrincipal->Sessao().PausaAtiva()) << FPrincipal->Memo1->toPlainText().toStdString();
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(Enviado(1500 + k));
    EXPECT_EQ(Contar("select count(*) from entrega"), 3);
    EXPECT_TRUE(FPrincipal->Label2->text().startsWith("Último Envio Pedido "));
    EXPECT_EQ(DM1->QVerificar_ws_pedidos.RecordCount(), 3);  // the grid shows what the pass read
}

// An order the server refuses is reported and written to the error log; the
// pass imports the others and the window stays out of the error pause, so
// the catalogue export keeps its timer.
TEST_F(JanelaPedidosTest, RefusedOrderLeavesTheTimersRunning)
{
    PedidoPlataforma ruim;
    ruim.Id = 1600;
    ruim.Codigo = "RUIM";
    ruim.Itens = {ItemPlataforma{101, 1, 1e11, "Não", "Pizza", {}}};
    InserirPedido(ruim);
    TresPedidos(1601);
    FPrincipal->Sessao().AplicarConfiguracaoTimers();
    ASSERT_TRUE(FPrincipal->Sessao().Temporizador(TTemporizador::EnviaCadastros).isActive());
    QFile::remove(TUteis::ArquivoLog());

    FPrincipal->Sessao().tImportaPedidoSiteRestauranteTimer();
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    EXPECT_FALSE(FPrincipal->Sessao().PausaAtiva()) << FPrincipal->Memo1->toPlainText().toStdString();
    EXPECT_TRUE(FPrincipal->Sessao().Temporizador(TTemporizador::EnviaCadastros).isActive());
    EXPECT_TRUE(FPrincipal->Sessao().Temporizador(TTemporizador::ImportaPedidoSiteRestaurante).isActive());
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(Enviado(1601 + k));
    EXPECT_FALSE(Enviado(1600));
    EXPECT_TRUE(FPrincipal->Memo1->toPlainText().contains("Pedido RUIM ficou pendente:") &&
                FPrincipal->Memo1->toPlainText().contains("Pedido RUIM recusado: "))
        << FPrincipal->Memo1->toPlainText().toStdString();
    QFile log(TUteis::ArquivoLog());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString registro = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(registro.contains("ImportaRestaurante")) << registro.toStdString();
    EXPECT_TRUE(registro.contains("Pedido RUIM (id 1600 na plataforma) ficou pendente: Pedido RUIM recusado: o valor "
                                  "100000000000 não cabe em valortotal"))
        << registro.toStdString();

    // The catalogue tick that follows runs as usual.
    FPrincipal->Sessao().tEnviaCadastrosTimer();
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    EXPECT_FALSE(FPrincipal->Sessao().PausaAtiva()) << FPrincipal->Memo1->toPlainText().toStdString();
    EXPECT_TRUE(FPrincipal->Label1->text().startsWith("Último Envio Itens ")) << FPrincipal->Label1->text().toStdString();
}

// An order held back by a sale is told in the memo on every pass and recorded
// in the error log once, also across a lost connection, after which the
// worker passes on new sessions and services; in either mode.
TEST_F(JanelaPedidosTest, AHeldOrderIsRecordedOnceAcrossALostConnection)
{
    int retido = 1700;
    for (bool restaurante : {true, false}) {
        SCOPED_TRACE(restaurante ? "restaurant" : "back-office");
        retido += 10;
        const int outro = retido + 1;
        PedidoPlataforma p;
        p.Id = retido;
        p.Status = QStringLiteral("Cancelado");
        InserirPedido(p);
        Local(QStringLiteral("insert into entrega (codigopedidotarunedelivery, status, tipo, codvenda) values (%1, "
                             "'Fechada', 'ENTREGA', 77)")
                  .arg(retido));
        const int codentrega = LocalValue("select max(codentrega) from entrega").toInt();
        if (!restaurante) {
            Config2("delivery_usar_restaurante = false");
            ASSERT_TRUE(testsupport::RelerConfiguracoes(FPrincipal->Sessao()));
        }
        // A tick comes only while its timer is on.
        testsupport::TSondaSessao::Ligar(FPrincipal->Sessao(),
                                         restaurante ? TTemporizador::ImportaPedidoSiteRestaurante
                                                     : TTemporizador::ImportaPedidoRetaguarda,
                                         true);
        QFile::remove(TUteis::ArquivoLog());
        auto passar = [&] {
            if (restaurante)
                FPrincipal->Sessao().tImportaPedidoSiteRestauranteTimer();
            else
                FPrincipal->Sessao().tImportaPedidoRetaguardaTimer();
            return testsupport::AguardarTrabalho(FPrincipal->Sessao());
        };
        const QString pendente = QStringLiteral("Pedido P%1 ficou pendente:").arg(retido);
        ASSERT_TRUE(passar());
        EXPECT_TRUE(FPrincipal->Memo1->toPlainText().contains(pendente)) << FPrincipal->Memo1->toPlainText().toStdString();

        // The connection is lost on the next order: the pause, then a new
        // connection and new services.
        p.Id = outro;
        p.Status = QStringLiteral("Aberto");
        p.Telefone = QStringLiteral("11955554444");
        InserirPedido(p);
        testsupport::TSondaSessao::Trabalhador(FPrincipal->Sessao()).InjetarFalhaImportador = [](const QString& passo) {
            if (passo == "item:1")
                throw plat::EConexaoPerdida(QStringLiteral("falha injetada"));
        };
        ASSERT_TRUE(passar());
        EXPECT_TRUE(FPrincipal->Sessao().PausaAtiva());
        testsupport::TSondaSessao::Trabalhador(FPrincipal->Sessao()).InjetarFalhaImportador = nullptr;
        FPrincipal->Sessao().tmrPausarAposErroTimer();
        ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
        ASSERT_FALSE(FPrincipal->Sessao().PausaAtiva()) << FPrincipal->Memo1->toPlainText().toStdString();

        FPrincipal->Memo1->clear();
        ASSERT_TRUE(passar());
        EXPECT_FALSE(FPrincipal->Sessao().PausaAtiva()) << FPrincipal->Memo1->toPlainText().toStdString();
        EXPECT_TRUE(FPrincipal->Memo1->toPlainText().contains(pendente)) << FPrincipal->Memo1->toPlainText().toStdString();
        EXPECT_TRUE(Enviado(outro));
        EXPECT_FALSE(Enviado(retido));
        QFile log(TUteis::ArquivoLog());
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QString registros = QString::fromUtf8(log.readAll());
        EXPECT_EQ(registros.count(QStringLiteral("Pedido P%1 (id %1 na plataforma) ficou pendente: Entrega %2 já "
                                                 "transmitida na venda 77; cancele manualmente.")
                                     .arg(retido)
                                     .arg(codentrega)),
                  1)
            << registros.toStdString();
    }
}

}  // namespace
