// A platform order is one document in the shop, whichever road wrote it and
// whichever mode the shop runs in now. An order whose flag was lost after its
// commit comes back pending; the road that meets it finds it as a delivery (the
// restaurant pass's, or the period tool's in either mode), as a back-office
// order, or as both, and writes nothing again: it flags it, or, when the
// platform cancelled it, cancels what stands.
#include "RestauranteFixture.h"
#include "uDMImportarPeriodo.h"
#include "uImportacaoPeriodo.h"
#include "uImportacaoTarune.h"
#include "uPedidoPlataforma.h"
#include "vtConexaoLocal.h"

#include <gtest/gtest.h>

using testsupport::ItemPlataforma;
using testsupport::PedidoPlataforma;
using TS = TSituacaoImportacao;

namespace {

class PedidoNaLojaTest : public testsupport::RestauranteFixture {
protected:
    void SetUp() override
    {
        RestauranteFixture::SetUp();
        Local("set client_min_messages = warning");
        for (const char* t : {"producaoproduto", "producao", "produtoorigemfinal", "emitente"})
            Local(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        Local("insert into emitente (codemitente, razaosocial, codcidade) values (1, 'Loja Demo', 2)");
        Local("update configuracao set utilizarbaixaestoquerestaurante = true, utilizabaixaautomaticacomposicao = "
              "true");
        // Pizza goes out by itself; Refrigerante through its origin product;
        // Lanche, composed, is made from its recipe.
        Local("update produto set tipo = 'Normal', quantidade = 100 where codproduto = 1");
        Local("update produto set tipo = 'Produto Baixar', quantidade = 0 where codproduto = 2");
        Local("update produto set tipo = 'Composto', quantidade = 0 where codproduto = 3");
        Local("insert into produto (codproduto, descricao, tipo, quantidade) values (20, 'Pão', 'Normal', 100), "
              "(21, 'Carne', 'Normal', 100), (30, 'Xarope', 'Normal', 100)");
        Local("insert into produtoorigemfinal (codprodutoorigem, codprodutofinal, quantidade) values (30, 2, 2), "
              "(20, 3, 1), (21, 3, 0.5)");
        testsupport::ConfigurePg(Ctl, PgName());
        Ctl.Connect();
        Registro = std::make_unique<vt::TConexaoLocal::TRegistro>(Ctl);
        DM = std::make_unique<TDMImportarPeriodo>(Ctl, SvcNuvem);
    }
    void TearDown() override
    {
        Local("drop trigger if exists teste_falha on pedidovenda");
        DM.reset();
        Registro.reset();
        RestauranteFixture::TearDown();
    }

    TAmbienteImportacao Ambiente() { return {SvcLocal, SvcNuvem, *DM, Config()}; }

    // A pending order of the three kinds of product, of its own customer.
    void Pedido(int id, const QString& status = QStringLiteral("Aberto"))
    {
        PedidoPlataforma p;
        p.Id = id;
        p.Status = status;
        p.Telefone = QStringLiteral("1197%1").arg(id, 7, 10, QLatin1Char('0'));
        p.Itens = {ItemPlataforma{101, 1, 10, "Não", "Pizza", {}}, ItemPlataforma{102, 2, 12, "Não", "Refri", {}},
                   ItemPlataforma{103, 1, 20, "Não", "Lanche", {}}};
        InserirPedido(p);
    }
    // The platform order as the lists read it, flagged or not.
    TPedidoPlataforma Lido(int id)
    {
        QString sql = QString::fromUtf8(kSqlPedidosPendentes);
        sql = sql.left(sql.indexOf(QStringLiteral(" where p.user_id"))) + QStringLiteral(" where p.id = :id");
        plat::TDBQuery q(&PlatformConn);
        q.SetSQL(sql);
        q.ParamByName("user_id") = 1;
        q.ParamByName("id") = id;
        q.Open();
        return LerPedidoPlataforma(q);
    }
    // The order pending again, its flag lost, in `status` on the platform.
    void PerderFlag(int id, const QString& status = QStringLiteral("Aberto"))
    {
        Platform(QStringLiteral("update ws_pedidos set enviado = 0, status = '%1' where id = %2").arg(status).arg(id));
    }

    // The order as the period tool writes it, in either mode: a delivery whose
    // items lowered stock.
    int ComoEntrega(int id)
    {
        const auto r = TImportacaoTarune::ImportarPedido(Ambiente(), Lido(id));
        EXPECT_EQ(r.Situacao, TS::siImportado) << r.Mensagem.toStdString();
        return r.CodEntrega;
    }
    // The order as the back-office pass writes it.
    int ComoPedidoVenda(int id)
    {
        Importador->ImportarPedidosRetaguarda({Lido(id)}, 1, Relatorio);
        return LocalValue(QStringLiteral("select codpedidovenda from pedidovenda where codigopedidotarunedelivery = %1")
                              .arg(id))
            .toInt();
    }
    void PassarRetaguarda(int id) { Importador->ImportarPedidosRetaguarda({Lido(id)}, 1, Relatorio); }
    void PassarRestaurante(int id) { Importador->ImportarPedidosRestaurante({Lido(id)}, Config(), 1, Relatorio); }

    // Every balance the three items move, by product.
    QList<QVariantList> Saldos()
    {
        return Linhas("select codproduto, quantidade::float8 from produto where codproduto in (1, 2, 3, 20, 21, 30) "
                      "order by codproduto");
    }
    // A delivery's status and its items' stock flags; a back-office order's
    // status and its item count.
    QString Entrega(int codentrega)
    {
        return LocalValue(QStringLiteral("select concat_ws('|', e.status, (select string_agg(pe.baixouestoque || '/' "
                                         "|| pe.voltouestoque, ',' order by pe.sequencia) from produtoentrega pe where "
                                         "pe.codentrega = e.codentrega)) from entrega e where e.codentrega = %1")
                              .arg(codentrega))
            .toString();
    }
    QString PedidoVenda(int codpedidovenda)
    {
        return LocalValue(QStringLiteral("select v.status || '|' || (select count(*) from produtopedidovenda i where "
                                         "i.codpedidovenda = v.codpedidovenda) from pedidovenda v where "
                                         "v.codpedidovenda = %1")
                              .arg(codpedidovenda))
            .toString();
    }
    int Documentos(const char* tabela, int id)
    {
        return Contar(QStringLiteral("select count(*) from %1 where codigopedidotarunedelivery = %2")
                          .arg(QLatin1String(tabela))
                          .arg(id));
    }

    plat::TDBConnection Ctl;
    std::unique_ptr<vt::TConexaoLocal::TRegistro> Registro;
    std::unique_ptr<TDMImportarPeriodo> DM;
};

// Back-office mode meets an order the period tool imported as a delivery, or
// one that an earlier version left as both documents. Not cancelled: nothing
// is written and the order is flagged, silently. Cancelled on the platform:
// the delivery is cancelled with exactly the stock its import lowered given
// back, and a back-office order beside it becomes "C", in one unit. A
// delivery missing items is left pending and told, as the restaurant pass
// does.
TEST_F(PedidoNaLojaTest, TheBackOfficePassMeetsAnOrderStandingAsADelivery)
{
    const struct {
        const char* nome;
        bool comPedidoVenda;  // a back-office order stands beside the delivery
        const char* status;   // on the platform
        bool faltaItem;       // the delivery lost one of its items
    } casos[] = {
        {"a delivery", false, "Aberto", false},
        {"a delivery, cancelled on the platform", false, "Cancelado", false},
        {"both documents", true, "Em Andamento", false},
        {"both documents, cancelled on the platform", true, "Cancelado", false},
        {"a delivery missing an item", false, "Finalizado", true},
    };
    int id = 500;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        ++id;
        Pedido(id);
        const auto inicio = Saldos();
        const int codentrega = ComoEntrega(id);
        ASSERT_GT(codentrega, 0);
        if (c.faltaItem)
            Local(QStringLiteral("delete from produtoentrega where codentrega = %1 and codproduto = 1").arg(codentrega));
        int codpedidovenda = 0;
        if (c.comPedidoVenda) {
            Local(QStringLiteral("insert into pedidovenda (codigopedidotarunedelivery, tipo, status) values (%1, 'P', "
                                 "'A')")
                      .arg(id));
            codpedidovenda = LocalValue("select max(codpedidovenda) from pedidovenda").toInt();
        }
        const auto importado = Saldos();
        const QString entrega = Entrega(codentrega);
        const bool cancelado = QLatin1String(c.status) == QLatin1String("Cancelado");
        PerderFlag(id, c.status);
        Relatorio.UltimoMemo.clear();
        Relatorio.UltimaSituacaoPedidos.clear();
        Relatorio.Erros.clear();

        PassarRetaguarda(id);
        EXPECT_EQ(Enviado(id), !c.faltaItem);
        EXPECT_EQ(Documentos("entrega", id), 1);
        EXPECT_EQ(Documentos("pedidovenda", id), c.comPedidoVenda ? 1 : 0);
        EXPECT_TRUE(Relatorio.Erros.isEmpty()) << Relatorio.Erros.join('\n').toStdString();
        if (cancelado) {
            EXPECT_EQ(Entrega(codentrega), "Cancelada|true/true,true/true,true/true");
            EXPECT_EQ(Saldos(), inicio);
            if (c.comPedidoVenda) {
                EXPECT_EQ(PedidoVenda(codpedidovenda), "C|0");
            }
            continue;
        }
        EXPECT_EQ(Entrega(codentrega), entrega);
        EXPECT_EQ(Saldos(), importado);
        if (c.comPedidoVenda) {
            EXPECT_EQ(PedidoVenda(codpedidovenda), "A|0");
        }
        if (c.faltaItem) {
            EXPECT_EQ(Relatorio.UltimaSituacaoPedidos,
                      QStringLiteral("Pedido P%1 já existe localmente com divergência de itens").arg(id));
            EXPECT_TRUE(Relatorio.UltimoMemo.endsWith(QStringLiteral("já existe localmente (entrega %1) com 2 de 3 "
                                                                     "itens; não foi marcado como enviado")
                                                          .arg(codentrega)))
                << Relatorio.UltimoMemo.toStdString();
        } else {
            EXPECT_EQ(Relatorio.UltimoMemo, "");
        }
    }
}

// Restaurant mode, by its pass and by the period tool's per-order import,
// meets an order the back-office pass wrote: no delivery is written and the
// order is flagged, the back-office order untouched (never counted); when
// the platform cancelled it, its status becomes "C".
TEST_F(PedidoNaLojaTest, TheRestaurantRoadsMeetAnOrderStandingAsABackOfficeOrder)
{
    enum class Estrada { Passagem, PorPedido };
    const struct {
        const char* nome;
        Estrada estrada;
        const char* status;
        TS situacao;  // the per-order import's answer
    } casos[] = {
        {"restaurant pass", Estrada::Passagem, "Aberto", TS::siJaImportado},
        {"restaurant pass, cancelled on the platform", Estrada::Passagem, "Cancelado", TS::siCanceladoLocal},
        {"per-order import", Estrada::PorPedido, "Finalizado", TS::siJaImportado},
        {"per-order import, cancelled on the platform", Estrada::PorPedido, "Cancelado", TS::siCanceladoLocal},
    };
    int id = 600;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        ++id;
        Pedido(id);
        const int codpedidovenda = ComoPedidoVenda(id);
        ASSERT_GT(codpedidovenda, 0);
        ASSERT_TRUE(Enviado(id));
        const auto saldos = Saldos();
        const int clientes = Contar("select count(*) from cliente");
        const bool cancelado = QLatin1String(c.status) == QLatin1String("Cancelado");
        PerderFlag(id, c.status);
        Relatorio.UltimoMemo.clear();
        Relatorio.UltimaSituacaoPedidos.clear();
        Relatorio.Erros.clear();

        if (c.estrada == Estrada::Passagem) {
            PassarRestaurante(id);
            EXPECT_EQ(Relatorio.UltimoMemo, "");
        } else {
            const auto r = TImportacaoTarune::ImportarPedido(Ambiente(), Lido(id));
            EXPECT_EQ(r.Situacao, c.situacao) << r.Mensagem.toStdString();
            EXPECT_EQ(r.CodEntrega, 0);
            EXPECT_EQ(r.Mensagem, "");
        }
        EXPECT_TRUE(Relatorio.Erros.isEmpty()) << Relatorio.Erros.join('\n').toStdString();
        EXPECT_TRUE(Enviado(id));
        EXPECT_EQ(Documentos("entrega", id), 0);
        EXPECT_EQ(PedidoVenda(codpedidovenda), cancelado ? "C|3" : "A|3");
        EXPECT_EQ(Contar("select count(*) from cliente"), clientes);
        EXPECT_EQ(Saldos(), saldos);
    }
}

