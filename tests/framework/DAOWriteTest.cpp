// The data-access object's writes on both real servers: upserts of new and existing
// rows with the keys each side gives, batch inserts on either side of the literal
// threshold, updates by key, by columns and by criteria, and deletes with and without
// a company.
#include "DAOServers.h"
#include "MensagemDeErro.h"
#include "RTTIEntities.h"
#include "vtJson.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vt;
using daotest::Opcao;
using daotest::Vistos;
using rttitest::Escalar;
using rttitest::TPedidoTeste;

namespace {

// The option table read with no key on either side, as a table the program only reads.
class TOpcaoSemChave : public TvtEntidade {
    VT_ENTITY(TOpcaoSemChave)
public:
    int32_t Codopcoesitens = 0;
    QString Descricao;
    int32_t Posicao = 0;
};

const ClassInfo& TOpcaoSemChave::StaticClassInfo()
{
    static const ClassInfo info = ClassBuilder<TOpcaoSemChave>("T.TOpcaoSemChave")
                                      .attr(Tabela{"opcoesitens", "opcoesitens", ""})
                                      .VT_PROP(TOpcaoSemChave, Codopcoesitens, Campo("codopcoesitens", "id"))
                                      .VT_PROP(TOpcaoSemChave, Descricao, FormatField(100, 0))
                                      .VT_PROP(TOpcaoSemChave, Posicao)
                                      .build();
    return info;
}

// The option with its description kept as a secret.
class TOpcaoSigilosa : public TvtEntidade {
    VT_ENTITY(TOpcaoSigilosa)
public:
    int32_t Codopcoesitens = 0;
    int32_t Empresa_id = 0;
    QString Descricao;
    int32_t Posicao = 0;
};

const ClassInfo& TOpcaoSigilosa::StaticClassInfo()
{
    static const ClassInfo info =
        ClassBuilder<TOpcaoSigilosa>("T.TOpcaoSigilosa")
            .attr(Tabela{"opcoesitens", "opcoesitens", ""})
            .VT_PROP(TOpcaoSigilosa, Codopcoesitens, Campo("codopcoesitens", "id"), PKPg | PKMy | AutoIncMy)
            .VT_PROP(TOpcaoSigilosa, Empresa_id, IgnorePg | PKMy)
            .VT_PROP(TOpcaoSigilosa, Descricao, Sigiloso, FormatField(100, 0))
            .VT_PROP(TOpcaoSigilosa, Posicao)
            .build();
    return info;
}

class DAOEscrita : public daotest::DAONosDoisServidores {
protected:
    // The option of that key as the server has it.
    std::unique_ptr<TOpcoesItens> Le(int32_t codigo)
    {
        return Dao<TOpcoesItens>()->AddWhere("codopcoesitens", codigo, TCVWhere::twIgual).Find(0).First();
    }
    int64_t Conta(const QString& condicao) { return Escalar(conn, "select count(*) from opcoesitens where " + condicao); }
    QString Chave() const { return Pg() ? "codopcoesitens" : "id"; }
};

TEST_P(DAOEscrita, OptionRecordRoundTrip)
{
    auto dao = Dao<TOpcoesItens>();
    auto nova = Opcao(0);
    nova->Descricao = "Borda de catupiry";
    dao->InsertOrUpdate(*nova, 4);
    ASSERT_GT(nova->Codopcoesitens, 0);
    auto lida = Le(nova->Codopcoesitens);
    EXPECT_EQ(lida->Descricao, QString("Borda de catupiry"));
    EXPECT_EQ(lida->Codgrupoopcoes, nova->Codgrupoopcoes);
    EXPECT_EQ(lida->Updated_at, daotest::MinutoDeMarco(0));
    EXPECT_EQ(lida->Empresa_id, Pg() ? 0 : 4); // no such column on PostgreSQL

    lida->Posicao = 42;
    dao->InsertOrUpdate(*lida, 4);
    EXPECT_EQ(lida->Codopcoesitens, nova->Codopcoesitens);
    EXPECT_EQ(Le(nova->Codopcoesitens)->Posicao, 42);
    EXPECT_EQ(Linhas("opcoesitens"), 1);
}

// The upsert writes PostgreSQL rows through an edited row rather than a statement;
// both ways cut a text to its mapped size, on insert and on update, so a long text
// never makes the server refuse the row. A cut never splits a surrogate pair.
TEST_P(DAOEscrita, UpsertCutsTextsToTheMappedSize)
{
    auto dao = Dao<TOpcoesItens>();
    auto nova = Opcao(0);
    nova->Descricao = QString(99, 'a') + QString::fromUtf8("\U0001F600") + "fim";
    ASSERT_NO_THROW(dao->InsertOrUpdate(*nova, 4));
    EXPECT_EQ(Le(nova->Codopcoesitens)->Descricao, QString(99, 'a'));

    nova->Descricao = QString(150, 'b');
    ASSERT_NO_THROW(dao->InsertOrUpdate(*nova, 4));
    EXPECT_EQ(Le(nova->Codopcoesitens)->Descricao, QString(100, 'b'));
    EXPECT_EQ(Linhas("opcoesitens"), 1);
}

TEST_P(DAOEscrita, UpsertKeysOnEachSide)
{
    if (Pg())
        rttitest::Executa(conn, "insert into clienteteste (codcliente, nome) values (1, 'Ana')");
    auto dao = Dao<TPedidoTeste>();
    auto pedido = [] {
        TPedidoTeste p;
        p.Codcliente = 1;
        p.Obs = "novo";
        p.Valor = 2.5;
        p.Ativo = true;
        return p;
    };

    SqlTrace::Recorder rec(false);
    TPedidoTeste primeiro = pedido();
    dao->InsertOrUpdate(primeiro, 7);
    const int32_t k = primeiro.Codpedido;
    EXPECT_GT(k, 0);
    // PostgreSQL takes the key from the serial; MySQL leaves it to the auto-increment.
    EXPECT_EQ(rec.Statements().filter("nextval(pg_get_serial_sequence('pedidoteste', 'codpedido'))").size(),
              Pg() ? 1 : 0)
        << Vistos(rec);
    // Read back: the joined customer on PostgreSQL, the company on MySQL.
    EXPECT_EQ(primeiro.Cliente, QString(Pg() ? "Ana" : ""));
    EXPECT_EQ(primeiro.Empresa_id, Pg() ? 0 : 7);

    primeiro.Obs = "mudou";
    dao->InsertOrUpdate(primeiro, 7);
    EXPECT_EQ(primeiro.Codpedido, k);
    EXPECT_EQ(primeiro.Obs, QString("mudou"));

    // A key given for a row that does not exist: kept on PostgreSQL (no sequence read);
    // on MySQL the row is new, so the server gives the key.
    rec.Clear();
    TPedidoTeste dado = pedido();
    dado.Codpedido = k + 50;
    dao->InsertOrUpdate(dado, 7);
    EXPECT_EQ(dado.Codpedido, Pg() ? k + 50 : k + 1);
    EXPECT_EQ(rec.Statements().filter("nextval").size(), 0) << Vistos(rec);

    // On MySQL the key is the id with the company: id k of company 8 is a new row, while
    // on PostgreSQL it is the first row again.
    TPedidoTeste outraEmpresa = pedido();
    outraEmpresa.Codpedido = k;
    dao->InsertOrUpdate(outraEmpresa, 8);
    EXPECT_EQ(outraEmpresa.Codpedido, Pg() ? k : k + 2);
    const QString tabela = Pg() ? "pedidoteste" : "ws_pedidosteste";
    EXPECT_EQ(Linhas(tabela), Pg() ? 2 : 3);
    EXPECT_EQ(Escalar(conn, "select count(*) from " + tabela + (Pg() ? " where obs" : " where observacao") +
                                " = 'mudou'"),
              Pg() ? 0 : 1);
}

TEST_P(DAOEscrita, BatchInsertsKeepQuotesAndBackslashesEitherSideOfTheLiteralThreshold)
{
    const int colunas = TvtRTTI<TOpcoesItens>(Pg()).QtdCamposInsert(true);
    const int noLimite = (60000 + colunas - 1) / colunas;
    const QString texto = "D'Ávila \\ C:\\dir\\ ''x\\'";
    for (int linhas : {noLimite - 1, noLimite}) {
        SCOPED_TRACE(linhas);
        rttitest::Executa(conn, "delete from opcoesitens");
        TObjectList<TOpcoesItens> lote;
        for (int i = 1; i <= linhas; ++i) {
            auto o = Opcao(i);
            o->Descricao = texto + QString::number(i % 7);
            o->Empresa_id = 0;
            lote.Add(std::move(o));
        }
        SqlTrace::Recorder rec(false);
        Dao<TOpcoesItens>()->Insert(true, lote, 4);
        ASSERT_EQ(rec.Entries().size(), 1);
        const bool parametros = rec.Entries()[0].Sql.contains(":p_0");
        EXPECT_EQ(parametros, int64_t(linhas) * colunas < 60000);
        EXPECT_EQ(Linhas("opcoesitens"), linhas);
        if (!Pg()) {
            EXPECT_EQ(Conta("empresa_id = 4"), linhas);
        }
        auto leitura = Dao<TOpcoesItens>();
        const auto& lidas = leitura->AddWhere("posicao", 7, TCVWhere::twMenorIgual).Find(0).Itens();
        ASSERT_EQ(lidas.Count(), 7);
        for (const TOpcoesItens& o : lidas)
            EXPECT_EQ(o.Descricao, texto + QString::number(o.Posicao % 7));
    }

    TObjectList<TOpcoesItens> vazia;
    SqlTrace::Recorder rec(false);
    Dao<TOpcoesItens>()->Insert(true, vazia, 4);
    EXPECT_TRUE(rec.Entries().isEmpty()) << Vistos(rec);
}

TEST_P(DAOEscrita, UpdatesByKeyByColumnsAndByCriteria)
{
    Semeia(3);
    auto dao = Dao<TOpcoesItens>();
    auto um = Le(1);
    um->Descricao = "Nova";
    um->Posicao = 70;
    dao->Update(*um);
    EXPECT_EQ(Le(1)->Descricao, QString("Nova"));
    EXPECT_EQ(Le(1)->Posicao, 70);

    // Only the columns named; a name the entity does not map is passed over.
    um->Descricao = "Outra";
    um->Posicao = 71;
    dao->Update({"posicao", "naoexiste"}, *um);
    EXPECT_EQ(Le(1)->Descricao, QString("Nova"));
    EXPECT_EQ(Le(1)->Posicao, 71);

    // Option 2 is the one in group 3.
    TCamposValor set, chaves;
    set.push_back(CampoValor("posicao", 5, TCVWhere::twIgual));
    set.push_back(CampoValor("naoexiste", 5, TCVWhere::twIgual));
    chaves.push_back(CampoValor("codgrupoopcoes", 3, TCVWhere::twIgual));
    dao->Update(std::move(set), std::move(chaves));
    EXPECT_EQ(Conta("posicao = 5"), 1);
    EXPECT_EQ(Le(2)->Posicao, 5);

    // Nothing to set: nothing is sent.
    SqlTrace::Recorder rec(false);
    dao->Update({"naoexiste"}, *um);
    dao->Update(QStringList(), *um);
    TCamposValor nadaASetar, algumaChave;
    nadaASetar.push_back(CampoValor("naoexiste", 1, TCVWhere::twIgual));
    algumaChave.push_back(CampoValor("codopcoesitens", 1, TCVWhere::twIgual));
    dao->Update(std::move(nadaASetar), std::move(algumaChave));
    EXPECT_TRUE(rec.Entries().isEmpty()) << Vistos(rec);

    // No condition left: refused, instead of setting every row.
    TCamposValor setTodos, semChave;
    setTodos.push_back(CampoValor("posicao", 9, TCVWhere::twIgual));
    semChave.push_back(CampoValor("naoexiste", 1, TCVWhere::twIgual));
    EXPECT_THROW(dao->Update(std::move(setTodos), std::move(semChave)), Exception);
    rttitest::TItemTeste semChaveNenhuma;
    EXPECT_THROW(Dao<rttitest::TItemTeste>()->Update(semChaveNenhuma), Exception);
    EXPECT_TRUE(rec.Entries().isEmpty()) << Vistos(rec);
    EXPECT_EQ(Conta("posicao = 9"), 0);
}

TEST_P(DAOEscrita, DeletesByKeyAndByCriteriaWithTheCompanyOnMySql)
{
    Semeia(6);
    TObjectList<TOpcoesItens> outra;
    outra.Add(Opcao(7));
    auto dao = Dao<TOpcoesItens>();
    dao->Insert(false, outra, 5);

    // The company narrows a MySQL delete only.
    dao->Delete("codopcoesitens", 7, 4);
    EXPECT_EQ(Linhas("opcoesitens"), Pg() ? 6 : 7);
    dao->Delete("CodOpcoesItens", 7, 5);
    EXPECT_EQ(Linhas("opcoesitens"), 6);
    dao->Delete("codopcoesitens", 1, 0);
    EXPECT_EQ(Linhas("opcoesitens"), 5);

    TCamposValor ate;
    ate.push_back(CampoValor("posicao", 5, TCVWhere::twMaiorIgual));
    dao->Delete(std::move(ate), 4);
    EXPECT_EQ(Linhas("opcoesitens"), 3);

    // No criterion left: the server refuses the statement and nothing goes.
    TCamposValor nenhum;
    nenhum.push_back(CampoValor("naoexiste", 1, TCVWhere::twIgual));
    EXPECT_THROW(dao->Delete(std::move(nenhum), 4), plat::EDatabaseError);
    EXPECT_EQ(Linhas("opcoesitens"), 3);
}

TEST_P(DAOEscrita, InsertLeavingTheKeyToTheDatabaseIsPostgreSqlOnly)
{
    auto dao = Dao<TOpcoesItens>();
    auto nova = Opcao(0);
    if (!Pg()) {
        try {
            dao->InsertSemPkERetorno(*nova);
            FAIL() << "accepted on MySQL";
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), QString("Função não suportada para Mysql"));
        }
        EXPECT_EQ(Linhas("opcoesitens"), 0);
        return;
    }
    dao->InsertSemPkERetorno(*nova);
    EXPECT_EQ(nova->Codopcoesitens, 0); // not read back
    const int64_t chave = Escalar(conn, "select max(codopcoesitens) from opcoesitens");
    EXPECT_GT(chave, 0);
    // An existing key edits that row and leaves its key alone.
    nova->Codopcoesitens = int32_t(chave);
    nova->Descricao = "Editada";
    dao->InsertSemPkERetorno(*nova);
    EXPECT_EQ(Linhas("opcoesitens"), 1);
    EXPECT_EQ(Le(int32_t(chave))->Descricao, QString("Editada"));
}

