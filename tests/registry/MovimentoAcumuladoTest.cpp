// Cash-register openings with their operator's name, read as the dashboard reads them,
// and written on both sides.
#include "DTO.MovimentoAcumulado.h"
#include "PlataformaSuite.h"
#include "vtDAO.h"
#include "vtDateTime.h"

namespace {

class MovimentoAcumulado : public registrotest::PlataformaSuite {
protected:
    void SetUp() override
    {
        PlataformaSuite::SetUp();
        Local("delete from movimentoacumulado; delete from funcionario");
    }
    std::shared_ptr<vt::ivtDAO<TMovimentoAcumulado>> Dao()
    {
        return vt::TvtDAO<TMovimentoAcumulado>::New(&Conn, false);
    }
};

// The dashboard's lookup: code, operator and name of one opening, or an empty one. An
// opening whose operator row is gone, or that names none, is not found.
TEST_F(MovimentoAcumulado, LookupGivesTheOperatorsNameOrAnEmptyOpening)
{
    Local("insert into funcionario (codfuncionario, nome) values (5, ' Ana ')");
    Local("insert into movimentoacumulado (codmovimentoacumulado, codcaixa, codfuncionario, datainicial, imei) "
          "values (10, 1, 5, '2024-03-01 08:00', 'IMEI-1'), (11, 1, 99, null, null), (12, 1, null, null, null)");
    const struct {
        int32_t codigo;
        int32_t achado;
        int32_t funcionario;
        const char* nome;
    } casos[] = {{10, 10, 5, " Ana "}, {11, 0, 0, ""}, {12, 0, 0, ""}, {404, 0, 0, ""}};
    for (const auto& c : casos) {
        const auto abertura =
            Dao()->Campos({"codmovimentoacumulado", "codfuncionario", "nome"})
                .AddWhere("codmovimentoacumulado", c.codigo, vt::TCVWhere::twIgual)
                .Find(1)
                .First();
        EXPECT_EQ(abertura->Codmovimentoacumulado, c.achado) << c.codigo;
        EXPECT_EQ(abertura->Codfuncionario, c.funcionario) << c.codigo;
        EXPECT_EQ(abertura->Nome, c.nome) << c.codigo;
        EXPECT_EQ(abertura->Imei, "") << c.codigo; // not among the columns asked for
    }

    // Whole, locally: the platform's columns stay at zero.
    const auto inteira = Dao()->AddWhere("codmovimentoacumulado", 10, vt::TCVWhere::twIgual).Find(0).First();
    EXPECT_EQ(inteira->Codcaixa, 1);
    EXPECT_EQ(inteira->Imei, "IMEI-1");
    EXPECT_EQ(inteira->Datainicial, vt::TDateTime(vt::EncodeDateTime(2024, 3, 1, 8, 0, 0, 0)));
    EXPECT_EQ(inteira->Nome, " Ana ");
    EXPECT_EQ(inteira->Empresa_id, 0);
    EXPECT_EQ(inteira->Created_at, vt::TDateTime());
    EXPECT_EQ(inteira->Status, 0);
}

// Locally a new opening takes its key from the sequence; no operator and zero dates are
// stored as NULL, and the name is read back from the join, never written.
TEST_F(MovimentoAcumulado, WritingAnOpeningLocallyStoresNullsAndReadsTheNameBack)
{
    Local("insert into funcionario (codfuncionario, nome) values (5, 'Ana')");
    Local("select setval(pg_get_serial_sequence('movimentoacumulado', 'codmovimentoacumulado'), 20)");
    TMovimentoAcumulado sem;
    sem.Codcaixa = 1;
    sem.Nome = "ninguém";
    Dao()->InsertOrUpdate(sem, 0);
    EXPECT_EQ(sem.Codmovimentoacumulado, 21);
    EXPECT_EQ(Valor("select (codfuncionario is null) || '/' || (datainicial is null) || '/' || (datafinal is null) "
                    "from movimentoacumulado where codmovimentoacumulado = 21"),
              "true/true/true");

    TMovimentoAcumulado com;
    com.Codfuncionario = 5;
    com.Datainicial = vt::TDateTime(vt::EncodeDateTime(2024, 3, 1, 8, 0, 0, 0));
    com.Uuid = "8d3a";
    com.Nome = "outro";
    Dao()->InsertOrUpdate(com, 0);
    EXPECT_EQ(com.Codmovimentoacumulado, 22);
    EXPECT_EQ(com.Nome, "Ana");
    EXPECT_EQ(Valor("select nome from funcionario where codfuncionario = 5"), "Ana");
}

// On the platform: abertura_caixas keyed by company and id, the operator from usuarios.
TEST_F(MovimentoAcumulado, OnThePlatformAnOpeningJoinsItsUser)
{
    NaPlataforma("delete from abertura_caixas");
    NaPlataforma("delete from usuarios");
    NaPlataforma("insert into usuarios (id, nome) values (7, 'Bia')");
    auto dao = vt::TvtDAO<TMovimentoAcumulado>::New(&Plataforma(), false);
    TMovimentoAcumulado abertura;
    abertura.Codcaixa = 4; // no column there
    abertura.Codfuncionario = 7;
    abertura.Datainicial = vt::TDateTime(vt::EncodeDateTime(2024, 3, 1, 8, 0, 0, 0));
    abertura.Status = 2;
    dao->InsertOrUpdate(abertura, 3);
    EXPECT_GT(abertura.Codmovimentoacumulado, 0);
    EXPECT_EQ(abertura.Empresa_id, 3);
    EXPECT_EQ(abertura.Nome, "Bia");
    EXPECT_EQ(ValorNaPlataforma(QString("select concat_ws('/', empresa_id, usuario_id, data_registro, status) "
                                        "from abertura_caixas where id = %1")
                                    .arg(abertura.Codmovimentoacumulado)),
              "3/7/2024-03-01 08:00:00/2");

    const auto lida = dao->AddWhere("codmovimentoacumulado", abertura.Codmovimentoacumulado, vt::TCVWhere::twIgual)
                          .AddEmpresaID(3)
                          .Find(0)
                          .First();
    EXPECT_EQ(lida->Nome, "Bia");
    EXPECT_EQ(lida->Status, 2);
    EXPECT_EQ(lida->Codcaixa, 0);
}

} // namespace
