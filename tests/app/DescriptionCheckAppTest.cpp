// The records of app/ against the schemas in db/, by the same checker the framework
// tests run over the record libraries: each is registered, and each column it maps
// exists on its side with a type and size that hold the property.
#include "DescriptionCheck.h"
#include "QueryBothServers.h"
#include "vtEntidade.h"

using namespace vt;

namespace {

const QStringList PastaApp = {"app"};

TEST(AppEntityRegistry, HoldsEveryRecordDeclaredInApp)
{
    const QSet<QString> fontes = desccheck::DeclaradasNasFontes(PastaApp);
    ASSERT_FALSE(fontes.isEmpty());
    // A header missing here is a record that app_tests does not link (app is linked whole).
    EXPECT_EQ(desccheck::Registradas(PastaApp), fontes);
}

class DescricoesApp : public fwtest::BothServers {
protected:
    void SetUp() override
    {
        BothServers::SetUp();
        Configure(conn);
        conn.Connect();
    }

    plat::TDBConnection conn;
};

TEST_P(DescricoesApp, EveryAppRecordFitsTheSchema)
{
    int vistas = 0;
    for (const EntityType& t : EntityTypes()) {
        if (desccheck::PastaDoPrograma(t.header, PastaApp).isEmpty())
            continue;
        ++vistas;
        const ClassInfo& info = t.describe();
        EXPECT_EQ(desccheck::Faltas(info, conn).join('\n'), "") << info.qualifiedName().toStdString();
    }
    EXPECT_GT(vistas, 0);
}

FW_BOTH_SERVERS(DescricoesApp);

} // namespace