TEST_P(DAOEscrita, DatabaseErrorsOfWritesPassUnchanged)
{
    Semeia(1);
    TObjectList<TOpcoesItens> repetida;
    repetida.Add(Opcao(1));
    if (Pg())
        EXPECT_THROW(Dao<TOpcoesItens>()->Insert(false, repetida, 4), plat::EDatabaseError);
    else
        EXPECT_NO_THROW(Dao<TOpcoesItens>()->Insert(false, repetida, 4)); // an upsert there
    EXPECT_EQ(Linhas("opcoesitens"), 1);
}

// A mapping without a key: what would address a row by its key is refused with nothing
// sent, as an update by criteria without a key condition is.
TEST_P(DAOEscrita, KeyWritesAndSyncPagesOfAKeylessMappingSendNothing)
{
    Semeia(1);
    auto dao = Dao<TOpcaoSemChave>();
    TOpcaoSemChave opcao;
    opcao.Codopcoesitens = 1;
    opcao.Descricao = "Outra";
    TAtualizacaoApp<TOpcaoSemChave> pagina;
    pagina.Pagina = 1;
    const QString semChave = "%1 em opcoesitens sem condição de chave: nenhuma linha foi alterada";
    const std::pair<QString, std::function<void()>> casos[] = {
        {semChave.arg("InsertOrUpdate"), [&] { dao->InsertOrUpdate(opcao, 4); }},
        {Pg() ? semChave.arg("InsertSemPkERetorno") : "Função não suportada para Mysql",
         [&] { dao->InsertSemPkERetorno(opcao); }},
        {semChave.arg("Update"), [&] { dao->Update(opcao); }},
        {semChave.arg("Update"), [&] { dao->Update({"descricao"}, opcao); }},
        {"FindUpdate em opcoesitens sem chave que ordene as páginas: nenhuma linha foi lida",
         [&] { dao->FindUpdate(pagina); }},
    };
    SqlTrace::Recorder rec(false);
    for (const auto& [mensagem, escrita] : casos)
        EXPECT_EQ(testsupport::Mensagem(escrita), mensagem);
    EXPECT_TRUE(rec.Entries().isEmpty()) << Vistos(rec);
    EXPECT_EQ(Linhas("opcoesitens"), 1);
    EXPECT_EQ(Le(1)->Descricao, QString("Opção 1"));
    EXPECT_EQ(pagina.Dados(), nullptr);
}

