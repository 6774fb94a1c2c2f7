// The point-of-sale item: its statements against the column table it is
// generated from, the NULL rules of a save and the read-back of a new item
// with its joined facts, the fiscal values (a table, quantity 0 included), the
// tax row with and without an IBPT row and with an estimate that fails, the
// IBS/CBS copy field by field and its clearing, and the sale-item listing.
#include "ConexaoLocalSuite.h"
#include "Controller.ProdutoVenda.h"
#include "DTO.ProdutoVenda.h"
#include "DTO.VTribProdutoPdv.h"
#include "SqlTrace.h"
#include "vtException.h"

#include <QFile>
#include <QRegularExpression>

#include <cmath>
#include <functional>
#include <stdexcept>

namespace {

using PV = TController_ProdutoVenda;

// The rows of the column table the members are generated from.
struct Linha {
    // The member order matters, as Tabela fills the struct by position. The statement test uses
    // only alias, pg and atributos.
    QString prop, tipo, alias, pg, atributos;
};

// Google Test's ASSERT macros need a void function, so a file that does not open is only recorded
// here. The list then comes back empty and the caller's check for 188 rows stops the test.
QList<Linha> Tabela()
{
    QFile f(testsupport::SourceDir() + "/tools/produtovenda/campos.tsv");
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
    QList<Linha> linhas;
    for (const QString& l : QString::fromUtf8(f.readAll()).split('\n')) {
        if (l.trimmed().isEmpty() || l.startsWith('#'))
            continue;
        const QStringList c = l.split('\t');
        // The attributes are the sixth cell and the fifth is passed over, so a row needs at least
        // six cells. The line is split untrimmed, which keeps empty cells at its end and the
        // indexes in place.
        linhas.append({c[0], c[1], c[2], c[3], c[5]});
    }
    return linhas;
}

// Each test starts with these tables emptied and the same few parent rows. Item writes a sale row
// by SQL, past the save rules of the DAO, so that a listing can be tested with column states of
// the test's own choosing.
class ProdutoVenda : public testsupport::ConexaoLocalSuite {
protected:
    void SetUp() override
    {
        ConexaoLocalSuite::SetUp();
        Esvazia({"loteprodutovendanf", "produtovenda", "produto", "grupo", "cfop", "ibpt"});
        Local("insert into grupo (codgrupo, nomegrupo) values (3, 'Bebidas')");
        // Key 9 and code 5102 differ on purpose: an item that showed its key in place of the
        // joined code would be noticed.
        Local("insert into cfop (codcfop, codigo) values (9, 5102)");
        // Product 1 has every joined fact filled in; product 2 has no group and null facts, for
        // the items whose joins find nothing.
        Local("insert into produto (codproduto, codgrupo, descricao, tipo, quantidade, unidademedidatrib, codigoanp, "
              "precorevista) values (1, 3, 'Refri', 'Normal', 10, 'UN', '210203001', 4.5), "
              "(2, null, 'Avulso', 'Normal', 10, null, null, null)");
    }
    int Item(int venda, int produto, const QString& extra = QString(), const QString& valores = QString())
    {
        // The flag statusatualizado is not named, so it keeps the table's default unless the
        // caller passes it in extra and valores, each starting with a comma.
        return Valor(QString("insert into produtovenda (codvenda, codproduto, quantidade%1) values (%2, %3, 1%4) "
                             "returning sequencia")
                         .arg(extra)
                         .arg(venda)
                         .arg(produto)
                         .arg(valores))
            .toInt();
    }
};

// Statements are compared as text with what the column table yields. Adding, removing or moving a
// column therefore means changing the table and the class together, and the counts 188 and 172
// with them.
TEST_F(ProdutoVenda, StatementsFollowTheColumnTable)
{
    const QList<Linha> linhas = Tabela();
    ASSERT_EQ(linhas.size(), 188);
    const auto& props = TProdutoVenda::StaticClassInfo().properties();
    ASSERT_EQ(props.size(), size_t(188));

    // The select: every column in the table's order, qualified by its alias (none
    // on the rows without one), the operation's code under the name cfop, then
    // the join text as written.
    QStringList colunas;
    for (const Linha& l : linhas) {
        // A row with alias pv and column Codvenda becomes "pv.codvenda"; one without an alias is
        // the bare column name, with no dot in front.
        QString c = (l.alias.isEmpty() ? QString() : l.alias + ".") + l.pg.toLower();
        if (l.atributos.contains("AliasCampo"))
            c += " as cfop";
        colunas << c;
    }
    const int seq = Item(5, 1);
    // Started after the insert, so the single statement expected is the read itself.
    vt::SqlTrace::Recorder rec(false);
    PV::GetDao()->AddWhere("sequencia", seq, vt::TCVWhere::twIgual).Find(0);
    ASSERT_EQ(rec.Statements().size(), 1);
    // Runs of white space become one blank and letters become lower case, so the layout of the
    // generated text does not count, only its words and their order.
    const QString select = rec.Statements()[0].simplified().toLower();
    const QString juncao = "inner join produto p on p.codproduto = pv.codproduto left join cfop cf on cf.codcfop = "
                           "pv.codcfop left join grupo g on g.codgrupo = p.codgrupo";
    // The comparison ends at "where", so the condition and what follows it are left open.
    EXPECT_TRUE(select.startsWith("select " + colunas.join(", ") + " from produtovenda pv " + juncao + " where"))
        << select.left(400).toStdString();

    // The save names the 172 columns that are not joined, without alias.
    QStringList gravadas;
    // Columns marked CampoJoinPg belong to joined tables and must not be written: 188 less the 16
    // of them leaves 172.
    for (const Linha& l : linhas)
        if (!l.atributos.contains("CampoJoinPg"))
            gravadas << l.pg.toLower();
    ASSERT_EQ(gravadas.size(), 172);
    auto item = PV::GetDao()->AddWhere("sequencia", seq, vt::TCVWhere::twIgual).Find(1).First();
    // Drops the read just made. The last statement is then taken as the update, which leaves room
    // for others before it.
    rec.Clear();
    PV::GetDao()->Update(*item);
    ASSERT_FALSE(rec.Statements().isEmpty());
    const QString update = rec.Statements().last().simplified().toLower();
    QStringList ditas;
    // Picks each name that follows "set " or a comma and stands before " = ": from "set codvenda =
    // 1, codproduto = 2" it takes codvenda and codproduto.
    const QRegularExpression atribuicao(R"((?:set |, )([a-z_0-9]+) = )");
    for (auto it = atribuicao.globalMatch(update); it.hasNext();)
        ditas << it.next().captured(1);
    // The key is taken out of both lists, so the test does not settle whether the update also
    // assigns it. The other 171 names must match in order too.
    ditas.removeAll("sequencia");
    gravadas.removeAll("sequencia");
    EXPECT_EQ(ditas, gravadas) << update.left(400).toStdString();
}

TEST_F(ProdutoVenda, ANewItemIsKeyedBySequenceStoredWithItsNullRulesAndReadBackJoined)
{
    // Only the item's own columns are set. Description, group, operation code and the other
    // product facts checked below can reach pv only by the read that follows the save.
    TProdutoVenda pv;
    pv.Codvenda = 5;
    pv.Codproduto = 1;
    pv.Codcfop = 9;
    pv.Quantidade = 1.2345;
    pv.Valortotal = 10;
    pv.InfAdProd = QString(600, 'x');  // cut to the column's 500
    pv.DataVenda = vt::TDate(vt::EncodeDate(2026, 12, 15));
    PV::GetDao()->InsertOrUpdate(pv, 0);
    // An ASSERT, because the query below finds the row by this key.
    ASSERT_GT(pv.Sequencia, 0);
    EXPECT_EQ(pv.Descricao, "Refri");
    EXPECT_EQ(pv.Grupo, "Bebidas");
    EXPECT_EQ(pv.Codgrupo, 3);
    EXPECT_EQ(pv.CFOP, 5102);
    EXPECT_EQ(pv.UnidadeMedidaTrib, "UN");
    EXPECT_EQ(pv.CodigoAnp, "210203001");
    EXPECT_EQ(pv.PrecoRevista, 4.5);
    EXPECT_EQ(pv.Quantidade, 1.2345);
    EXPECT_EQ(pv.InfAdProd.size(), 500);

    // Zero keys, zero quantities, false flags, an empty kind and empty optional
    // values are NULL; the other zeros, falses and texts are stored as they are.
    const QString nulos = Valor(QString(
        "select concat_ws(' ', codbaixar is null, codproducao is null, sequenciapedido is null, "
        "sequenciaentrega is null, codbaixarnoestoque is null, sequenciaprincipal is null, "
        "codprodutogrupoadicionais is null, scanntech_codpromo is null, quantidadebaixar is null, "
        "quantidadeproduto is null, statusatualizado is null, voltouestoque is null, tipoproduto is null, "
        "imei is null, sequenciaapp is null, fust_vbc is null, ibscbs_gajustecompet_competapur is null, "
        "baixouestoque, valorpis, ibscbs_cst = '', versaoapp = '', datavenda) "
        "from produtovenda where sequencia = %1").arg(pv.Sequencia)).toString();
    EXPECT_EQ(nulos, "t t t t t t t t t t t t t t t t t f 0 t t 2026-12-15");

    // A second new item takes the next key; one whose product row is gone is not read.
    TProdutoVenda outro;
    outro.Codvenda = 5;
    outro.Codproduto = 2;
    // The true flag is stored, where the false of the first item became NULL.
    outro.StatusAtualizado = true;
    PV::GetDao()->InsertOrUpdate(outro, 0);
    EXPECT_GT(outro.Sequencia, pv.Sequencia);
    EXPECT_EQ(outro.Grupo, "");
    EXPECT_EQ(outro.CFOP, 0);
    EXPECT_TRUE(outro.StatusAtualizado);
    Local("delete from produto where codproduto = 2");
    // Cancelled items are asked for, because the second item carries the true flag. Its absence is
    // then due to the missing product alone: the inner join finds no row for it.
    EXPECT_EQ(PV::GetProdutos(5, true)->Count(), 1);
}

// Only a true statusatualizado marks an item as cancelled. NULL and false both count as in force,
// so a condition that looked for just one of the two would lose items.
TEST_F(ProdutoVenda, TheListingOfASaleKeepsItemsInForceUnlessCancelledOnesAreAsked)
{
    const int nulo = Item(5, 1);
    const int cancelado = Item(5, 1, ", statusatualizado", ", true");
    const int falso = Item(5, 2, ", statusatualizado", ", false");  // in force as well
    Item(6, 1);
    const auto chaves = [](const vt::TObjectList<TProdutoVenda>& itens) {
        QList<int> c;
        for (const TProdutoVenda& i : itens)
            c << i.Sequencia;
        return c;
    };
    EXPECT_EQ(chaves(*PV::GetProdutos(5, false)), (QList<int>{nulo, falso}));
    EXPECT_EQ(chaves(*PV::GetProdutos(5, true)), (QList<int>{nulo, cancelado, falso}));
    // A sale without items gives an empty list, which can be dereferenced.
    EXPECT_EQ(PV::GetProdutos(7, true)->Count(), 0);
    EXPECT_EQ((*PV::GetProdutos(5, true))[0].Descricao, "Refri");
}

// No database is needed here: the values are worked out from the item's own fields. The total is
// the stored one with the item discount added back and the surcharge taken off, so 18 with
// discount 3 and surcharge 1 gives 18 + 3 - 1 = 20, and 20 over quantity 4 gives the unit price 5.
TEST(ProdutoVendaValores, FiscalValuesOfTheItem)
{
    struct Caso {
        double quantidade, unitario, total, descontoitem, acrescimoitem;
        double totalNfe, unitarioNfe;
    };
    const Caso casos[] = {
        {4, 7, 18, 0, 0, 18, 7},      // no item discount or surcharge: the stored unit price
        {4, 7, 18, 2, 0, 20, 5},      // discount: the total before it over the quantity
        {4, 7, 18, 0, 2, 16, 4},      // surcharge
        {4, 7, 18, 3, 1, 20, 5},      // both
        {4, 7, 18, -2, 0, 16, 7},     // a negative discount counts as none for the unit price
        {0, 7, 18, 2, 0, 20, 7},      // no quantity: the stored unit price, never a division by 0
        {0, 7, 18, 0, 3, 15, 7},
    };
    for (const Caso& c : casos) {
        TProdutoVenda pv;
        pv.Quantidade = c.quantidade;
        pv.Valorunitario = c.unitario;
        pv.Valortotal = c.total;
        pv.Descontoitem = c.descontoitem;
        pv.Acrescimoitem = c.acrescimoitem;
        SCOPED_TRACE(testing::Message() << c.quantidade << " " << c.descontoitem << " " << c.acrescimoitem);
        EXPECT_EQ(pv.TotalNFE(), c.totalNfe);
        EXPECT_EQ(pv.UnitarioNFE(), c.unitarioNfe);
        // Dividing a double by 0 raises no error but gives infinity or NaN, which would travel on
        // unnoticed, so this is checked for each case.
        EXPECT_TRUE(std::isfinite(pv.UnitarioNFE()));
    }
    // Each total is the sum of two fields: 1 + 0.5 and 2 + 0.25. These numbers are exact in
    // binary, so they can be compared without a tolerance.
    TProdutoVenda pv;
    pv.Desconto = 1;
    pv.Descontoitem = 0.5;
    pv.Acrescimo = 2;
    pv.Acrescimoitem = 0.25;
    EXPECT_EQ(pv.DescontoTotal(), 1.5);
    EXPECT_EQ(pv.AcrescimoTotal(), 2.25);
}

// The CST is the first three characters of the classification, taken without trimming: " 12345"
// gives " 12". A text of blanks alone gives an empty CST, and one shorter than three characters is
// taken whole.
TEST(ProdutoVendaValores, TheTaxCstComesFromTheClassification)
{
    const struct {
        const char* classificacao;
        const char* cst;
    } casos[] = {{"000001", "000"}, {"   ", ""}, {"\t\n", ""}, {" 12345", " 12"}, {"01", "01"}, {"", ""}};
    for (const auto& c : casos) {
        TProdutoVenda pv;
        // Set beforehand so that the cases with an empty result show the old CST being replaced,
        // not merely left unset.
        pv.Ibscbs_cst = "999";
        pv.Ibscbs_cclasstrib = c.classificacao;
        pv.AjustaIbsCbs_CSTbyCclassTrib();
        EXPECT_EQ(pv.Ibscbs_cst, c.cst) << c.classificacao;
    }
}

TEST_F(ProdutoVenda, TheTaxRowGivesTheIcmsAndTheIbptEstimate)
{
    // The second row has a rate of 50 but code 0. If the code were not looked at, its estimate
    // would be 5 instead of 0.
    Local("insert into ibpt (ncm, codibpt, aliqnacional) values ('22021000', 1, 13.45), ('22029900', 0, 50)");
    TVTribProdutoPdv trib;
    trib.Cstcsosn = "102";
    trib.Aliquotaicms = 18;
    trib.Codcfopsaida = 9;
    trib.Ncm = "22021000";
    trib.Cti = "1";
    trib.Cest = "0300700";
    trib.CClassTrib_Nfce = "000001";
    trib.UnidadeMedida = "UN";

    TProdutoVenda pv;
    pv.Valortotal = 10;
    // A value the tax row must not touch. In the same way the row's UnidadeMedida "UN" does not
    // reach UnidadeMedidaVenda, which stays empty.
    pv.Reducao = 7;
    pv.SetTributacao(trib);
    EXPECT_EQ(pv.Cst, "102");
    EXPECT_EQ(pv.Aliquotaicms, 18);
    EXPECT_EQ(pv.Baseicms, 10);
    // 18% of the total 10. The base is the item's whole total, and the 7 in Reducao does not lower
    // it.
    EXPECT_EQ(pv.Valoricms, 1.8);
    EXPECT_EQ(pv.Codcfop, 9);
    EXPECT_EQ(pv.NcmVenda, "22021000");
    EXPECT_EQ(pv.Cti, "1");
    EXPECT_EQ(pv.CestVenda, "0300700");
    EXPECT_EQ(pv.Ibscbs_cclasstrib, "000001");
    EXPECT_EQ(pv.Ibscbs_cst, "000");
    EXPECT_EQ(pv.ValorImpostoIbpt, 1.34);  // 13.45% of 10 = 1.345, to the even cent
    EXPECT_EQ(pv.Reducao, 7);
    EXPECT_EQ(pv.UnidadeMedidaVenda, "");

    // No row, or a row without an IBPT code: no estimate. No rate: no ICMS.
    for (const char* ncm : {"99999999", "22029900"}) {
        // The same item is used again, so the 0 expected below has to replace the 1.34 left by the
        // first call. With a rate of 0 the base becomes 0 too, although the total is still 10.
        trib.Ncm = ncm;
        trib.Aliquotaicms = 0;
        pv.SetTributacao(trib);
        EXPECT_EQ(pv.ValorImpostoIbpt, 0) << ncm;
        EXPECT_EQ(pv.Baseicms, 0);
        EXPECT_EQ(pv.Valoricms, 0);
    }

    // An empty tax row empties the item's codes.
    pv.SetTributacao(TVTribProdutoPdv{});
    EXPECT_EQ(pv.Cst, "");
    EXPECT_EQ(pv.Ibscbs_cst, "");
    EXPECT_EQ(pv.Codcfop, 0);

    // An estimate that fails raises and leaves the item as it was.
    trib.Aliquotaicms = 18;
    // The loop above left another NCM in trib, so it is set back to the one with an estimate.
    trib.Ncm = "22021000";
    pv.SetTributacao(trib);
    // The whole item is kept as text. Since outra differs in CST and rate, a field written before
    // the failure and left there would make the two texts differ.
    const QString antes = pv.ToJSON();
    TVTribProdutoPdv outra = trib;
    outra.Cstcsosn = "500";
    outra.Aliquotaicms = 7;
    EXPECT_THROW(pv.SetTributacao(outra, [](const QString&, double) -> double { throw vt::Exception("sem ibpt"); }),
                 vt::Exception);
    EXPECT_EQ(pv.ToJSON(), antes);
    // And the provider is the one asked, with the item's NCM and total.
    QString ncm;
    double total = 0;
    // A function given as second argument takes the place of the IBPT table lookup, and its result
    // is stored as it comes: 2.5 here. The ICMS follows the new rate, 7% of 10 = 0.7.
    pv.SetTributacao(outra, [&](const QString& n, double t) {
        ncm = n;
        total = t;
        return 2.5;
    });
    EXPECT_EQ(ncm, "22021000");
    EXPECT_EQ(total, 10);
    EXPECT_EQ(pv.ValorImpostoIbpt, 2.5);
    EXPECT_EQ(pv.Valoricms, 0.7);

    // The estimate's own database failure reaches the caller.
    Local("alter table ibpt rename to ibpt_fora");
    // This check does not end the test when it fails, so the table gets its name back on the next
    // line either way and later tests find it.
    EXPECT_ANY_THROW(pv.SetTributacao(trib));
    Local("alter table ibpt_fora rename to ibpt");
}

// Every double field of the computed group, with the property it lands in.
struct CampoRT {
    // The property is named by text, which the compiler cannot check; a name that does not exist
    // is reported by Propriedade when the test runs.
    const char* prop;
    // Returns a reference into the group it is given, so the test can write the field through it.
    std::function<double&(TIBSCBS&)> campo;
};

// Built once and kept for the whole run, so the returned reference stays valid and the tests can
// loop over it repeatedly.
const std::vector<CampoRT>& CamposRT()
{
// Turns the property name into text and pastes the path behind the group: RT(Ibscbs_gibscbs_vibs,
// gIBSCBS.vIBS) gives that name and a function returning g.gIBSCBS.vIBS. The return type double&
// has to be written out, or the lambda would return a copy and assigning through it would not
// work.
#define RT(prop, caminho) {#prop, [](TIBSCBS& g) -> double& { return g.caminho; }}
    // One line for each copied value. A new double in these groups needs a line here and a higher
    // count in the test below, which checks this list against the class's own properties.
    static const std::vector<CampoRT> campos = {
        RT(Ibscbs_gibscbs_vbc, gIBSCBS.vBC),
        RT(Ibscbs_gibscbs_gibsuf_pibsuf, gIBSCBS.gIBSUF.pIBSUF),
        RT(Ibscbs_gibscbs_gibsuf_gdif_pdif, gIBSCBS.gIBSUF.gDif.pDif),
        RT(Ibscbs_gibscbs_gibsuf_gdif_vdif, gIBSCBS.gIBSUF.gDif.vDif),
        RT(Ibscbs_gibscbs_gibsuf_gdevtrib_vdevtrib, gIBSCBS.gIBSUF.gDevTrib.vDevTrib),
        RT(Ibscbs_gibscbs_gibsuf_gred_predaliq, gIBSCBS.gIBSUF.gRed.pRedAliq),
        RT(Ibscbs_gibscbs_gibsuf_gred_paliqefet, gIBSCBS.gIBSUF.gRed.pAliqEfet),
        RT(Ibscbs_gibscbs_gibsuf_vibsuf, gIBSCBS.gIBSUF.vIBSUF),
        RT(Ibscbs_gibscbs_gibsmun_pibsmun, gIBSCBS.gIBSMun.pIBSMun),
        RT(Ibscbs_gibscbs_gibsmun_gdif_pdif, gIBSCBS.gIBSMun.gDif.pDif),
        RT(Ibscbs_gibscbs_gibsmun_gdif_vdif, gIBSCBS.gIBSMun.gDif.vDif),
        RT(Ibscbs_gibscbs_gibsmun_gdevtrib_vdevtrib, gIBSCBS.gIBSMun.gDevTrib.vDevTrib),
        RT(Ibscbs_gibscbs_gibsmun_gred_predaliq, gIBSCBS.gIBSMun.gRed.pRedAliq),
        RT(Ibscbs_gibscbs_gibsmun_gred_paliqefet, gIBSCBS.gIBSMun.gRed.pAliqEfet),
        RT(Ibscbs_gibscbs_gibsmun_vibsmun, gIBSCBS.gIBSMun.vIBSMun),
        RT(Ibscbs_gibscbs_vibs, gIBSCBS.vIBS),
        RT(Ibscbs_gibscbs_gcbs_pcbs, gIBSCBS.gCBS.pCBS),
        RT(Ibscbs_gibscbs_gcbs_gdif_pdif, gIBSCBS.gCBS.gDif.pDif),
        RT(Ibscbs_gibscbs_gcbs_gdif_vdif, gIBSCBS.gCBS.gDif.vDif),
        RT(Ibscbs_gibscbs_gcbs_gdevtrib_vdevtrib, gIBSCBS.gCBS.gDevTrib.vDevTrib),
        RT(Ibscbs_gibscbs_gcbs_gred_predaliq, gIBSCBS.gCBS.gRed.pRedAliq),
        RT(Ibscbs_gibscbs_gcbs_gred_paliqefet, gIBSCBS.gCBS.gRed.pAliqEfet),
        RT(Ibscbs_gibscbs_gcbs_vcbs, gIBSCBS.gCBS.vCBS),
        RT(Ibscbs_gibscbs_gtribregular_paliqefetregibsuf, gIBSCBS.gTribRegular.pAliqEfetRegIBSUF),
        RT(Ibscbs_gibscbs_gtribregular_vtribregibsuf, gIBSCBS.gTribRegular.vTribRegIBSUF),
        RT(Ibscbs_gibscbs_gtribregular_paliqefetregibsmun, gIBSCBS.gTribRegular.pAliqEfetRegIBSMun),
        RT(Ibscbs_gibscbs_gtribregular_vtribregibsmun, gIBSCBS.gTribRegular.vTribRegIBSMun),
        RT(Ibscbs_gibscbs_gtribregular_paliqefetregcbs, gIBSCBS.gTribRegular.pAliqEfetRegCBS),
        RT(Ibscbs_gibscbs_gtribregular_vtribregcbs, gIBSCBS.gTribRegular.vTribRegCBS),
        RT(Ibscbs_gibscbs_gtribcompragov_paliqibsuf, gIBSCBS.gTribCompraGov.pAliqIBSUF),
        RT(Ibscbs_gibscbs_gtribcompragov_vtribibsuf, gIBSCBS.gTribCompraGov.vTribIBSUF),
        RT(Ibscbs_gibscbs_gtribcompragov_paliqibsmun, gIBSCBS.gTribCompraGov.pAliqIBSMun),
        RT(Ibscbs_gibscbs_gtribcompragov_vtribibsmun, gIBSCBS.gTribCompraGov.vTribIBSMun),
        RT(Ibscbs_gibscbs_gtribcompragov_paliqcbs, gIBSCBS.gTribCompraGov.pAliqCBS),
        RT(Ibscbs_gibscbs_gtribcompragov_vtribcbs, gIBSCBS.gTribCompraGov.vTribCBS),
        RT(Ibscbs_gibscbsmono_gmonopadrao_qbcmono, gIBSCBSMono.gMonoPadrao.qBCMono),
        RT(Ibscbs_gibscbsmono_gmonopadrao_adremibs, gIBSCBSMono.gMonoPadrao.adRemIBS),
        RT(Ibscbs_gibscbsmono_gmonopadrao_adremcbs, gIBSCBSMono.gMonoPadrao.adRemCBS),
        RT(Ibscbs_gibscbsmono_gmonopadrao_vibsmono, gIBSCBSMono.gMonoPadrao.vIBSMono),
        RT(Ibscbs_gibscbsmono_gmonopadrao_vcbsmono, gIBSCBSMono.gMonoPadrao.vCBSMono),
        RT(Ibscbs_gibscbsmono_gmonoreten_qbcmonoreten, gIBSCBSMono.gMonoReten.qBCMonoReten),
        RT(Ibscbs_gibscbsmono_gmonoreten_adremibsreten, gIBSCBSMono.gMonoReten.adRemIBSReten),
        RT(Ibscbs_gibscbsmono_gmonoreten_vibsmonoreten, gIBSCBSMono.gMonoReten.vIBSMonoReten),
        RT(Ibscbs_gibscbsmono_gmonoreten_vcbsmonoreten, gIBSCBSMono.gMonoReten.vCBSMonoReten),
        RT(Ibscbs_gibscbsmono_gmonoret_qbcmonoret, gIBSCBSMono.gMonoRet.qBCMonoRet),
        RT(Ibscbs_gibscbsmono_gmonoret_adremibsret, gIBSCBSMono.gMonoRet.adRemIBSRet),
        RT(Ibscbs_gibscbsmono_gmonoret_vibsmonoret, gIBSCBSMono.gMonoRet.vIBSMonoRet),
        RT(Ibscbs_gibscbsmono_gmonoret_vcbsmonoret, gIBSCBSMono.gMonoRet.vCBSMonoRet),
        RT(Ibscbs_gibscbsmono_gmonodif_pdifibs, gIBSCBSMono.gMonoDif.pDifIBS),
        RT(Ibscbs_gibscbsmono_gmonodif_vibsmonodif, gIBSCBSMono.gMonoDif.vIBSMonoDif),
        RT(Ibscbs_gibscbsmono_gmonodif_pdifcbs, gIBSCBSMono.gMonoDif.pDifCBS),
        RT(Ibscbs_gibscbsmono_gmonodif_vcbsmonodif, gIBSCBSMono.gMonoDif.vCBSMonoDif),
        RT(Ibscbs_gibscbsmono_vtotibsmonoitem, gIBSCBSMono.vTotIBSMonoItem),
        RT(Ibscbs_gibscbsmono_vtotcbsmonoitem, gIBSCBSMono.vTotCBSMonoItem),
        RT(Ibscbs_gtransfcred_vibs, gTransfCred.vIBS),
        RT(Ibscbs_gtransfcred_vcbs, gTransfCred.vCBS),
        RT(Ibscbs_gajustecompet_vibs, gAjusteCompet.vIBS),
        RT(Ibscbs_gajustecompet_vcbs, gAjusteCompet.vCBS),
        RT(Ibscbs_gestornocred_vibsestcred, gEstornoCred.vIBSEstCred),
        RT(Ibscbs_gestornocred_vcbsestcred, gEstornoCred.vCBSEstCred),
        RT(Ibscbs_gcredpresoper_vbccredpres, gCredPresOper.vBCCredPres),
        RT(Ibscbs_gcredpresoper_gibscredpres_pcredpres, gCredPresOper.gIBSCredPres.pCredPres),
        RT(Ibscbs_gcredpresoper_gibscredpres_vcredpres, gCredPresOper.gIBSCredPres.vCredPres),
        RT(Ibscbs_gcredpresoper_gibscredpres_vcredprescondsus, gCredPresOper.gIBSCredPres.vCredPresCondSus),
        RT(Ibscbs_gcredpresoper_gcbscredpres_pcredpres, gCredPresOper.gCBSCredPres.pCredPres),
        RT(Ibscbs_gcredpresoper_gcbscredpres_vcredpres, gCredPresOper.gCBSCredPres.vCredPres),
        RT(Ibscbs_gcredpresoper_gcbscredpres_vcredprescondsus, gCredPresOper.gCBSCredPres.vCredPresCondSus),
        RT(Ibscbs_gcredpresibszfm_vcredpresibszfm, gCredPresIBSZFM.vCredPresIBSZFM),
    };
#undef RT
    return campos;
}

// Reads a property by its exact name through the class information. An unknown name is recorded as
// a failure and gives NaN, which equals nothing, so the caller's comparison fails as well.
double Propriedade(const TProdutoVenda& pv, const QString& nome)
{
    for (const auto& p : TProdutoVenda::StaticClassInfo().properties())
        if (p.name() == nome)
            return p.getValue(pv).toDouble();
    ADD_FAILURE() << "no property " << nome.toStdString();
    return NAN;
}

TEST_F(ProdutoVenda, TheComputedIbsCbsGroupLandsFieldByFieldAndClearsToEmptyTexts)
{
    // Each of the 68 values to its own property; the two withheld CBS rates
    // the group is not read for keep theirs.
    const auto& campos = CamposRT();
    ASSERT_EQ(campos.size(), size_t(68));
    TIBSCBS g;
    // Each field gets its own number, from 1 to 68. Two swapped fields would show, and so would
    // one not copied, since 0 is never used.
    for (size_t i = 0; i < campos.size(); ++i)
        campos[i].campo(g) = double(i + 1);
    g.gIBSCBS.gTribRegular.CSTReg = TCSTIBSCBS::cst550;
    g.gIBSCBS.gTribRegular.cClassTribReg = "550001";
    g.gAjusteCompet.competApur = vt::TDate(vt::EncodeDate(2026, 11, 1));
    g.gCredPresIBSZFM.competApur = vt::TDate(0);  // none
    // These two rates are filled with 500 while the item gets -1 and -2 below; the item's values
    // must survive the copy.
    g.gIBSCBSMono.gMonoReten.adRemCBSReten = 500;
    g.gIBSCBSMono.gMonoRet.adRemCBSRet = 500;
    // CST, classification and credit code are filled in the group too, but the copy leaves them
    // out: the item keeps its "xyz" and "xyz123", and its credit code stays without a value.
    g.CST = TCSTIBSCBS::cst000;
    g.cClassTrib = "000001";
    g.gCredPresOper.cCredPres = 9;

    TProdutoVenda pv;
    // The save at the end needs a product that exists, since the read after it joins the product
    // table.
    pv.Codvenda = 5;
    pv.Codproduto = 1;
    pv.Ibscbs_gibscbsmono_gmonoreten_adremcbsreten = -1;
    pv.Ibscbs_gibscbsmono_gmonoret_adremcbsret = -2;
    pv.Ibscbs_cst = "xyz";
    pv.Ibscbs_cclasstrib = "xyz123";
    pv.Ibscbs_gcredpresibszfm_competapur = vt::TDate(vt::EncodeDate(2020, 1, 1));  // emptied by a 0
    pv.Vitem = 3;
    pv.CarregaTributosRtCalculado(g);
    for (size_t i = 0; i < campos.size(); ++i)
        EXPECT_EQ(Propriedade(pv, campos[i].prop), double(i + 1)) << campos[i].prop;
    // The enum value cst550 arrives as the text "550". Comparing with a Nullable checks that a
    // value is present as well as what it is.
    EXPECT_EQ(pv.Ibscbs_gibscbs_gtribregular_cstreg, vt::Nullable<QString>(QStringLiteral("550")));
    EXPECT_EQ(pv.Ibscbs_gibscbs_gtribregular_cclasstribreg, vt::Nullable<QString>(QStringLiteral("550001")));
    EXPECT_EQ(pv.Ibscbs_gajustecompet_competapur, vt::Nullable<vt::TDate>(g.gAjusteCompet.competApur));
    EXPECT_FALSE(pv.Ibscbs_gcredpresibszfm_competapur.GetHasValue());
    EXPECT_EQ(pv.Ibscbs_gibscbsmono_gmonoreten_adremcbsreten, -1);
    EXPECT_EQ(pv.Ibscbs_gibscbsmono_gmonoret_adremcbsret, -2);
    EXPECT_EQ(pv.Ibscbs_cst, "xyz");
    EXPECT_EQ(pv.Ibscbs_cclasstrib, "xyz123");
    EXPECT_FALSE(pv.Ibscbs_gcredpresoper_ccredpres.GetHasValue());
    EXPECT_EQ(pv.Vitem, 3);

    // Every double of the IBS/CBS groups is either copied or one of the two left alone.
    int doubles = 0;
    // Counted from the class rather than from the list, so a double added to the class but
    // forgotten in CamposRT makes the sum differ from 70.
    for (const auto& p : TProdutoVenda::StaticClassInfo().properties())
        if (p.name().startsWith("Ibscbs_g") && p.kind() == vt::ValueKind::Double)
            ++doubles;
    EXPECT_EQ(doubles, 68 + 2);

    // The group without a regular taxation gives an empty CST text, present.
    TIBSCBS vazio;
    // The item still holds "550" from the first copy, so this also shows that an empty group
    // overwrites what was there.
    pv.CarregaTributosRtCalculado(vazio);
    EXPECT_EQ(pv.Ibscbs_gibscbs_gtribregular_cstreg, vt::Nullable<QString>(QString()));

    // Cleared: values 0, the regular CST and classification stored as empty
    // texts (not NULL), the dates NULL; the rest as it was.
    pv.CarregaTributosRtCalculado(g);
    pv.LimparDadosRT();
    for (const auto& c : campos)
        EXPECT_EQ(Propriedade(pv, c.prop), 0) << c.prop;
    EXPECT_EQ(pv.Ibscbs_gibscbsmono_gmonoreten_adremcbsreten, -1);
    EXPECT_EQ(pv.Ibscbs_cclasstrib, "xyz123");
    PV::GetDao()->InsertOrUpdate(pv, 0);
    // Comparing NULL with '' gives NULL, which concat_ws leaves out. A CST or classification saved
    // as NULL would therefore drop its "t" and shorten the text, so the expected four letters and
    // the 0 tell an empty text from a missing one.
    EXPECT_EQ(Valor(QString("select concat_ws(' ', ibscbs_gibscbs_gtribregular_cstreg = '', "
                            "ibscbs_gibscbs_gtribregular_cclasstribreg = '', ibscbs_gajustecompet_competapur is null, "
                            "ibscbs_gcredpresibszfm_competapur is null, ibscbs_gibscbs_vbc) from produtovenda "
                            "where sequencia = %1")
                        .arg(pv.Sequencia))
                  .toString(),
              "t t t t 0");
}

} // namespace
