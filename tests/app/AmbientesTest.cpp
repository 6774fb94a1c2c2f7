// ambientes.ini: the designed platform connection takes each key of [nuvem]
// over the first preset's, TLS keys included.
#include "uAmbientes.h"
#include "uAppPaths.h"

#include <QFile>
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

}  // namespace