// A write the server refuses may come back with the refused row quoted whole
// (PostgreSQL's "Failing row contains"): its secrets are blanked out, and the failure
// keeps its kind.
TEST_P(DAOEscrita, FailedWritesKeepTheirSecretsOutOfTheMessage)
{
    Semeia(1);
    conn.ExecSQL("alter table opcoesitens add constraint opcoes_posicao check (posicao < 100)");
    struct Volta {
        plat::TDBConnection& c;
        ~Volta() { c.ExecSQL("alter table opcoesitens drop constraint opcoes_posicao"); }
    } volta{conn};

    auto dao = Dao<TOpcaoSigilosa>();
    for (const QString& segredo : {QString("s3nha-do-caixa"), QString("se\"g,r\\do")}) {
        TOpcaoSigilosa existente;
        existente.Codopcoesitens = 1;
        existente.Empresa_id = 4;
        existente.Descricao = segredo;
        existente.Posicao = 500;
        TOpcaoSigilosa nova = existente;
        nova.Codopcoesitens = 0;
        TObjectList<TOpcaoSigilosa> lote;
        lote.Add(std::make_unique<TOpcaoSigilosa>(nova));
        std::vector<std::pair<const char*, std::function<void()>>> escritas = {
            {"InsertOrUpdate", [&] { dao->InsertOrUpdate(nova, 4); }},
            {"Insert", [&] { dao->Insert(true, lote, 4); }},
            {"Update", [&] { dao->Update(existente); }},
            {"Update by criteria", [&] {
                 dao->Update(CamposValor(CampoValor("descricao", segredo, TCVWhere::twIgual),
                                         CampoValor("posicao", 500, TCVWhere::twIgual)),
                             CamposValor(CampoValor("codopcoesitens", 1, TCVWhere::twIgual)));
             }},
        };
        if (Pg()) {
            escritas.emplace_back("Inserir", [&] { dao->Inserir(nova); });
            escritas.emplace_back("InsertSemPkERetorno", [&] { dao->InsertSemPkERetorno(nova); });
        }
        for (const auto& [nome, escrita] : escritas) {
            try {
                escrita();
                ADD_FAILURE() << nome << " accepted";
            } catch (const plat::EDatabaseError& e) {
                EXPECT_FALSE(e.message().contains(segredo)) << nome << ": " << e.message().toStdString();
                // Only PostgreSQL quotes the row; MariaDB names the constraint alone.
                if (Pg()) {
                    EXPECT_TRUE(e.message().contains("Failing row contains") && e.message().contains("***"))
                        << nome << ": " << e.message().toStdString();
                }
            }
        }
    }
    EXPECT_EQ(Linhas("opcoesitens"), 1);
    EXPECT_EQ(Le(1)->Descricao, QString("Opção 1"));
}

