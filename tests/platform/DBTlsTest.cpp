// TLS to a MySQL server: required, the session is encrypted and the server's
// certificate checked against the configured authority and the server's
// name before the password is sent; every other outcome is refused with a
// message of its own, never a plain-text session.
#include "DBComponents.h"
#include "PrivateMariaDb.h"
#include "TestCertificates.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace plat;

namespace {

// Checks what a TDBConnection does with TlsRequired and TlsCaFile against two private servers, one
// started with the test certificates' options and one with TLS switched off. Both servers live for
// the whole suite, while each test makes its own connections. A test fills a connection through
// Configura, sets the TLS fields, then calls Connect, since the settings have to be in place
// before the session opens. Cifra then asks the server whether that session is encrypted.
class ConexaoTls : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Certificados = new testsupport::TestCertificates();
        // The certificates must exist first, as this server's options come from them. release()
        // hands ownership to the static pointer, so TearDownTestSuite has to delete it.
        ComTls = testsupport::NewPrivateMariaDb(Certificados->MariaDbOptions()).release();
        SemTls = testsupport::NewPrivateMariaDb({QStringLiteral("--skip-ssl")}).release();
    }
    static void TearDownTestSuite()
    {
        delete ComTls;
        delete SemTls;
        delete Certificados;
    }
    // Leaves TlsRequired and TlsCaFile untouched, so a test that sets neither runs with the
    // defaults.
    static void Configura(TDBConnection& c, const testsupport::PrivateMariaDb& servidor)
    {
        c.ProviderName = "MySQL";
        c.Server = "127.0.0.1";
        c.Port = servidor.Port();
        c.Username = servidor.User();
        c.Password = servidor.Password();
        c.ConnectTimeoutSeconds = 5;
    }
    // Needs an open connection. MySQL reports an empty Ssl_cipher for a plain-text session, so an
    // empty result means unencrypted.
    static QString Cifra(TDBConnection& c)
    {
        // The server's own view of the session.
        TDBQuery q(&c);
        q.SetSQL("show session status like 'Ssl_cipher'");
        q.Open();
        return q.FieldByName("Value").AsString();
    }

    static testsupport::TestCertificates* Certificados;
    static testsupport::PrivateMariaDb* ComTls;
    static testsupport::PrivateMariaDb* SemTls;
};

testsupport::TestCertificates* ConexaoTls::Certificados = nullptr;
testsupport::PrivateMariaDb* ConexaoTls::ComTls = nullptr;
testsupport::PrivateMariaDb* ConexaoTls::SemTls = nullptr;

TEST_F(ConexaoTls, RequiredTlsWithTheRightAuthorityIsEncrypted)
{
    TDBConnection c;
    Configura(c, *ComTls);
    c.TlsRequired = true;
    c.TlsCaFile = Certificados->Ca();
    ASSERT_NO_THROW(c.Connect());
    EXPECT_FALSE(Cifra(c).isEmpty());
    // Statements, transactions and the copy for another thread all keep it.
    c.StartTransaction();
    c.ExecSQL("select 1");
    c.Commit();
    TDBConnection copia;
    // Configura is not called for this connection: server, login and TLS settings can only arrive
    // through the copied configuration.
    copia.AplicarConfiguracao(c.Configuracao());
    EXPECT_TRUE(copia.TlsRequired);
    EXPECT_EQ(copia.TlsCaFile, c.TlsCaFile);
    copia.Connect();
    EXPECT_FALSE(Cifra(copia).isEmpty());
}

TEST_F(ConexaoTls, EveryOtherOutcomeIsRefused)
{
    // Stays empty, so the ca.pem path built from it names a file that does not exist.
    QTemporaryDir vazia;
    const struct {
        const char* Nome;
        testsupport::PrivateMariaDb* Servidor;
        QString Host;
        QString Ca;
        const char* NaMensagem;
    } casos[] = {
        {"another authority", ComTls, "127.0.0.1", Certificados->OtherCa(), "autoridade certificadora"},
        {"the system's authorities", ComTls, "127.0.0.1", QString(), "autoridade certificadora do sistema"},
        // Signed by the right authority for 127.0.0.1, reached by another name.
        {"another server name", ComTls, "127.1", Certificados->Ca(), "autoridade certificadora"},
        {"server without TLS", SemTls, "127.0.0.1", Certificados->Ca(), "não aceita conexão cifrada"},
        {"server without TLS, the system's authorities", SemTls, "127.0.0.1", QString(), "não aceita conexão cifrada"},
        {"missing authority file", ComTls, "127.0.0.1", vazia.path() + "/ca.pem", "não encontrado"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        TDBConnection c;
        Configura(c, *caso.Servidor);
        c.Server = caso.Host;
        c.TlsRequired = true;
        c.TlsCaFile = caso.Ca;
        try {
            c.Connect();
            ADD_FAILURE() << "connected; cipher '" << Cifra(c).toStdString() << "'";
        } catch (const EConexaoPerdida& e) {
            ADD_FAILURE() << "a refusal is no lost connection: " << e.what();
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(caso.NaMensagem))) << e.what();
            // The message may reach a log or a screen, so it must not carry the password.
            EXPECT_FALSE(e.message().contains(c.Password)) << e.what();
        }
        EXPECT_FALSE(c.Connected());
    }
}

TEST_F(ConexaoTls, WithoutTheRequirementNothingChanges)
{
    TDBConnection c;
    Configura(c, *SemTls);
    c.Connect();
    // TlsRequired was never set, so the plain-text session is accepted.
    EXPECT_TRUE(Cifra(c).isEmpty());
}

}