// The period tool over a period holding one order of each kind: pending,
// imported as a delivery, as a back-office order, as both, a back-office order
// cancelled on the platform, and one that another machine's back-office pass
// writes after the listing. The listing shows every order in the shop as
// "Já importado" (or "Cancelar no Orvalis"), and the batch imports the
// pending one only: the order written meanwhile answers siJaImportado without
// a delivery and counts as ignored; the cancelled one becomes "C".
TEST_F(PedidoNaLojaTest, ThePeriodToolListsAndSkipsAnOrderStandingAsEitherDocument)
{
    for (int id = 701; id <= 706; ++id)
        Pedido(id);
    ComoEntrega(702);
    const int pedido703 = ComoPedidoVenda(703);
    ComoEntrega(704);
    Local("insert into pedidovenda (codigopedidotarunedelivery, tipo, status) values (704, 'P', 'A')");
    const int pedido705 = ComoPedidoVenda(705);
    for (int id = 702; id <= 705; ++id)
        PerderFlag(id, id == 705 ? QStringLiteral("Cancelado") : QStringLiteral("Aberto"));

    const QDate dia(2026, 12, 14);
    DM->ListarPedidos(1, QDateTime(dia, QTime(0, 0)), QDateTime(dia.addDays(1), QTime(0, 0)), true, true, true, true);
    ASSERT_EQ(DM->IdsListados(), QList<int32_t>({701, 702, 703, 704, 705, 706}));
    QStringList situacoes;
    for (int linha = 0; linha < 6; ++linha)
        situacoes << DM->SituacaoDaLinha(linha);
    EXPECT_EQ(situacoes, QStringList({"Pendente", "Já importado", "Já importado", "Já importado",
                                      "Cancelar no Orvalis", "Pendente"}));
    EXPECT_EQ(DM->IdsPendentes(), QList<int32_t>({701, 705, 706}));

    // Another machine, still in back-office mode, takes 706 after the listing.
    const int pedido706 = ComoPedidoVenda(706);
    ASSERT_GT(pedido706, 0);
    PerderFlag(706);
    TRelatorioPeriodo relatorio;
    const TResumoImportacaoPeriodo resumo = ImportarPedidosDoPeriodo(Ambiente(), DM->IdsListados(), relatorio);
    EXPECT_EQ(resumo.Texto(), "Importados 1 | cancelados 1 | ignorados 4 | erros 0");
    EXPECT_EQ(Documentos("entrega", 701), 1);
    EXPECT_EQ(Documentos("entrega", 706), 0);
    EXPECT_EQ(PedidoVenda(pedido706), "A|3");
    EXPECT_EQ(PedidoVenda(pedido705), "C|3");
    EXPECT_EQ(PedidoVenda(pedido703), "A|3");
    EXPECT_EQ(Documentos("entrega", 703), 0);
    for (int id : {701, 705, 706})
        EXPECT_TRUE(Enviado(id)) << id;
    // What the listing showed as imported is left as it is.
    for (int id : {702, 703, 704})
        EXPECT_FALSE(Enviado(id)) << id;
}

