// The employee record on both sides, the name lookup, and its password kept out of
// JSON and of a failed save's message.
#include "Controller.Funcionario.h"
#include "MensagemDeErro.h"
#include "PlataformaSuite.h"
#include "SqlTrace.h"
#include "vtDateTime.h"
#include "vtException.h"

#include <QRegularExpression>

namespace {

// The columns a select lists, as written between "select" and "from".
QStringList ColunasDoSelect(const QString& sql)
{
    // Collapses line breaks and runs of blanks first, so the search for " from " works however the
    // statement was laid out.
    const QString texto = sql.simplified();
    // The 7 is the length of "select ". In "select f.a, v.b from x" the list starts at 7 and "
    // from " at 15, so 8 characters are cut out: "f.a, v.b".
    const qsizetype inicio = texto.indexOf("select ", 0, Qt::CaseInsensitive) + 7;
    const qsizetype fim = texto.indexOf(" from ", inicio, Qt::CaseInsensitive);
    // Splits at each comma, so an expression with commas of its own would count as several
    // columns; this suits lists of plain columns.
    QStringList colunas = texto.mid(inicio, fim - inicio).split(',');
    for (QString& c : colunas)
        c = c.trimmed();
    return colunas;
}

// The first statement the recorder saw that begins with the word.
QString Primeiro(const vt::SqlTrace::Recorder& rec, const QString& palavra)
{
    for (const QString& sql : rec.Statements())
        if (sql.trimmed().startsWith(palavra, Qt::CaseInsensitive))
            return sql;
    // The column list of an empty text then fails the size check in the tests, instead of passing
    // unseen.
    return QString();
}

// The local tables are emptied before each case; the platform's table is emptied by the test that
// uses it.
class Funcionario : public registrotest::PlataformaSuite {
protected:
    void SetUp() override
    {
        PlataformaSuite::SetUp();
        Local("delete from vendedor; delete from funcionario");
    }