// A secret never reaches JSON, alone or in a list; the rest of the row does.
TEST(Sigiloso, SecretsAreLeftOutOfJson)
{
    TOpcaoSigilosa opcao;
    opcao.Codopcoesitens = 7;
    opcao.Descricao = "s3nha";
    opcao.Posicao = 2;
    EXPECT_EQ(opcao.ToJSON(), QString(R"({"codopcoesitens":7,"empresa_id":0,"posicao":2})"));
    TObjectList<TOpcaoSigilosa> lista;
    lista.Add(std::make_unique<TOpcaoSigilosa>(opcao));
    const QString texto = TvtJson::ObjectToJsonString(&lista);
    EXPECT_FALSE(texto.contains("s3nha")) << texto.toStdString();
    EXPECT_TRUE(texto.contains(R"("posicao":2)")) << texto.toStdString();
}

FW_BOTH_SERVERS(DAOEscrita);

// A key with no sequence behind it on PostgreSQL.
class DAOSemSequencia : public daotest::DAONosDoisServidores {};

TEST_P(DAOSemSequencia, RefusesToWriteKeyZero)
{
    rttitest::TTodosTeste todos;
    todos.Codigo = 0;
    try {
        Dao<rttitest::TTodosTeste>()->InsertOrUpdate(todos, 0);
        FAIL() << "written without a key";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.message().contains("todos") && e.message().contains("codigo")) << e.message().toStdString();
    }
    EXPECT_EQ(Linhas("todos"), 0);
}

