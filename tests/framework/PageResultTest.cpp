// Page results and sync pages: their JSON, the ownership of their rows, the request
// read from a sync call's parameters, the Base64-GZip text and the dump file.
#include "Clock.h"
#include "DTO.AtualizacaoApp.h"
#include "DTO.OpcoesItens.h"
#include "DTO.PageResult.h"
#include "QtPrinters.h"
#include "vtFuncoesSQL.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vt;

namespace page_result_test {
namespace {

// Sets just the code and the description. The other members keep their defaults, which kOpcao7
// spells out as zeros and nulls. The row comes back in a unique_ptr so that the list it is added
// to can take it over.
std::unique_ptr<TOpcoesItens> Opcao(int32_t codigo, const QString& descricao)
{
    auto o = std::make_unique<TOpcoesItens>();
    o->Codopcoesitens = codigo;
    o->Descricao = descricao;
    return o;
}

// The exact text of Opcao(7, "Borda"). Both the page test and the sync test splice it into their
// expected JSON, so a property added to the entity, or a change in member order, has to be made
// here too.
const QString kOpcao7 = R"({"codopcoesitens":7,"empresa_id":0,"codgrupoopcoes":0,"descricao":"Borda",)"
                        R"("posicao":0,"created_at":null,"updated_at":null})";

TEST(PageResult, JsonMembersInOrderAndEmptyItemsAsAnEmptyArray)
{
    // The comparison is on the whole text, so a change in member order fails as surely as a wrong
    // value.
    TPageResult<TOpcoesItens> vazia;
    EXPECT_EQ(vazia.ToJSON().toStdString(),
              R"({"items":[],"limit":0,"offset":0,"total_items":0,"has_next_page":false})");

    TPageResult<TOpcoesItens> pagina;
    pagina.Items.Add(Opcao(7, "Borda"));
    pagina.Limit = 10;
    pagina.Offset = 20;
    pagina.TotalItems = 31;
    pagina.HasNextPage = true;
    EXPECT_EQ(pagina.ToJSON().toStdString(),
              (R"({"items":[)" + kOpcao7 + R"(],"limit":10,"offset":20,"total_items":31,"has_next_page":true})")
                  .toStdString());
    EXPECT_EQ(pagina.classInfo().name(), QString("TPageResult<TOpcoesItens>"));
}

TEST(PageResult, SetItemsTakesTheRowsAndKeepsItsOwnList)
{
    TPageResult<TOpcoesItens> pagina;
    pagina.Items.Add(Opcao(1, "Antiga"));
    TOpcoesItens* antiga = &pagina.Items[0];
    // The page is handed its own list. A SetItems that cleared Items before taking the new rows
    // would lose them here; the address check shows the same row object survived.
    pagina.SetItems(std::move(pagina.Items));
    ASSERT_EQ(pagina.Items.Count(), 1);
    EXPECT_EQ(&pagina.Items[0], antiga);

    TObjectList<TOpcoesItens> novas;
    novas.Add(Opcao(2, "Nova"));
    novas.Add(Opcao(3, "Outra"));
    TOpcoesItens* nova = &novas[0];
    // The old row is replaced, not joined: the count is 2, not 3. The first row keeps its address,
    // so rows change owner without being copied.
    pagina.SetItems(std::move(novas));
    ASSERT_EQ(pagina.Items.Count(), 2);
    EXPECT_EQ(&pagina.Items[0], nova);
}

class AtualizacaoApp : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        TvtEntidade::SetPastaArquivos(dir.path());
        // The time is fixed so that SaveToFile below gives a name the test can spell out.
        plat::SetClock([] { return QDateTime(QDate(2024, 3, 5), QTime(9, 7, 41)); });
    }
    void TearDown() override
    {
        // The clock and the folder are set outside the fixture object and would outlast it, so
        // both are cleared before dir removes its folder.
        plat::SetClock({});
        TvtEntidade::SetPastaArquivos(QString());
    }

    QTemporaryDir dir;
};

TEST_F(AtualizacaoApp, ARequestTakesTheCompanyFromTheCallNotFromItsText)
{
    plat::TRestParams params;
    // An unrelated parameter comes first, so Parse has to find "Atualizacao" by name and not by
    // position.
    params.Add("outro", "{}");
    // The text claims company 99 while the call passes 4; the request must come out with 4.
    params.Add("Atualizacao", R"({"datainicio":"2024-03-05 09:07:05","pagina":2,"empresa_id":99})");
    const auto att = TAtualizacaoApp<TOpcoesItens>::Parse(params, 4);
    EXPECT_EQ(att->Empresa_id, 4);
    EXPECT_EQ(att->Pagina, 2);
    EXPECT_EQ(att->DataInicio, TDateTime(EncodeDateTime(2024, 3, 5, 9, 7, 5, 0)));
    EXPECT_EQ(att->Dados(), nullptr);

    // Without the parameter the request is an empty one for the company.
    const auto vazia = TAtualizacaoApp<TOpcoesItens>::Parse(plat::TRestParams(), 5);
    EXPECT_EQ(vazia->Empresa_id, 5);
    EXPECT_EQ(vazia->Pagina, 0);
}

TEST_F(AtualizacaoApp, AnswerAsJsonGzipAndFile)
{
    // With no list set, dados is null, unlike the empty array a page writes for its items.
    TAtualizacaoApp<TOpcoesItens> att;
    EXPECT_EQ(att.ToJSON().toStdString(), R"({"datainicio":null,"maxdate":null,"pagina":0,"empresa_id":0,)"
                                          R"("dados":null,"qtdpagina":0,"qtdregistros":0})");

    auto dados = std::make_unique<TObjectList<TOpcoesItens>>();
    dados->Add(Opcao(7, "Borda"));
    att.SetDados(std::move(dados));
    att.DataInicio = att.MaxDate = TDateTime(EncodeDateTime(2024, 3, 5, 9, 7, 5, 0));
    att.Pagina = 1;
    att.QtdPagina = 1;
    att.QtdRegistros = 1;
    const QString json = att.ToJSON();
    EXPECT_EQ(json.toStdString(), (R"({"datainicio":"2024-03-05 09:07:05","maxdate":"2024-03-05 09:07:05",)"
                                   R"("pagina":1,"empresa_id":0,"dados":[)" +
                                   kOpcao7 + R"(],"qtdpagina":1,"qtdregistros":1})")
                                      .toStdString());
    // Checked by unpacking, so the test does not depend on the exact compressed bytes.
    EXPECT_EQ(TvtFuncoesSQL::FromGZIP(att.ToGzip()), json);

    const QString nome = att.SaveToFile("entrega");
    // Day, month, year, then hour and minute of the fixed clock: 09:07:41 becomes 09_07, with the
    // seconds dropped.
    EXPECT_EQ(nome, QString("entrega_05_03_2024-09_07.json"));
    QFile arquivo(dir.filePath(nome));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    // The file holds the same JSON plus a closing line break.
    EXPECT_EQ(QString::fromUtf8(arquivo.readAll()).toStdString(), (json + "\n").toStdString());

    // A page read back from its own JSON, rows included once it has a list for them.
    TAtualizacaoApp<TOpcoesItens> lida;
    lida.SetDados(std::make_unique<TObjectList<TOpcoesItens>>());
    lida.ParseJson(json);
    EXPECT_EQ(lida.ToJSON(), json);
}

} // namespace
}  // namespace page_result_test
