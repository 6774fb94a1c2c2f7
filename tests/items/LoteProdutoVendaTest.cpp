// The batch allocations of sale items on the suite's local database: the
// listing of an item's allocations in force with their batch, and their
// cancellation with the quantity given back, once, each in a unit of its own
// whose failure is logged and leaves the caller's transaction usable.
#include "ConexaoLocalSuite.h"
#include "Controller.LoteProdutoVendaNF.h"
#include "LogErros.h"
#include "PastaPrograma.h"
#include "uReceituario.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

class LoteProdutoVenda : public testsupport::ConexaoLocalSuite {
protected:
    void SetUp() override
    {
        ConexaoLocalSuite::SetUp();
        Esvazia({"loteprodutovendanf", "loteproduto", "produtovenda", "produto"});
        Local("insert into produto (codproduto, descricao, tipo, quantidade) values (1, 'Refri', 'Normal', 10)");
        plat::SetPastaPrograma(Pasta.path());
        Seq = Valor("insert into produtovenda (codvenda, codproduto, quantidade) values (7, 1, 2) returning sequencia")
                  .toInt();
        Outro = Valor("insert into produtovenda (codvenda, codproduto, quantidade) values (7, 1, 1) "
                      "returning sequencia")
                    .toInt();
        Local("insert into loteproduto (codloteproduto, codproduto, numerolote, datacompra, datavalidade, "
              "codigoagregacao, quantidadelote) values (1, 1, 'L-0001', '2026-01-10', '2027-01-10', 'AG1', 5), "
              "(2, 1, 'L-0002', null, null, null, 1)");
        // Inserted out of key order; one in force under false, one under NULL,
        // one cancelled, one whose batch is gone, one of another item.
        Local(QString("insert into loteprodutovendanf (codloteprodutovendanf, sequenciaprodutovenda, codproduto, "
                      "codloteproduto, qlote, cancelado) values (30, %1, 1, 2, 0.25, null), "
                      "(20, %1, 1, 1, 1.5, false), (25, %1, 1, 1, 9, true), (27, %1, 1, 99, 4, false), "
                      "(40, %2, 1, 1, 1, false)")
                  .arg(Seq)
                  .arg(Outro));
    }
    void TearDown() override
    {
        plat::SetPastaPrograma(QString());
        Local("drop trigger if exists teste_falha on loteproduto");
        Local("drop trigger if exists teste_falha on loteprodutovendanf");
        ConexaoLocalSuite::TearDown();
    }
    QString Log() const
    {
        QFile f(plat::ArquivoLog());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QString Alocacoes()
    {
        return Valor("select concat((select string_agg(format('%s=%s', codloteproduto, quantidadelote), ' ' "
                     "order by codloteproduto) from loteproduto), ' / ', (select string_agg(format('%s:%s:%s', "
                     "codloteprodutovendanf, coalesce(cancelado::text, '-'), voltouestoque), ' ' order by "
                     "codloteprodutovendanf) from loteprodutovendanf))")
            .toString();
    }

    QTemporaryDir Pasta;
    int Seq = 0, Outro = 0;
};

TEST_F(LoteProdutoVenda, TheAllocationsInForceOfAnItemWithTheirBatch)
{
    const auto lotes = TController_LoteProdutoVendaNF::GetLoteProdutoVenda(Seq);
    ASSERT_EQ(lotes->Count(), 2);
    const TLoteProdutoVendaNF& a = (*lotes)[0];
    EXPECT_EQ(a.Codloteprodutovendanf, 20);
    EXPECT_EQ(a.Codproduto, 1);
    EXPECT_EQ(a.Codloteproduto, 1);
    EXPECT_EQ(a.Sequenciaprodutovenda, Seq);
    EXPECT_EQ(a.Qlote, 1.5);
    EXPECT_FALSE(a.Cancelado);
    EXPECT_EQ(a.Numerolote, "L-0001");
    EXPECT_EQ(a.Datacompra, vt::TDate(vt::EncodeDate(2026, 1, 10)));
    EXPECT_EQ(a.Datavalidade, vt::TDate(vt::EncodeDate(2027, 1, 10)));
    EXPECT_EQ(a.Codigoagregacao, "AG1");
    EXPECT_EQ((*lotes)[1].Codloteprodutovendanf, 30);  // NULL counts as in force
    EXPECT_EQ((*lotes)[1].Datacompra, vt::TDate());

    EXPECT_EQ(TController_LoteProdutoVendaNF::GetLoteProdutoVenda(0)->Count(), 0);
    EXPECT_EQ(TController_LoteProdutoVendaNF::GetLoteProdutoVenda(Seq + 100)->Count(), 0);
    Local("update loteprodutovendanf set cancelado = true");
    EXPECT_EQ(TController_LoteProdutoVendaNF::GetLoteProdutoVenda(Seq)->Count(), 0);
}

TEST_F(LoteProdutoVenda, ApagaLoteCancelsAndGivesBackOnlyWhatIsInForce)
{
    const QString inicio = Alocacoes();
    EXPECT_EQ(inicio, "1=5.0000 2=1.0000 / 20:false:f 25:true:f 27:false:f 30:-:f 40:false:f");

    EXPECT_TRUE(TReceituario::ApagaLote(20));
    EXPECT_TRUE(TReceituario::ApagaLote(30));
    const QString feito = "1=6.5000 2=1.2500 / 20:true:t 25:true:f 27:false:f 30:true:t 40:false:f";
    EXPECT_EQ(Alocacoes(), feito);

    // Cancelled already (now or before), no such allocation, a batch that is
    // not there: false, and nothing moves.
    for (int cod : {20, 25, 999, 27})
        EXPECT_FALSE(TReceituario::ApagaLote(cod)) << cod;
    EXPECT_EQ(Alocacoes(), feito);
    EXPECT_TRUE(Log().contains("Alocação 27")) << Log().toStdString();

    // A statement that fails: logged, false, nothing changed, and a caller's
    // transaction still usable and committed.
    Local("create or replace function teste_falha() returns trigger language plpgsql as $$ "
          "begin raise exception 'falha injetada'; end $$");
    for (const char* tabela : {"loteproduto", "loteprodutovendanf"}) {
        SCOPED_TRACE(tabela);
        Local(QString("create trigger teste_falha before update on %1 for each row execute function teste_falha()")
                  .arg(tabela));
        Conn.StartTransaction();
        Local("insert into loteproduto (codloteproduto, codproduto, quantidadelote) values (3, 1, 0)");
        EXPECT_FALSE(TReceituario::ApagaLote(40));
        EXPECT_NO_THROW(Conn.Commit());
        EXPECT_EQ(Valor("select count(*) from loteproduto where codloteproduto = 3").toInt(), 1);
        Local("delete from loteproduto where codloteproduto = 3");
        Local(QString("drop trigger teste_falha on %1").arg(tabela));
        EXPECT_EQ(Alocacoes(), feito);
    }
    EXPECT_TRUE(Log().contains("falha injetada")) << Log().toStdString();
    EXPECT_TRUE(TReceituario::ApagaLote(40));
}

} // namespace
