// The record and controller of framework/README.md, word for word, on both servers:
// an upsert that reads the joined group back, a read with criteria, and the record's
// columns against the schemas.
#include "DescriptionCheck.h"
#include "QueryBothServers.h"
#include "RTTIServers.h"
#include "vtConexaoLocal.h"
#include "vtDAO.h"
#include "vtEntidade.h"

#include <gtest/gtest.h>

namespace {

// DTO.Produto.h
class TProduto : public vt::TvtEntidade {
    VT_ENTITY(TProduto)
public:
    int32_t Codproduto = 0;
    int32_t Empresa_id = 0; // the platform account that owns the row (MySQL only)
    int32_t Codgrupo = 0;
    QString Descricao;
    double Preco = 0;
    bool Inativo = false;
    QString Nomegrupo; // from the joined group, read only
};

class TController_Produto {
public:
    // Inserts or updates by key on the calling thread's connection and reads the row
    // back, joined columns included. On MySQL the row belongs to account Empresa_id.
    static void Salva(TProduto& produto, int32_t Empresa_id);
    // The products of a group at or above a price, cheapest first.
    static std::unique_ptr<vt::TObjectList<TProduto>> DoGrupo(int32_t Codgrupo, double PrecoMinimo);
};

// DTO.Produto.cpp
const vt::ClassInfo& TProduto::StaticClassInfo()
{
    using namespace vt;
    // Both tables are joined, so every column names its table alias.
    static const ClassInfo info =
        ClassBuilder<TProduto>("DTO.Produto.TProduto")
            .attr(Tabela{"produto", "ws_itens", "p"},
                  RelacionamentoPg{" left join grupo g on g.codgrupo = p.codgrupo "},
                  RelacionamentoMy{" left join ws_cat g on g.id = p.id_cat "})
            .VT_PROP(TProduto, Codproduto, Campo("codproduto", "id", "p"), PKPg | PKMy | AutoIncPG | AutoIncMy)
            .VT_PROP(TProduto, Empresa_id, Campo("", "user_id", "p"), IgnorePg | PKMy)
            .VT_PROP(TProduto, Codgrupo, Campo("codgrupo", "id_cat", "p"), FKPg | FKMy)
            .VT_PROP(TProduto, Descricao, Campo("descricao", "nome_item", "p"), FormatField(50, 0))
            .VT_PROP(TProduto, Preco, Campo("preco", "preco_item", "p"), FormatField(15, 4))
            .VT_PROP(TProduto, Inativo, Campo("", "", "p"), IgnoreMy)
            .VT_PROP(TProduto, Nomegrupo, Campo("nomegrupo", "nome_cat", "g"), CampoJoinPg | CampoJoinMy)
            .build();
    return info;
}

void TController_Produto::Salva(TProduto& produto, int32_t Empresa_id)
{
    vt::TvtDAO<TProduto>::New(&vt::TConexaoLocal::Atual(), false)->InsertOrUpdate(produto, Empresa_id);
}

std::unique_ptr<vt::TObjectList<TProduto>> TController_Produto::DoGrupo(int32_t Codgrupo, double PrecoMinimo)
{
    using vt::TCVWhere;
    auto dao = vt::TvtDAO<TProduto>::New(&vt::TConexaoLocal::Atual(), false);
    return dao->AddWhere("codgrupo", Codgrupo, TCVWhere::twIgual)
        .AddWhere("preco", PrecoMinimo, TCVWhere::twMaiorIgual)
        .Order("preco")
        .Find(0)
        .ItensCopia();
}

class ExemploDoReadme : public fwtest::BothServers {
protected:
    void SetUp() override
    {
        BothServers::SetUp();
        Configure(conn);
        conn.Connect();
        rttitest::Executa(conn, Pg() ? "insert into grupo (codgrupo, nomegrupo) values (3, 'Pizzas')"
                                     : "insert into ws_cat (id, user_id, nome_cat) values (3, 7, 'Pizzas')");
    }

    plat::TDBConnection conn;
};

TEST_P(ExemploDoReadme, UpsertThenReadWithCriteria)
{
    EXPECT_EQ(desccheck::Faltas(TProduto::StaticClassInfo(), conn), QStringList());
    vt::TConexaoLocal::TRegistro registro(conn);
    struct Novo {
        const char* descricao;
        int32_t grupo;
        double preco;
    } novos[] = {{"Calabresa", 3, 39.9}, {"Broto", 3, 15}, {"Refrigerante", 0, 30}};
    std::vector<TProduto> salvos;
    for (const Novo& n : novos) {
        TProduto& p = salvos.emplace_back();
        p.Descricao = n.descricao;
        p.Codgrupo = n.grupo;
        p.Preco = n.preco;
        TController_Produto::Salva(p, 7);
        EXPECT_GT(p.Codproduto, 0) << n.descricao;
        EXPECT_EQ(p.Nomegrupo, QString(n.grupo ? "Pizzas" : "")) << n.descricao;
    }
    // Saved again by its key: the same row, changed.
    const int32_t chave = salvos[0].Codproduto;
    salvos[0].Preco = 42.5;
    TController_Produto::Salva(salvos[0], 7);
    EXPECT_EQ(salvos[0].Codproduto, chave);
    EXPECT_EQ(rttitest::Escalar(conn, Pg() ? "select count(*) from produto" : "select count(*) from ws_itens"), 3);

    auto lidos = TController_Produto::DoGrupo(3, 20);
    ASSERT_EQ(lidos->Count(), 1);
    const TProduto& lido = (*lidos)[0];
    EXPECT_EQ(lido.Codproduto, chave);
    EXPECT_EQ(lido.Descricao, QString("Calabresa"));
    EXPECT_DOUBLE_EQ(lido.Preco, 42.5);
    EXPECT_EQ(lido.Nomegrupo, QString("Pizzas"));
    EXPECT_EQ(lido.Empresa_id, Pg() ? 0 : 7);
    EXPECT_EQ(TController_Produto::DoGrupo(3, 0)->Count(), 2);
}

FW_BOTH_SERVERS(ExemploDoReadme);

} // namespace