INSTANTIATE_TEST_SUITE_P(Pg, DAOSemSequencia, ::testing::Values(fwtest::Side::Pg), fwtest::SideName);

// The plain insert of a new entity against the upsert: the same stored row, key aside,
// for values of every kind, their zeroes and empties, and texts past their size.
class DAOInsercaoNova : public DAOEscrita {
protected:
    QString Linha(const QString& tabela, const QString& chave, int64_t codigo)
    {
        auto q = rttitest::Abre(conn, QString("select (to_jsonb(t) - '%2')::text from %1 t where %2 = %3")
                                          .arg(tabela, chave)
                                          .arg(codigo));
        return q->IsEmpty() ? QString() : q->Fields().front()->AsString();
    }
};

TEST_P(DAOInsercaoNova, StoresTheRowTheUpsertStores)
{
    rttitest::TTodosTeste cheio;
    cheio.Chave = 7;
    cheio.Grande = 9007199254740993LL;
    cheio.Valor = 1234.56789;
    cheio.Solto = -1.25e-7;
    cheio.Zero = 3;
    cheio.Preco = Currency::fromDouble(-12.34);
    cheio.Dia = TDate(EncodeDate(2024, 3, 5));
    cheio.Hora = TTime(EncodeTime(13, 45, 10, 250));
    cheio.Momento = TDateTime(EncodeDateTime(2024, 3, 5, 9, 7, 5, 125));
    cheio.Texto = "D'Á\\x";
    cheio.Vazio = "v";
    cheio.NInt = 5;
    cheio.NTexto = QString("n");
    cheio.NDia = TDate(EncodeDate(2025, 1, 2));
    rttitest::TTodosTeste zeros;
    zeros.Chave = 0;
    zeros.Grande = 0;
    zeros.Logico = false;
    zeros.Falso = false;
    zeros.Valor = 0;
    zeros.Solto = 0;
    zeros.Zero = 0;
    zeros.Preco = Currency();
    zeros.Dia = TDate();
    zeros.Hora = TTime();
    zeros.Momento = TDateTime();
    zeros.Texto = "";
    zeros.Vazio = "";
    zeros.NInt = Nullable<int32_t>();
    zeros.NTexto = Nullable<QString>();
    zeros.NDia = Nullable<TDate>();
    rttitest::TTodosTeste longos;
    longos.Texto = QString("abcd") + QString::fromUtf8("\U0001F600") + "fim";
    longos.NTexto = QString(20, 'x');
    const rttitest::TTodosTeste casos[] = {cheio, zeros, longos, rttitest::TTodosTeste()};
    auto dao = Dao<rttitest::TTodosTeste>();
    int32_t codigo = 0;
    for (const rttitest::TTodosTeste& caso : casos) {
        rttitest::TTodosTeste salvo = caso, inserido = caso;
        salvo.Codigo = ++codigo;
        inserido.Codigo = 100 + codigo;
        dao->InsertOrUpdate(salvo, 0);
        dao->Inserir(inserido);
        EXPECT_EQ(inserido.Codigo, 100 + codigo);
        const QString esperado = Linha("todos", "codigo", salvo.Codigo);
        ASSERT_FALSE(esperado.isEmpty());
        EXPECT_EQ(Linha("todos", "codigo", inserido.Codigo), esperado) << "case " << codigo;
        // The entity holds the stored row, as after the upsert's read back.
        EXPECT_EQ(inserido.Texto, salvo.Texto);
        EXPECT_EQ(inserido.Valor, salvo.Valor);

        // The same row when only the key comes back; the entity keeps its values.
        rttitest::TTodosTeste soChave = caso;
        soChave.Codigo = 200 + codigo;
        dao->InserirChave(soChave);
        EXPECT_EQ(soChave.Codigo, 200 + codigo);
        EXPECT_EQ(Linha("todos", "codigo", soChave.Codigo), esperado) << "case " << codigo;
        EXPECT_EQ(soChave.Texto, caso.Texto);
    }
}

