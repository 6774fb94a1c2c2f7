// Entity descriptions against the schemas in db/: every entity of the program's
// libraries is registered, and each column it maps exists on its side with a type and
// size that hold the property. The checker itself is shown on misspelt and too-small
// columns first.
#include "DescriptionCheck.h"
#include "QueryBothServers.h"
#include "vtEntidade.h"

#include <QDir>
#include <QSet>

using namespace vt;

namespace {

// The folders of the program's libraries that hold entities (the top CMakeLists adds
// them when they exist; tests/framework/CMakeLists links each one whole).
const QStringList PastasDoPrograma = {"config", "registry", "stock", "items", "orders", "dashboard"};

QString PastaDoPrograma(const QString& header) { return desccheck::PastaDoPrograma(header, PastasDoPrograma); }

QString Linhas(const QStringList& l) { return l.join('\n'); }

TEST(EntityRegistry, HoldsEveryEntityDeclaredInTheProgramLibraries)
{
    const QSet<QString> fontes = desccheck::DeclaradasNasFontes(PastasDoPrograma);
    ASSERT_FALSE(fontes.isEmpty()) << "no entity found under " << testsupport::SourceDir().toStdString();
    // A header missing here belongs to a library that tests/framework does not link whole.
    EXPECT_EQ(desccheck::Registradas(PastasDoPrograma), fontes);
}

// A mapping with a fault of each kind, on the option table of both schemas.
class TOpcaoErrada : public TvtEntidade {
    VT_ENTITY(TOpcaoErrada)
public:
    int32_t Codopcoesitens = 0;
    int32_t Codgrupoopcoes = 0;
    QString Descricao;
    int32_t Posicao = 0;
    int32_t Created_at = 0;
    TObjectList<TOpcaoErrada> Outras;
    QString Rotulo;
};

const ClassInfo& TOpcaoErrada::StaticClassInfo()
{
    static const ClassInfo info =
        ClassBuilder<TOpcaoErrada>("T.TOpcaoErrada")
            .attr(Tabela{"opcoesitens", "opcoesitens", "oi"})
            .VT_PROP(TOpcaoErrada, Codopcoesitens, Campo("codopcoesitens", "id"), PKPg | PKMy)
            .VT_PROP(TOpcaoErrada, Codgrupoopcoes, Campo("codgrupoopcoes", "grupoopcoes_id"))
            .VT_PROP(TOpcaoErrada, Descricao, FormatField(150, 0))      // the columns hold 100
            .VT_PROP(TOpcaoErrada, Posicao, Campo("posicoa", ""))        // misspelt on PostgreSQL
            .VT_PROP(TOpcaoErrada, Created_at)                          // a date column read as a number
            .VT_PROP(TOpcaoErrada, Outras, IgnorePg | IgnoreMy)
            .VT_PROP(TOpcaoErrada, Rotulo, Campo("rotulo", "rotulo", "g"), CampoJoinPg | CampoJoinMy)
            .build();
    return info;
}

class TTabelaErrada : public TvtEntidade {
    VT_ENTITY(TTabelaErrada)
public:
    int32_t Codigo = 0;
};

const ClassInfo& TTabelaErrada::StaticClassInfo()
{
    static const ClassInfo info = ClassBuilder<TTabelaErrada>("T.TTabelaErrada")
                                      .attr(Tabela{"opcoesitem", "opcoesitem", ""})
                                      .VT_PROP(TTabelaErrada, Codigo)
                                      .build();
    return info;
}

class Descricoes : public fwtest::BothServers {
protected:
    void SetUp() override
    {
        BothServers::SetUp();
        Configure(conn);
        conn.Connect();
    }

    plat::TDBConnection conn;
};

TEST_P(Descricoes, CheckerReportsEachFaultOfAMapping)
{
    struct Caso {
        const char* falta;
        bool pg, my;
    } casos[] = {
        {"TOpcaoErrada.Descricao: column descricao of opcoesitens on %1 holds 100 characters, fewer than "
         "FormatField's 150",
         true, true},
        {"TOpcaoErrada.Posicao: column posicoa of opcoesitens on %1 missing", true, false},
        {"TOpcaoErrada.Created_at: column created_at of opcoesitens on %1 is %2, which cannot hold Integer", true,
         true},
    };
    const QString lado = Pg() ? "PostgreSQL" : "MySQL";
    const QString momento = Pg() ? "timestamp without time zone" : "datetime";
    QStringList esperadas;
    for (const Caso& c : casos)
        if (Pg() ? c.pg : c.my)
            esperadas << QString::fromUtf8(c.falta).arg(lado, momento);
    EXPECT_EQ(desccheck::Faltas(TOpcaoErrada::StaticClassInfo(), conn), esperadas);
    EXPECT_EQ(desccheck::Faltas(TTabelaErrada::StaticClassInfo(), conn),
              QStringList{QString("TTabelaErrada: table opcoesitem missing on %1").arg(lado)});
}

TEST_P(Descricoes, EveryProgramEntityFitsTheSchema)
{
    int vistas = 0;
    for (const EntityType& t : EntityTypes()) {
        if (PastaDoPrograma(t.header).isEmpty())
            continue;
        ++vistas;
        const ClassInfo& info = t.describe();
        EXPECT_EQ(Linhas(desccheck::Faltas(info, conn)), "") << info.qualifiedName().toStdString();
    }
    EXPECT_GT(vistas, 0);
}

FW_BOTH_SERVERS(Descricoes);

} // namespace