// The per-order cancellation of an order standing as both documents cancels
// both in one unit: a refused step leaves both as they were and the order
// pending; cancelled once, a second call only flags it.
TEST_F(PedidoNaLojaTest, CancellingAnOrderStandingAsBothIsOneUnit)
{
    Pedido(801);
    const auto inicio = Saldos();
    const int codentrega = ComoEntrega(801);
    Local("insert into pedidovenda (codigopedidotarunedelivery, tipo, status) values (801, 'P', 'A')");
    const int codpedidovenda = LocalValue("select codpedidovenda from pedidovenda").toInt();
    const auto importado = Saldos();
    const QString entrega = Entrega(codentrega);
    PerderFlag(801, QStringLiteral("Cancelado"));

    Local("create or replace function teste_falha() returns trigger language plpgsql as $$ begin raise exception "
          "'falha injetada'; end $$");
    Local("create trigger teste_falha before update on pedidovenda for each row execute function teste_falha()");
    const auto recusada = TImportacaoTarune::CancelarEntregaDoPedido(Ambiente(), 801, 1);
    Local("drop trigger teste_falha on pedidovenda");
    EXPECT_EQ(recusada.Situacao, TS::siErro);
    EXPECT_TRUE(recusada.Mensagem.contains("falha injetada")) << recusada.Mensagem.toStdString();
    EXPECT_EQ(Entrega(codentrega), entrega);
    EXPECT_EQ(Saldos(), importado);
    EXPECT_EQ(PedidoVenda(codpedidovenda), "A|0");
    EXPECT_FALSE(Enviado(801));

    const auto cancelada = TImportacaoTarune::CancelarEntregaDoPedido(Ambiente(), 801, 1);
    EXPECT_EQ(cancelada.Situacao, TS::siCanceladoLocal) << cancelada.Mensagem.toStdString();
    EXPECT_EQ(cancelada.CodEntrega, codentrega);
    EXPECT_TRUE(Entrega(codentrega).startsWith("Cancelada|"));
    EXPECT_EQ(PedidoVenda(codpedidovenda), "C|0");
    EXPECT_EQ(Saldos(), inicio);
    EXPECT_TRUE(Enviado(801));

    PerderFlag(801, QStringLiteral("Cancelado"));
    const auto outraVez = TImportacaoTarune::CancelarEntregaDoPedido(Ambiente(), 801, 1);
    EXPECT_EQ(outraVez.Situacao, TS::siJaImportado);
    EXPECT_EQ(Saldos(), inicio);
    EXPECT_TRUE(Enviado(801));
}

}  // namespace