TEST_P(DAOInsercaoNova, DrawsTheKeyFromTheSequenceInOneStatementAndRefusesAStoredKey)
{
    auto dao = Dao<TOpcoesItens>();
    auto salvo = Opcao(0);
    salvo->Descricao = QString(150, 'b');
    auto inserido = Opcao(0);
    inserido->Descricao = salvo->Descricao;
    dao->InsertOrUpdate(*salvo, 0);
    SqlTrace::Recorder rec(false);
    dao->Inserir(*inserido);
    EXPECT_EQ(rec.Statements().size(), 1) << Vistos(rec);
    EXPECT_EQ(inserido->Codopcoesitens, salvo->Codopcoesitens + 1);
    EXPECT_EQ(inserido->Descricao, QString(100, 'b'));
    EXPECT_EQ(Linha("opcoesitens", "codopcoesitens", inserido->Codopcoesitens),
              Linha("opcoesitens", "codopcoesitens", salvo->Codopcoesitens));

    // Only the key back: drawn the same way, the entity's text left as given.
    auto soChave = Opcao(0);
    soChave->Descricao = QString(150, 'b');
    rec.Clear();
    dao->InserirChave(*soChave);
    ASSERT_EQ(rec.Statements().size(), 1) << Vistos(rec);
    EXPECT_TRUE(rec.Statements()[0].endsWith(" RETURNING codopcoesitens")) << Vistos(rec);
    EXPECT_EQ(soChave->Codopcoesitens, salvo->Codopcoesitens + 2);
    EXPECT_EQ(soChave->Descricao, QString(150, 'b'));
    EXPECT_EQ(Linha("opcoesitens", "codopcoesitens", soChave->Codopcoesitens),
              Linha("opcoesitens", "codopcoesitens", salvo->Codopcoesitens));

    // Not an upsert: a row already stored under the key stays as it is.
    auto repetido = Opcao(inserido->Codopcoesitens);
    repetido->Descricao = "outra";
    EXPECT_ANY_THROW(dao->Inserir(*repetido));
    EXPECT_ANY_THROW(dao->InserirChave(*repetido));
    EXPECT_EQ(Le(inserido->Codopcoesitens)->Descricao, QString(100, 'b'));
}

