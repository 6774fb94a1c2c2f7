// A platform database's name compared one way in C++ and in the shop
// database's SQL, whatever that database's character type: under "C" its
// lower() folds A to Z alone, so a rule left to it would choose a preset by one
// answer and the shop's documents by another.
#include "TestDatabases.h"

#include "DBComponents.h"
#include "uNomeBanco.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using nomebanco::TCaixa;

namespace {

// A database of character type and collation "C", in UTF-8, for the length
// of a test.
class BancoC {
public:
    BancoC()
    {
        testsupport::ConfigurePg(FAdmin, QStringLiteral("postgres"));
        FAdmin.Connect();
        FAdmin.ExecSQL(QStringLiteral("create database %1 template template0 encoding 'UTF8' lc_collate 'C' lc_ctype "
                                      "'C'")
                           .arg(FNome));
        testsupport::ConfigurePg(Conexao, FNome);
        Conexao.Connect();
    }
    ~BancoC()
    {
        Conexao.Disconnect();
        try {
            FAdmin.ExecSQL(QStringLiteral("drop database if exists %1 with (force)").arg(FNome));
        } catch (const std::exception&) {
            // Left behind, it dies with the throwaway server.
        }
    }
    plat::TDBConnection Conexao;

private:
    const QString FNome = QStringLiteral("t_nomebanco_c_%1").arg(QCoreApplication::applicationPid());
    plat::TDBConnection FAdmin;
};

// Whether the shop's SQL takes `registrado` (a record's name) for `banco`.
bool MesmoNoSql(plat::TDBConnection& conexao, const QString& registrado, const nomebanco::TBanco& banco)
{
    plat::TDBQuery q(&conexao);
    q.SetSQL(QStringLiteral("select ") + nomebanco::SqlMesmo(QStringLiteral("cast(:registrado as text)")) +
             QStringLiteral(" as mesmo"));
    q.ParamByName(QStringLiteral("registrado")) = registrado;
    nomebanco::Vincular(q, banco);
    q.Open();
    return q.FieldByName(QStringLiteral("mesmo")).AsBoolean();
}

}  // namespace

TEST(NomeBancoTest, OneRuleInCppAndInSqlWhateverTheCharacterType)
{
    BancoC banco;
    // The hazard is real here: this database's lower() leaves accented capitals.
    plat::TDBQuery lower(&banco.Conexao);
    lower.SetSQL(QStringLiteral("select lower(cast(:t as text)) as l"));
    lower.ParamByName(QStringLiteral("t")) = QStringLiteral("AÇÃO");
    lower.Open();
    ASSERT_NE(lower.FieldByName(QStringLiteral("l")).AsString(), QStringLiteral("ação"));

    const struct {
        const char* registrado;
        const char* configurado;
        bool semCaixa;  // one database where the server ignores letter case
    } casos[] = {
        {"tarune", "tarune", true},
        {" tarune\t", "tarune\r\n", true},
        {"Tarune", "tarune", true},
        {"AÇÃO", "ação", true},
        {"Ação ", "AÇÃO", true},
        {"ÉLAN_Ü", "élan_ü", true},
        {"ΣΟΦΙΑ", "σοφια", true},
        {"\u212Aelvin", "kelvin", true},  // the Kelvin sign lowers to "k"
        {"açao", "ação", false},
        {"tar une", "tarune", false},
        {"tarune2", "tarune", false},
        {"STRASSE", "straße", false},
        {"ΣΟΦΙΑΣ", "σοφιας", false},  // a final sigma is a letter of its own
        {"", "tarune", false},
    };
    for (const auto& c : casos) {
        const QString registrado = QString::fromUtf8(c.registrado), configurado = QString::fromUtf8(c.configurado);
        for (const TCaixa caixa : {TCaixa::Ignorada, TCaixa::Mantida}) {
            SCOPED_TRACE(QStringLiteral("%1 / %2 / %3")
                             .arg(registrado, configurado,
                                  caixa == TCaixa::Ignorada ? QStringLiteral("ignorada") : QStringLiteral("mantida"))
                             .toStdString());
            const bool esperado = caixa == TCaixa::Ignorada
                                      ? c.semCaixa
                                      : nomebanco::Nome(registrado) == nomebanco::Nome(configurado);
            EXPECT_EQ(nomebanco::Mesmo(registrado, configurado, caixa), esperado);
            EXPECT_EQ(MesmoNoSql(banco.Conexao, registrado, {configurado, caixa}), esperado);
        }
    }
    // A record without a name (no record) is the database asked for.
    plat::TDBQuery nulo(&banco.Conexao);
    nulo.SetSQL(QStringLiteral("select ") + nomebanco::SqlMesmo(QStringLiteral("cast(null as text)")) +
                QStringLiteral(" as mesmo"));
    nomebanco::Vincular(nulo, {QStringLiteral("Tarune"), TCaixa::Ignorada});
    nulo.Open();
    EXPECT_TRUE(nulo.FieldByName(QStringLiteral("mesmo")).AsBoolean());
}