    // Employee 5 with its seller row 9.
    void Ana()
    {
        // Employee and seller codes differ, 5 and 9, so a mix-up shows, and the blanks around the
        // name show that it is not trimmed. Columns left out, such as app_mesa and updated_at, are
        // expected at their defaults when read.
        Local("insert into funcionario (codfuncionario, nome, usuario, senha, administrador, app_pdv, app_codmesa, "
              "codcidade, rest_rel_curvaabc, rest_rel_fechamento_horas_maximo_intervalo, respvisor, created_at) "
              "values (5, ' Ana ', 'ana', 's3nha', true, true, 3, 7, true, 12, true, '2024-03-01 09:30')");
        Local("insert into vendedor (codvendedor, codfuncionario, ultilizarmultiplosprecostabelapreco, "
              "valormaxdesconto, saldo_dc, inativo) values (9, 5, true, 12.5, 3.25, true)");
    }
    // Reads one employee through the controller's DAO, filtered by code, as a record the caller
    // owns and may change. Tests call it again after changing the rows, to see the stored state.
    std::unique_ptr<TFuncionario> Le(int32_t codigo)
    {
        return TController_Funcionario::GetDaoFuncionario()
            ->AddWhere("codfuncionario", codigo, vt::TCVWhere::twIgual)
            .Find(0)
            .First();
    }
    QString Vendedor()
    {
        // Joins all seller rows into one text in code order, so comparing it before and after a
        // save catches a changed value, a lost row and an added one alike.
        return Valor("select string_agg(concat_ws('/', codvendedor, codfuncionario, "
                     "ultilizarmultiplosprecostabelapreco, valormaxdesconto, saldo_dc, inativo), '; ' "
                     "order by codvendedor) from vendedor")
            .toString();
    }
};

// Locally: 65 columns, the seller's five from the join, the platform's two never read.
TEST_F(Funcionario, LocallyReadsTheRowWithItsSellerColumns)
{
    Ana();
    vt::SqlTrace::Recorder rec(false);
    const auto lido = Le(5);
    const QString select = Primeiro(rec, "select");
    const QStringList colunas = ColunasDoSelect(select);
    EXPECT_EQ(colunas.size(), 65) << select.toStdString();
    // The seller's code comes second, taken from the seller's table; with the four names checked
    // below that makes the seller's five.
    EXPECT_EQ(colunas.mid(0, 4), QStringList({"f.codfuncionario", "v.codvendedor", "f.nome", "f.usuario"}));
    for (const char* doVendedor : {"v.ultilizarmultiplosprecostabelapreco", "v.valormaxdesconto", "v.inativo",
                                   "v.saldo_dc"})
        EXPECT_TRUE(colunas.contains(doVendedor)) << doVendedor;
    EXPECT_TRUE(select.contains(" left join vendedor v on v.codfuncionario = f.codfuncionario "))
        << select.toStdString();

    EXPECT_EQ(lido->Codfuncionario, 5);
    EXPECT_EQ(lido->Nome, " Ana ");
    EXPECT_EQ(lido->Usuario, "ana");
    EXPECT_TRUE(lido->Administrador);
    EXPECT_TRUE(lido->App_pdv);
    EXPECT_FALSE(lido->App_mesa);
    EXPECT_EQ(lido->App_codmesa, 3);
    EXPECT_EQ(lido->CodCidade, 7);
    EXPECT_TRUE(lido->rest_rel_curvaabc);
    EXPECT_EQ(lido->rest_rel_fechamento_horas_maximo_intervalo, 12);
    EXPECT_TRUE(lido->Respvisor);
    EXPECT_EQ(lido->Created_at, vt::TDateTime(vt::EncodeDateTime(2024, 3, 1, 9, 30, 0, 0)));
    EXPECT_EQ(lido->Updated_at, vt::TDateTime());
    EXPECT_EQ(lido->Codvendedor, 9);
    EXPECT_TRUE(lido->Ultilizarmultiplosprecostabelapreco);
    EXPECT_DOUBLE_EQ(lido->Valormaxdesconto, 12.5);
    EXPECT_DOUBLE_EQ(lido->Saldo_dc, 3.25);
    EXPECT_TRUE(lido->Inativo);
    // The platform's two columns are not in the local select, so they keep zero.
    EXPECT_EQ(lido->Usuario_id, 0);
    EXPECT_EQ(lido->Empresa_id, 0);

    // Without a seller row the seller's columns stay at their defaults.
    Local("delete from vendedor");
    const auto semVendedor = Le(5);
    EXPECT_EQ(semVendedor->Nome, " Ana ");
    EXPECT_EQ(semVendedor->Codvendedor, 0);
    EXPECT_FALSE(semVendedor->Inativo);
    EXPECT_DOUBLE_EQ(semVendedor->Saldo_dc, 0);
}

// Saving an employee writes the employee's own columns only: the seller's, inativo
// among them, are read back from the seller row, which stays as it was.
TEST_F(Funcionario, SavingWritesNoSellerColumnAndReadsThemBack)
{
    Ana();
    const QString vendedor = Vendedor();
    auto ana = Le(5);
    ana->Nome = "Ana Maria";
    ana->Codvendedor = 1;
    ana->Ultilizarmultiplosprecostabelapreco = false;
    ana->Valormaxdesconto = 99;
    ana->Saldo_dc = 0;
    ana->Inativo = false;
    // Zero stands for no city and is stored as NULL, which the query after the save confirms.
    ana->CodCidade = 0;
    {
        vt::SqlTrace::Recorder rec(false);
        TController_Funcionario::GetDaoFuncionario()->InsertOrUpdate(*ana, 0);
        for (const QString& sql : rec.Statements()) {
            // The read-back select names the seller's columns by right, so only the other
            // statements are searched.
            if (sql.trimmed().startsWith("select", Qt::CaseInsensitive))
                continue;
            for (const char* doVendedor :
                 {"codvendedor", "ultilizarmultiplosprecostabelapreco", "valormaxdesconto", "saldo_dc", "inativo"})
                EXPECT_FALSE(sql.contains(doVendedor)) << sql.toStdString();
        }
    }
    EXPECT_EQ(Vendedor(), vendedor);
    EXPECT_EQ(Valor("select nome || '/' || (codcidade is null) from funcionario where codfuncionario = 5"),
              "Ana Maria/true");
    // The field was set to 1 above, so 9 can only have come from the row: the save refreshes the
    // object it was given.
    EXPECT_EQ(ana->Codvendedor, 9);
    EXPECT_TRUE(ana->Inativo);
    EXPECT_DOUBLE_EQ(ana->Saldo_dc, 3.25);
    EXPECT_DOUBLE_EQ(ana->Valormaxdesconto, 12.5);

    // A new employee takes its code from the sequence and comes back with its seller.
    Local("select setval(pg_get_serial_sequence('funcionario', 'codfuncionario'), 40)");
    // With the sequence set to 40 the next code is 41, so the seller can be stored for it before
    // the employee exists.
    Local("insert into vendedor (codvendedor, codfuncionario, saldo_dc, inativo) values (10, 41, 1.5, true)");
    TFuncionario novo;
    novo.Nome = "Bia";
    TController_Funcionario::GetDaoFuncionario()->InsertOrUpdate(novo, 0);
    EXPECT_EQ(novo.Codfuncionario, 41);
    EXPECT_EQ(novo.Codvendedor, 10);
    EXPECT_TRUE(novo.Inativo);
    EXPECT_DOUBLE_EQ(novo.Saldo_dc, 1.5);
    // A city of zero and an unset creation date both go in as NULL.
    EXPECT_EQ(Valor("select (codcidade is null) || '/' || (created_at is null) from funcionario "
                    "where codfuncionario = 41"),
              "true/true");
}

// On the platform the seller's columns are the row's own: 33 columns, all written,
// and the local-only ones neither read nor written.
TEST_F(Funcionario, OnThePlatformEveryMappedColumnIsTheRowsOwn)
{
    NaPlataforma("delete from funcionario_apps");
    auto dao = vt::TvtDAO<TFuncionario>::New(&Plataforma(), false);
    TFuncionario ana;
    ana.Codfuncionario = 5;
    ana.Nome = "Ana";
    ana.Senha = "s3nha";
    ana.Codvendedor = 9;
    ana.Valormaxdesconto = 12.5;
    ana.Saldo_dc = 3.25;
    ana.App_pagamentoavulso = true;
    // This field, the city and Respvisor are set away from their defaults and expected at the
    // defaults after the read, which shows that they did not travel through the platform's row.
    ana.Inativo = true;
    ana.CodCidade = 7;
    ana.Respvisor = true;
    dao->InsertOrUpdate(ana, 3);
    // The last part tests usuario_id for NULL: an id of zero is stored as NULL, and the platform
    // writes true as 1.
    EXPECT_EQ(ValorNaPlataforma("select concat_ws('/', empresa_id, codvendedor, valormaxdesconto, saldo_dc, "
                                "app_pagamentoavulso, senha, usuario_id is null) from funcionario_apps"),
              "3/9/12.50/3.25/1/s3nha/1");

    // Opened after the save, so the first select it holds is this read and not one the save ran.
    vt::SqlTrace::Recorder rec(false);
    const auto lido = dao->AddWhere("codfuncionario", 5, vt::TCVWhere::twIgual).AddEmpresaID(3).Find(0).First();
    const QString select = Primeiro(rec, "select");
    EXPECT_EQ(ColunasDoSelect(select).size(), 33) << select.toStdString();
    EXPECT_FALSE(select.contains("join", Qt::CaseInsensitive)) << select.toStdString();
    EXPECT_EQ(lido->Empresa_id, 3);
    EXPECT_EQ(lido->Codvendedor, 9);
    EXPECT_DOUBLE_EQ(lido->Saldo_dc, 3.25);
    EXPECT_TRUE(lido->App_pagamentoavulso);
    EXPECT_FALSE(lido->Inativo);
    EXPECT_EQ(lido->CodCidade, 0);
    EXPECT_FALSE(lido->Respvisor);
}

TEST_F(Funcionario, NameLookupGivesTheNameAsStoredOrEmptyText)
{
    Ana();
    // A second seller row makes two rows of the same employee.
    Local("insert into vendedor (codvendedor, codfuncionario) values (11, 5)");
    // Code 0 gets a real row to show that the lookup treats zero like other codes. Employee 6 has
    // a NULL name and 77 has no row; the lookup gives empty text for both.
    Local("insert into funcionario (codfuncionario, nome) values (0, 'Zero'), (6, null)");
    const struct {
        int32_t codigo;
        const char* nome;
    } casos[] = {{5, " Ana "}, {6, ""}, {77, ""}, {0, "Zero"}, {-1, ""}};
    for (const auto& c : casos) {
        vt::SqlTrace::Recorder rec(false);
        EXPECT_EQ(TController_Funcionario::getNomeFuncionario(c.codigo), c.nome) << c.codigo;
        // The name alone, whatever the code.
        ASSERT_EQ(rec.Statements().size(), 1) << c.codigo;
        EXPECT_EQ(ColunasDoSelect(rec.Statements()[0]), QStringList{"f.nome"});
    }
    // A failing query reaches the caller with the server's message.
    Local("alter table funcionario rename column nome to nome_antigo");
    // Mensagem catches the exception, so the line that restores the column's name is reached and
    // later cases find the table as it was.
    const QString falha = testsupport::Mensagem([] { TController_Funcionario::getNomeFuncionario(5); });
    Local("alter table funcionario rename column nome_antigo to nome");
    EXPECT_TRUE(falha.contains("nome")) << falha.toStdString();
}

// The password is never in the employee's JSON, and a save the server refuses does not
// quote it back.
TEST_F(Funcionario, ThePasswordStaysOutOfJsonAndOfAFailedSavesMessage)
{
    Ana();
    const auto ana = Le(5);
    // Stops here if the password was not loaded, as its absence from the JSON would then prove
    // nothing.
    ASSERT_EQ(ana->Senha, "s3nha");
    const QString json = ana->ToJSON();
    EXPECT_FALSE(json.contains("s3nha")) << json.toStdString();
    EXPECT_FALSE(json.contains("senha")) << json.toStdString();
    // Takes a quoted word followed at once by a colon as a key, so "nome":"Ana" gives nome and
    // leaves the value out.
    static const QRegularExpression chave(R"re("(\w+)":)re");
    QStringList chaves;
    for (const auto& m : chave.globalMatch(json))
        chaves << m.captured(1);
    // The count fits the 65 local columns plus the platform's two, less the password.
    EXPECT_EQ(chaves.size(), 66);
    EXPECT_EQ(chaves.mid(0, 6), QStringList({"codfuncionario", "codvendedor", "usuario_id", "nome", "usuario",
                                             "administrador"}));
    EXPECT_EQ(chaves.last(), "respvisor");

    // The constraint is accepted because Ana's city is 7, and a city of zero, saved as NULL, then
    // breaks it. For a refused check PostgreSQL can add a detail that quotes the failing row's
    // values, which is why the message is searched for the password below.
    Local("alter table funcionario add constraint funcionario_cidade check (codcidade is not null)");
    auto semCidade = Le(5);
    semCidade->CodCidade = 0;
    const QString falha =
        testsupport::Mensagem([&] { TController_Funcionario::GetDaoFuncionario()->InsertOrUpdate(*semCidade, 0); });
    // The constraint would otherwise outlive the case and refuse employees without a city in later
    // ones.
    Local("alter table funcionario drop constraint funcionario_cidade");
    EXPECT_TRUE(falha.contains("funcionario_cidade")) << falha.toStdString();
    EXPECT_FALSE(falha.contains("s3nha")) << falha.toStdString();
    EXPECT_EQ(Valor("select codcidade from funcionario where codfuncionario = 5"), 7);
}

} // namespace
