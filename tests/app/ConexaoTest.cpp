// Reconnecting the local and platform databases.
#include "AppFixture.h"
#include "PrivateMariaDb.h"
#include "UDM1.h"
#include "dbDMConexao.h"
#include "uPrincipal.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

using testsupport::AppFixture;

class ConexaoTest : public AppFixture {};

TEST_F(ConexaoTest, WithoutArquivoIniTheConnectionKeepsItsServer)
{
    WriteAmbientesIni(DefaultAmbientes());
    CreateModules();
    DM1->ZConnection1.Server = "127.0.0.1";
    DM1->ZConnection1.Database = PgName;
    EXPECT_TRUE(FPrincipal->ReconectarLocal());
    EXPECT_EQ(DM1->ZConnection1.Database, PgName);
    // The controllers' connection follows the window's.
    EXPECT_TRUE(DMConexao->DBPostgres.Connected());
    EXPECT_EQ(DMConexao->DBPostgres.Database, PgName);
    EXPECT_EQ(DMConexao->DBPostgres.Port, testsupport::Servers().PgPort);
    EXPECT_TRUE(DM1->QConfiguracao.Active());
    EXPECT_TRUE(DM1->QConfiguracao2.Active());
}

TEST_F(ConexaoTest, ArquivoIniWithoutKeysUsesTheDefaults)
{
    WriteAmbientesIni(DefaultAmbientes());
    WriteArquivoIni("[bd]\n");
    CreateModules();
    DM1->ZConnection1.Server = "outro";
    EXPECT_FALSE(FPrincipal->ReconectarLocal());  // no database "orvalis" here
    EXPECT_EQ(DM1->ZConnection1.Server, "127.0.0.1");
    EXPECT_EQ(DM1->ZConnection1.Database, "orvalis");
}

TEST_F(ConexaoTest, ArquivoIniKeysAndSettingsRefresh)
{
    WriteAmbientesIni(DefaultAmbientes());
    WriteArquivoIni(QStringLiteral("[BD]\nHost=127.0.0.1\nNome=%1\n").arg(PgName));
    CreateModules();
    ASSERT_TRUE(FPrincipal->ReconectarLocal());
    EXPECT_EQ(DM1->QConfiguracao.FieldByName("delivery_usuario").AsString(), "loja");

    // A second reconnection shows what changed in the meantime.
    Local("update configuracao set delivery_usuario = 'outra'");
    ASSERT_TRUE(FPrincipal->ReconectarLocal());
    EXPECT_EQ(DM1->QConfiguracao.FieldByName("delivery_usuario").AsString(), "outra");

    // A missing settings table is a failed reconnection, not an exception.
    Local("alter table configuracao2 rename to configuracao2_fora");
    EXPECT_FALSE(FPrincipal->ReconectarLocal());
    Local("alter table configuracao2_fora rename to configuracao2");
    EXPECT_TRUE(FPrincipal->ReconectarLocal());
}

TEST_F(ConexaoTest, PlatformServerStoppedAndStartedAgain)
{
    testsupport::PrivateMariaDb server;
    server.CreateDatabase("plataforma");
    const auto& s = testsupport::Servers();
    WriteAmbientesIni(QStringLiteral("[local]\nsenha=%1\nporta=%2\n[nuvem]\nservidor=127.0.0.1\nporta=%3\n"
                                     "usuario=%4\nsenha=%5\nbanco=plataforma\n")
                          .arg(s.PgPassword).arg(s.PgPort).arg(server.Port()).arg(server.User(), server.Password()));
    WriteArquivoIni(QStringLiteral("[bd]\nnome=%1\n").arg(PgName));
    Local("update configuracao set delivery_usuario = null");
    CreateModules();
    DM1->DMConexaoNuvem.ConnectTimeoutSeconds = 3;

    EXPECT_TRUE(FPrincipal->ReconectarTudo());
    server.Stop();
    bool result = true;
    EXPECT_NO_THROW(result = FPrincipal->ReconectarTudo());
    EXPECT_FALSE(result);
    EXPECT_FALSE(FPrincipal->ReconectarNuvemSeguro());

    FPrincipal->reconectarnuvem();
    EXPECT_EQ(FPrincipal->Label1->text(), "Aguardando rede... (Reconectar)");
    EXPECT_TRUE(FPrincipal->Memo1->toPlainText().endsWith("[Reconectar] Falha na conexão"));

    server.Start();
    EXPECT_TRUE(FPrincipal->ReconectarTudo());
    EXPECT_TRUE(DM1->DMConexaoNuvem.Connected());
}

TEST_F(ConexaoTest, PlatformReconnectionLogsInSilentlyWhenLoggedOut)
{
    WriteAmbientesIni(DefaultAmbientes());
    WriteArquivoIni(QStringLiteral("[bd]\nnome=%1\n").arg(PgName));
    CreateModules();
    tools::HttpStandIn::Response ok;
    ok.Body = "{\"user_id\": 77}";
    Http->SetResponse("/api/autenticar.php", ok);
    DM1->RESTClient1.BaseURL = Http->BaseUrl() + "/api";
    ASSERT_TRUE(FPrincipal->ReconectarTudo());
    EXPECT_EQ(FPrincipal->user_id, 77);
    EXPECT_EQ(Http->Requests().size(), 1);

    // Already logged in: no new login.
    ASSERT_TRUE(FPrincipal->ReconectarNuvemSeguro());
    EXPECT_EQ(Http->Requests().size(), 1);
}
