// The local connection of the calling thread: what each thread registered, its
// nesting, and a worker's own copy.
#include "QueryBothServers.h"
#include "vtConexaoLocal.h"
#include "vtException.h"

#include <gtest/gtest.h>
#include <thread>

using namespace vt;
using plat::TDBConnection;

namespace {

// Banco asks the server for the name of its current database, so a copied connection can be
// compared with its model by where it really landed.
class ConexaoLocal : public fwtest::BothServers {
protected:
    static QString Banco(TDBConnection& c)
    {
        plat::TDBQuery q(&c);
        q.SetSQL(c.IsMySQL() ? "select database() as b" : "select current_database() as b");
        q.Open();
        return q.FieldByName("b").AsString();
    }
};

// Turns the exception from Atual into its message. A call that returns normally gives "no error",
// which fails the comparison with the expected text.
QString SemRegistro()
{
    try {
        TConexaoLocal::Atual();
        return QStringLiteral("no error");
    } catch (const Exception& e) {
        return e.message();
    }
}

TEST_P(ConexaoLocal, EachThreadSeesWhatItRegisteredAndAWorkerGetsItsOwnCopy)
{
    const QString nenhuma = QStringLiteral("Nenhuma conexão local registrada nesta thread");
    EXPECT_FALSE(TConexaoLocal::Registrada());
    EXPECT_EQ(SemRegistro(), nenhuma);

    TDBConnection a;
    Configure(a);
    a.Connect();
    {
        TConexaoLocal::TRegistro registroA(a);
        EXPECT_EQ(&TConexaoLocal::Atual(), &a);
        {
            // Neither configured nor connected: registering concerns which object is current, not
            // whether it is open.
            TDBConnection b;
            TConexaoLocal::TRegistro registroB(b);
            EXPECT_EQ(&TConexaoLocal::Atual(), &b);
        }
        EXPECT_EQ(&TConexaoLocal::Atual(), &a);  // the nested one gave it back

        // The flags start as true, the opposite of what is expected, so a worker that stops early
        // cannot pass by default.
        struct {
            bool RegistradaAntes = true, RegistradaDepois = true;
            const TDBConnection* Atual = nullptr;
            uint64_t Id = 0;
            QString Banco, Erro;
        } w;
        // Taken here, on the thread that owns `a`.
        const plat::TConfiguracaoConexao configuracao = a.Configuracao();
        // An exception leaving a thread's function ends the process, hence the catch that carries
        // the message out in Erro.
        std::thread worker([&] {
            try {
                w.RegistradaAntes = TConexaoLocal::Registrada();  // the main thread's is not its own
                {
                    // The inner block destroys the copy before RegistradaDepois is read.
                    TConexaoLocal::TCopiaDaThread copia(configuracao);
                    w.Atual = &TConexaoLocal::Atual();
                    EXPECT_EQ(w.Atual, &copia.Conexao());
                    w.Id = copia.Conexao().Id();
                    w.Banco = Banco(TConexaoLocal::Atual());
                }
                w.RegistradaDepois = TConexaoLocal::Registrada();
            } catch (const std::exception& e) {
                w.Erro = plat::ErrorMessage(e);
            }
        });
        // Joining comes before the reads of w, which the worker fills without a lock.
        worker.join();
        ASSERT_TRUE(w.Erro.isEmpty()) << w.Erro.toStdString();
        EXPECT_FALSE(w.RegistradaAntes);
        // The copy is gone by now, so its address is compared but not dereferenced.
        EXPECT_NE(w.Atual, &a);
        EXPECT_NE(w.Id, a.Id());
        EXPECT_EQ(w.Banco, Banco(a));
        EXPECT_FALSE(w.RegistradaDepois);
        EXPECT_EQ(&TConexaoLocal::Atual(), &a);  // the worker touched only its own
    }
    EXPECT_FALSE(TConexaoLocal::Registrada());
    EXPECT_EQ(SemRegistro(), nenhuma);
}

TEST_P(ConexaoLocal, AWorkerWhoseCopyCannotConnectRegistersNothing)
{
    TDBConnection modelo;
    Configure(modelo);
    modelo.Password = "errada";
    modelo.ConnectTimeoutSeconds = 3;
    const plat::TConfiguracaoConexao configuracao = modelo.Configuracao();
    // Both start opposite to the expected result.
    bool lancou = false, registrada = true;
    std::thread worker([&] {
        try {
            TConexaoLocal::TCopiaDaThread copia(configuracao);
        } catch (const plat::EDatabaseError&) {
            lancou = true;
        }
        // Placed after the catch, so it runs on the same thread once the constructor has failed.
        registrada = TConexaoLocal::Registrada();
    });
    worker.join();
    EXPECT_TRUE(lancou);
    EXPECT_FALSE(registrada);
}

// A TEST_P body needs an instantiation to run.
FW_BOTH_SERVERS(ConexaoLocal);

} // namespace