// Joined columns reach the entity as the upsert's read back brings them.
TEST_P(DAOInsercaoNova, FillsTheJoinedColumnsInTheSameStatement)
{
    rttitest::Executa(conn, "insert into clienteteste (codcliente, nome) values (1, 'Ana')");
    auto dao = Dao<TPedidoTeste>();
    TPedidoTeste salvo, inserido;
    salvo.Codcliente = inserido.Codcliente = 1;
    salvo.Obs = inserido.Obs = "novo";
    dao->InsertOrUpdate(salvo, 0);
    SqlTrace::Recorder rec(false);
    dao->Inserir(inserido);
    EXPECT_EQ(rec.Statements().size(), 1) << Vistos(rec);
    EXPECT_EQ(inserido.Codpedido, salvo.Codpedido + 1);
    EXPECT_EQ(inserido.Cliente, QString("Ana"));
    EXPECT_EQ(inserido.Cliente, salvo.Cliente);
}

// Several new entities in one statement: each gets the row Inserir would
// store for it and its own drawn key, in the order given, and its own joined
// columns, with or without joins; a key already given is refused before
// anything is sent.
TEST_P(DAOInsercaoNova, SeveralNewEntitiesInOneStatementEachGetItsOwnRow)
{
    rttitest::Executa(conn, "insert into clienteteste (codcliente, nome) values (1, 'Ana'), (2, 'Bia')");
    auto pedidos = Dao<TPedidoTeste>();
    TPedidoTeste avulso;
    avulso.Codcliente = 2;
    avulso.Obs = "c";
    pedidos->Inserir(avulso);
    std::vector<TPedidoTeste> novos(3);
    const int32_t clientes[] = {2, 1, 2};
    std::vector<TPedidoTeste*> lista;
    for (size_t k = 0; k < novos.size(); ++k) {
        novos[k].Codcliente = clientes[k];
        novos[k].Obs = QString(QChar(u'a' + int(k)));
        lista.push_back(&novos[k]);
    }
    SqlTrace::Recorder rec(false);
    pedidos->InserirVarios(lista);
    EXPECT_EQ(rec.Statements().size(), 1) << Vistos(rec);
    for (size_t k = 0; k < novos.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(novos[k].Codpedido, avulso.Codpedido + 1 + int32_t(k));
        EXPECT_EQ(novos[k].Cliente, clientes[k] == 1 ? QString("Ana") : QString("Bia"));
        const auto obs = rttitest::Abre(conn, QString("select obs from pedidoteste where codpedido = %1")
                                                  .arg(novos[k].Codpedido));
        EXPECT_EQ(obs->Fields().front()->AsString(), novos[k].Obs);
    }
    // The row of the third is the row the single insert stored, key aside.
    EXPECT_EQ(Linha("pedidoteste", "codpedido", novos[2].Codpedido),
              Linha("pedidoteste", "codpedido", avulso.Codpedido));

    auto opcoes = Dao<TOpcoesItens>();
    auto a = Opcao(0), b = Opcao(0);
    a->Descricao = "primeira";
    b->Descricao = QString(150, 'b');
    opcoes->InserirVarios({a.get(), b.get()});
    EXPECT_EQ(b->Codopcoesitens, a->Codopcoesitens + 1);
    EXPECT_EQ(b->Descricao, QString(100, 'b'));
    EXPECT_EQ(Le(a->Codopcoesitens)->Descricao, "primeira");

    auto dada = Opcao(a->Codopcoesitens + 50), outra = Opcao(0);
    rec.Clear();
    EXPECT_ANY_THROW(opcoes->InserirVarios({outra.get(), dada.get()}));
    EXPECT_TRUE(rec.Statements().isEmpty()) << Vistos(rec);
}

INSTANTIATE_TEST_SUITE_P(Pg, DAOInsercaoNova, ::testing::Values(fwtest::Side::Pg), fwtest::SideName);

} // namespace
