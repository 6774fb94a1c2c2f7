// An order's customer is found by its telephone only in a form that can be
// theirs, on every road that imports: the number as it is and, for an
// 11-digit mobile, the form it had before the ninth digit. A landline whose
// digits follow a mobile's area code is another subscriber's.
#include "RestauranteFixture.h"
#include "uDMImportarPeriodo.h"
#include "uImportacaoTarune.h"
#include "uPedidoPlataforma.h"
#include "vtConexaoLocal.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using testsupport::PedidoPlataforma;

namespace clientes_por_telefone_test {
namespace {

// The statements of a file of db/demo/, one by one, comments left out.
QStringList Instrucoes(const QString& arquivo)
{
    QFile f(testsupport::SourceDir() + QStringLiteral("/db/demo/") + arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList linhas;
    for (const QString& linha : QString::fromUtf8(f.readAll()).split(u'\n'))
        if (!linha.trimmed().startsWith(QStringLiteral("--")))
            linhas << linha;
    QStringList instrucoes;
    for (const QString& parte : linhas.join(u'\n').split(QRegularExpression(QStringLiteral(";\\s*(\\n|$)"))))
        if (!parte.trimmed().isEmpty())
            instrucoes << parte.trimmed();
    return instrucoes;
}

enum class Estrada { Restaurante, Retaguarda, PorPedido };

class ClientesPorTelefoneTest : public testsupport::RestauranteFixture {
protected:
    // The demo's shop and platform account in place of the fixture's rows,
    // as scripts/run.sh loads them: each table they fill emptied first.
    void CarregarDemo()
    {
        for (const char* t : {"produtoentrega", "pagamentoparcial", "entrega", "produtopedidovenda", "pedidovenda"})
            Local(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        const QRegularExpression tabela(QStringLiteral("^INSERT INTO (\\w+)"));
        const auto carregar = [&](const QString& arquivo, auto executar) {
            const QStringList instrucoes = Instrucoes(arquivo);
            ASSERT_FALSE(instrucoes.isEmpty()) << arquivo.toStdString();
            QStringList esvaziadas;
            for (const QString& i : instrucoes)
                if (const auto m = tabela.match(i); m.hasMatch() && !esvaziadas.contains(m.captured(1))) {
                    esvaziadas << m.captured(1);
                    executar(QStringLiteral("delete from ") + m.captured(1));
                }
            for (const QString& i : instrucoes)
                executar(i);
        };
        carregar(QStringLiteral("orvalis-demo.sql"), [this](const QString& sql) { Local(sql); });
        carregar(QStringLiteral("plataforma-demo.sql"), [this](const QString& sql) { Platform(sql); });
    }

    // Every pending order of the account through `estrada`.
    void Importar(Estrada estrada)
    {
        if (estrada == Estrada::Restaurante) {
            PassarRestaurante();
            return;
        }
        if (estrada == Estrada::Retaguarda) {
            PassarRetaguarda();
            return;
        }
        plat::TDBConnection ctl;
        testsupport::ConfigurePg(ctl, PgName());
        ctl.Connect();
        const vt::TConexaoLocal::TRegistro registro(ctl);
        TDMImportarPeriodo dm(ctl);
        const TAmbienteImportacao ambiente{SvcLocal, SvcNuvem, dm, MyName(), Config()};
        Erro.clear();
        for (const TPedidoPlataforma& p : Importador->PedidosPendentes(1)) {
            const auto r = TImportacaoTarune::ImportarPedido(ambiente, p);
            if (r.Situacao != TSituacaoImportacao::siImportado)
                Erro += QStringLiteral("%1: %2\n").arg(p.Id).arg(r.Mensagem);
        }
    }
};

// The demo's first pass, in either mode. João's mobile, (11)93456-7890, is
// not the old form of Maria's landline, (11)3456-7890: each order goes to its
// own customer, João a new one, and Maria's row keeps her name and address.
// Ana, stored with her mobile's old form, is found by her order's 11-digit
// number: the restaurant pass rewrites her row with the order's data, the
// back-office pass leaves the name as its note.
TEST_F(ClientesPorTelefoneTest, TheDemosFirstPassFindsEachCustomerByANumberThatIsTheirs)
{
    const struct {
        const char* nome;
        Estrada estrada;
        const char* documento;
        QList<QVariantList> clientes;  // by order: name, telephone, street, note
    } modos[] = {
        {"restaurant", Estrada::Restaurante, "entrega",
         {{5001, "João da Silva", "(11)93456-7890", "Avenida Paulista", "-"},
          {5002, "Maria Aparecida", "(11)3456-7890", "Rua das Flores", "Maria Aparecida"},
          {5003, "Ana Souza", "(19)98765-4321", "Rua Coronel Quirino", "Ana Souza"}}},
        {"back-office", Estrada::Retaguarda, "pedidovenda",
         {{5001, "João da Silva", "(11)93456-7890", "Avenida Paulista", "-"},
          {5002, "Maria Aparecida", "(11)3456-7890", "Rua das Flores", "Maria Aparecida"},
          {5003, "Ana Souza", "(19)8765-4321", "Rua Barão de Jaguara", "Ana Souza"}}},
    };
    for (const auto& m : modos) {
        SCOPED_TRACE(m.nome);
        CarregarDemo();
        const QList<QVariantList> guardados =
            Linhas("select razaosocialnome, codcliente from cliente order by razaosocialnome");
        ASSERT_EQ(guardados.size(), 2);
        ASSERT_EQ(guardados[0][0], "Ana Souza");
        ASSERT_EQ(guardados[1][0], "Maria Aparecida");
        Importar(m.estrada);
        ASSERT_EQ(Erro, "");
        const QString documento = QString::fromLatin1(m.documento);
        EXPECT_EQ(Linhas(QStringLiteral("select d.codigopedidotarunedelivery, c.razaosocialnome, c.telefone, "
                                        "c.logradouro, coalesce(c.observacao, '-') from %1 d join cliente c on "
                                        "c.codcliente = d.codcliente order by 1")
                             .arg(documento)),
                  m.clientes);
        // Maria's and Ana's are the rows the shop had; João's the only new one.
        EXPECT_EQ(Linhas(QStringLiteral("select codigopedidotarunedelivery, codcliente from %1 where "
                                        "codigopedidotarunedelivery in (5002, 5003) order by 1")
                             .arg(documento)),
                  (QList<QVariantList>{{5002, guardados[1][1]}, {5003, guardados[0][1]}}));
        EXPECT_EQ(Contar("select count(*) from cliente"), 3);
    }
}

// A stored customer and an order's telephone, on every road: the order is
// the customer's only when its number is theirs as it is, or is an 11-digit
// mobile they hold in its old form; else the stored row stays as it was and
// the order gets a customer of its own.
TEST_F(ClientesPorTelefoneTest, EveryRoadFindsAStoredCustomerOnlyByANumberThatCanBeTheirs)
{
    const struct {
        const char* nome;
        const char* guardado;  // the stored customer's telephone
        const char* pedido;    // the order's
        bool dele;             // the order is the stored customer's
    } casos[] = {
        {"a mobile, its old form stored", "(11)8765-4321", "11987654321", true},
        {"a mobile beginning with 6, its old form stored", "(21)6543-2109", "(21) 96543-2109", true},
        {"a mobile, stored as it is", "(11)98765-4321", "+55 11 98765-4321", true},
        {"a mobile whose eight digits look like the stored landline", "(11)3456-7890", "11934567890", false},
        {"a landline, stored as it is", "(11)3456-7890", "(11) 3456-7890", true},
        {"a ten-digit number and the mobile stored", "(11)98765-4321", "1187654321", false},
        {"an old form stored as it is", "(11)8765-4321", "1187654321", true},
        {"eight digits and a mobile stored", "(11)98765-4321", "87654321", false},
    };
    const struct {
        const char* nome;
        Estrada estrada;
        const char* documento;
    } estradas[] = {
        {"restaurant pass", Estrada::Restaurante, "entrega"},
        {"back-office pass", Estrada::Retaguarda, "pedidovenda"},
        {"per-order import", Estrada::PorPedido, "entrega"},
    };
    int id = 100;
    for (const auto& e : estradas) {
        for (const auto& c : casos) {
            SCOPED_TRACE(QStringLiteral("%1, %2").arg(QLatin1String(e.nome), QLatin1String(c.nome)).toStdString());
            for (const char* t :
                 {"produtoentrega", "pagamentoparcial", "entrega", "produtopedidovenda", "pedidovenda", "cliente"})
                Local(QStringLiteral("delete from %1").arg(QLatin1String(t)));
            Platform("update ws_pedidos set enviado = 1");
            Local(QStringLiteral("insert into cliente (codcliente, razaosocialnome, telefone, logradouro) values "
                                 "(70, 'Guardado', '%1', 'Rua Velha')")
                      .arg(QLatin1String(c.guardado)));
            PedidoPlataforma p;
            p.Id = ++id;
            p.Telefone = QString::fromUtf8(c.pedido);
            p.Nome = QStringLiteral("Do Pedido");
            InserirPedido(p);
            Importar(e.estrada);
            ASSERT_EQ(Erro, "");
            const int codcliente =
                LocalValue(QStringLiteral("select codcliente from %1 where codigopedidotarunedelivery = %2")
                               .arg(QLatin1String(e.documento))
                               .arg(p.Id))
                    .toInt();
            if (c.dele) {
                EXPECT_EQ(codcliente, 70);
                EXPECT_EQ(Contar("select count(*) from cliente"), 1);
                continue;
            }
            EXPECT_NE(codcliente, 70);
            EXPECT_EQ(Linhas("select codcliente, razaosocialnome, telefone, logradouro, coalesce(observacao, '-') "
                             "from cliente where codcliente = 70"),
                      (QList<QVariantList>{{70, "Guardado", QString::fromUtf8(c.guardado), "Rua Velha", "-"}}));
            EXPECT_EQ(Contar("select count(*) from cliente"), 2);
        }
    }
}

}  // namespace
}  // namespace clientes_por_telefone_test
