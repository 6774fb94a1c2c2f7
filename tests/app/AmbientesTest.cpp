// ambientes.ini: the designed platform connection takes each key of [nuvem]
// over the first preset's, TLS keys included; and what in a deployment lets
// the platform's secrets out is told in the memo and the error log, once.
#include "AppFixture.h"
#include "EsperaSessao.h"
#include "PrivateMariaDb.h"
#include "ConfiguracaoConexao.h"
#include "UDM1.h"
#include "uAmbientes.h"
#include "uAppPaths.h"
#include "uAvisosSeguranca.h"
#include "uPrincipal.h"
#include "uSessaoPrograma.h"
#include "uUteis.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class PastaDoPrograma : public ::testing::Test {
protected:
    void SetUp() override { SetProgramFolder(Pasta.path()); }
    void TearDown() override { SetProgramFolder(QString()); }
    void Ambientes(const QString& texto)
    {
        QFile f(Pasta.path() + "/ambientes.ini");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(texto.toUtf8());
    }
    QString NaPasta(const QString& nome) const { return nome.isEmpty() ? QString() : Pasta.path() + u'/' + nome; }
    QTemporaryDir Pasta;
};

using ConexaoNuvemPadrao = PastaDoPrograma;

TEST_F(ConexaoNuvemPadrao, TlsKeysOfNuvemReplaceThePresetsOneByOne)
{
    const char* const comTls = "tls=sim\ntls_ca=ca.pem\n";
    const struct {
        const char* Nome;
        const char* Preset;  // TLS keys of [ruderovaroraze]
        const char* Nuvem;   // [nuvem] without its header; null: no such section
        bool Exigido;
        const char* Ca;  // in the program folder; empty: the system's authorities
    } casos[] = {
        {"[nuvem] with the password only", comTls, "senha=outra\n", true, "ca.pem"},
        {"[nuvem] with the database only", comTls, "banco=outro\n", true, "ca.pem"},
        {"no [nuvem]", comTls, nullptr, true, "ca.pem"},
        {"[nuvem] turns it off", comTls, "tls=nao\n", false, "ca.pem"},
        {"[nuvem] names its own authority", comTls, "tls_ca=outra.pem\n", true, "outra.pem"},
        {"[nuvem] asks for the system's authorities", comTls, "tls_ca=\n", true, ""},
        {"[nuvem] requires it where the preset does not", "", "tls=sim\n", true, ""},
        {"neither asks for it", "", "senha=outra\n", false, ""},
        {"the preset turns it off", "tls=0\n", "senha=outra\n", false, ""},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        QString texto = QStringLiteral("[ruderovaroraze]\nurl=https://plataforma.exemplo/api\nservidor=bd.exemplo\n"
                                       "porta=3307\nusuario=loja\nsenha=segredo\n") +
                        QLatin1String(caso.Preset);
        if (caso.Nuvem)
            texto += QStringLiteral("[nuvem]\n") + QLatin1String(caso.Nuvem);
        Ambientes(texto);
        const TConexaoNuvemPadrao c = LerConexaoNuvemPadrao();
        EXPECT_EQ(c.Servidor, "bd.exemplo");
        EXPECT_EQ(c.Porta, 3307);
        EXPECT_EQ(c.Tls.Exigido, caso.Exigido);
        EXPECT_EQ(c.Tls.Ca, NaPasta(QLatin1String(caso.Ca)));
    }
}

using AvisosSeguranca = PastaDoPrograma;

TEST_F(AvisosSeguranca, AmbientesIniReadableByOthers)
{
    const QString arquivo = Pasta.path() + "/ambientes.ini";
    EXPECT_TRUE(AvisoPermissaoAmbientes(arquivo).isEmpty()) << "no file, nothing to say";
    Ambientes("[local]\nsenha=segredo-local\n");
    const struct {
        QFileDevice::Permissions Modo;
        bool Avisa;
    } casos[] = {
        {QFileDevice::ReadOwner | QFileDevice::WriteOwner, false},
        {QFileDevice::ReadOwner, false},
        {QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup, true},
        {QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther, true},
    };
    for (const auto& caso : casos) {
        ASSERT_TRUE(QFile::setPermissions(arquivo, caso.Modo));
        const QString aviso = AvisoPermissaoAmbientes(arquivo);
        EXPECT_EQ(!aviso.isEmpty(), caso.Avisa) << int(caso.Modo) << " " << aviso.toStdString();
        if (caso.Avisa) {
            EXPECT_TRUE(aviso.contains("chmod 600 " + arquivo)) << aviso.toStdString();
            EXPECT_FALSE(aviso.contains("segredo-local"));
        }
    }
}

TEST_F(AvisosSeguranca, PlatformSessionWithoutTlsAndLoginWithoutHttps)
{
    plat::TConfiguracaoConexao nuvem;
    nuvem.ProviderName = "MySQL";
    nuvem.Server = "bd.exemplo";
    nuvem.Password = "senha-do-banco";
    const QString semTls = AvisoTlsPlataforma(nuvem);
    EXPECT_TRUE(semTls.contains("bd.exemplo") && semTls.contains("TLS")) << semTls.toStdString();
    EXPECT_FALSE(semTls.contains("senha-do-banco"));
    nuvem.TlsRequired = true;
    EXPECT_TRUE(AvisoTlsPlataforma(nuvem).isEmpty());
    nuvem.TlsRequired = false;
    nuvem.Server.clear();
    EXPECT_TRUE(AvisoTlsPlataforma(nuvem).isEmpty()) << "no server, no session";

    const struct {
        const char* Url;
        bool Avisa;
    } enderecos[] = {
        {"https://plataforma.exemplo/api", false},
        {"HTTPS://plataforma.exemplo/api", false},
        {"", false},
        {"http://plataforma.exemplo/api", true},
        {"http://loja:senha-da-conta@192.168.0.10/api", true},
        {"ftp://plataforma.exemplo/api", true},
    };
    for (const auto& e : enderecos) {
        const QString aviso = AvisoEnderecoLogin(QLatin1String(e.Url));
        EXPECT_EQ(!aviso.isEmpty(), e.Avisa) << e.Url;
        EXPECT_FALSE(aviso.contains("senha-da-conta")) << aviso.toStdString();
    }
}

class AvisosSegurancaJanela : public testsupport::AppFixture {};

// The program's start: ambientes.ini open to the group, no TLS to the
// platform database, a login address in plain http. Each goes to the memo and
// to the error log; the next show writes none of them again.
TEST_F(AvisosSegurancaJanela, EachWarningReachesTheMemoAndTheErrorLogOnce)
{
    // The preset puts the stand-in's http address in place at the login, and
    // its server, where the platform database stored is, at the reconnection.
    testsupport::PrivateMariaDb servidor;
    servidor.CreateDatabase("ruderovaroraze");
    const auto& s = testsupport::Servers();
    WriteAmbientesIni(QStringLiteral("[local]\nsenha=%1\nporta=%2\n\n[ruderovaroraze]\nurl=%3/api\n"
                                     "servidor=127.0.0.1\nporta=%4\nusuario=%5\nsenha=%6\n")
                          .arg(s.PgPassword)
                          .arg(s.PgPort)
                          .arg(Http->BaseUrl())
                          .arg(servidor.Port())
                          .arg(servidor.User(), servidor.Password()));
    ASSERT_TRUE(QFile::setPermissions(Folder->path() + "/ambientes.ini",
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    WriteArquivoIni(QStringLiteral("[bd]\nnome=%1\n").arg(PgName()));
    Local("update configuracao set delivery_nomebanco = 'ruderovaroraze'");
    CreateModules();
    FPrincipal->FormShow();
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));

    const QString memo = FPrincipal->Memo1->toPlainText();
    const QStringList linhas = memo.split(u'\n');
    ASSERT_EQ(linhas.size(), 3) << memo.toStdString();
    EXPECT_TRUE(linhas[0].contains("chmod 600")) << memo.toStdString();
    EXPECT_TRUE(linhas[1].contains("não exige TLS")) << memo.toStdString();
    EXPECT_TRUE(linhas[2].contains("não usa https")) << memo.toStdString();
    for (const QString& linha : linhas)
        EXPECT_TRUE(linha.contains(" [Segurança] ")) << linha.toStdString();

    auto log = [] {
        QFile f(TUteis::ArquivoLog());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    const QString primeiro = log();
    EXPECT_EQ(primeiro.count("Função      : Segurança"), 3) << primeiro.toStdString();
    for (const char* trecho : {"chmod 600", "não exige TLS", "não usa https"})
        EXPECT_EQ(primeiro.count(QString::fromUtf8(trecho)), 1) << trecho;
    EXPECT_FALSE(primeiro.contains(servidor.Password()));
    EXPECT_FALSE(primeiro.contains(s.PgPassword));

    FPrincipal->FormShow();
    ASSERT_TRUE(testsupport::AguardarTrabalho(FPrincipal->Sessao()));
    EXPECT_EQ(log(), primeiro);
    EXPECT_FALSE(FPrincipal->Memo1->toPlainText().contains("[Segurança]"));
}

}  // namespace
