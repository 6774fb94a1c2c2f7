// Two platform databases on one server, one shop: platform numbers are each
// database's own counter, so the second meets the first's numbers. An order
// is known in the shop by its database and its number: a document of the
// other database under the same number is never taken for it, on any road.
#include "RestauranteFixture.h"
#include "TestDatabases.h"

#include "DBComponents.h"
#include "uDMImportarPeriodo.h"
#include "uImportacaoPeriodo.h"
#include "uImportacaoTarune.h"
#include "uImportadorPedidos.h"
#include "uNomeBanco.h"
#include "uOrigemPedido.h"
#include "uPassagemPedidos.h"
#include "uPedidoPlataforma.h"
#include "vtConexaoLocal.h"

#include <QScopeGuard>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace testsupport;

namespace {

enum class Estrada { Restaurante, Retaguarda, PorPedido };

// Every road that imports, with what it writes.
struct CasoDeEstrada {
    const char* nome;
    Estrada estrada;
    const char* documento;  // what the road writes
    const char* aberto;     // a document's status as written
    const char* cancelado;  // and cancelled
};
const CasoDeEstrada kEstradas[] = {
    {"restaurant pass", Estrada::Restaurante, "entrega", "Aberta", "Cancelada"},
    {"back-office pass", Estrada::Retaguarda, "pedidovenda", "A", "C"},
    {"per-order import of the period tool", Estrada::PorPedido, "entrega", "Fechada", "Cancelada"},
};

// The period batch's reports, unread.
struct RelatorioMudo : TRelatorioPeriodo {};

// One document of the shop as a test compares it: its platform database
// (empty: no record), kind, number, status and item count.
QString Documentos(const QList<QVariantList>& linhas)
{
    QStringList out;
    for (const QVariantList& l : linhas) {
        QStringList campos;
        for (const QVariant& v : l)
            campos << v.toString();
        out << campos.join(u'/');
    }
    return out.join(QStringLiteral("; "));
}

const char* const kDocumentos =
    "select coalesce(o.banco, '') as banco, d.documento, d.numero, d.status, d.itens from (select 'entrega' as "
    "documento, codentrega as codigo, codigopedidotarunedelivery as numero, status, (select count(*) from "
    "produtoentrega pe where pe.codentrega = e.codentrega) as itens from entrega e union all select 'pedidovenda', "
    "codpedidovenda, codigopedidotarunedelivery, status, (select count(*) from produtopedidovenda pp where "
    "pp.codpedidovenda = v.codpedidovenda) from pedidovenda v) as d left join entregaponte_origem_pedido o on "
    "o.documento = d.documento and o.codigo = d.codigo where d.numero between %1 and %2 and %3 order by "
    "d.documento, d.codigo";

}  // namespace

class DoisBancosTest : public RestauranteFixture {
protected:
    static void TearDownTestSuite()
    {
        if (!FSegundo.isEmpty())
            DropMyDatabase(FSegundo);
        FSegundo.clear();
        RestauranteFixture::TearDownTestSuite();
    }

    // The platform tables of `banco` hold the account's items and payments
    // alone, as the first's do.
    void SoOsCadastros(const QString& banco)
    {
        NoBanco(banco, [&] {
            for (const char* t : {"ws_adicionais_itens_pedidos", "ws_pedidos_itens", "ws_pedidos", "ws_itens",
                                  "ws_formas_pagamento"})
                Platform(QStringLiteral("delete from %1").arg(QLatin1String(t)));
            Platform("insert into ws_formas_pagamento (user_id, f_pagamento, codigo_orvalis) values (1, 'Dinheiro', "
                     "1), (1, 'Cartão', 2)");
            Platform("insert into ws_itens (id, user_id, nome_item, codigo_orvalis, quantidade) values "
                     "(101, 1, 'Pizza', 1, 0), (102, 1, 'Refrigerante', 2, 0), (103, 1, 'Lanche', 3, 0)");
        });
    }

    void SetUp() override
    {
        RestauranteFixture::SetUp();
        if (FSegundo.isEmpty())
            FSegundo = CreateMyDatabase();
        // The second database's account links the same items and payments.
        SoOsCadastros(Segundo());
        ConfigureMy(SvcNuvem2, Segundo());
        SvcNuvem2.Connect();
        Importador2 = std::make_unique<TImportadorPedidos>(SvcLocal, SvcNuvem2);
        ConfigurePg(Ctl, PgName());
        Ctl.Connect();
        Registro = std::make_unique<vt::TConexaoLocal::TRegistro>(Ctl);
    }
    void TearDown() override
    {
        nomebanco::FixarCaixaDosServidores(std::nullopt);
        Registro.reset();
        Importador2.reset();
        Importador3.reset();
        SvcNuvem3.Disconnect();
        if (!FMaiusculo.isEmpty())
            DropMyDatabase(FMaiusculo);
        FMaiusculo.clear();
        RestauranteFixture::TearDown();
    }

    static const QString& Primeiro() { return MyName(); }
    static const QString& Segundo() { return FSegundo; }
    // A database named as the first in capitals, which the test server (it
    // keeps case in database names) holds apart from the first.
    void CriarMaiusculo()
    {
        FMaiusculo = Primeiro().toUpper();
        CreateMyDatabase(FMaiusculo);
        SoOsCadastros(FMaiusculo);
        ConfigureMy(SvcNuvem3, FMaiusculo);
        SvcNuvem3.Connect();
        Importador3 = std::make_unique<TImportadorPedidos>(SvcLocal, SvcNuvem3);
    }
    // The connection to the database `banco` names: the second's, the
    // capitals' while it stands, and any other name reads the first (another
    // spelling of its name is given to the roads with the comparison told
    // that the server ignores letter case).
    plat::TDBConnection& Nuvem(const QString& banco)
    {
        return banco == Segundo() ? SvcNuvem2 : !FMaiusculo.isEmpty() && banco == FMaiusculo ? SvcNuvem3 : SvcNuvem;
    }
    TImportadorPedidos& ImportadorDe(const QString& banco)
    {
        return banco == Segundo()                             ? *Importador2
               : !FMaiusculo.isEmpty() && banco == FMaiusculo ? *Importador3
                                                              : *Importador;
    }

    // Runs `f` with the fixture's platform connection on `banco`.
    void NoBanco(const QString& banco, const std::function<void()>& f)
    {
        auto trocar = [&](const QString& b) {
            PlatformConn.Disconnect();
            ConfigureMy(PlatformConn, b);
            PlatformConn.Connect();
        };
        trocar(banco);
        f();
        trocar(Primeiro());
    }
    // A pending order of database `banco`, with `itens` items of product 101.
    void Pedido(const QString& banco, int id, const QString& status, int itens = 1)
    {
        PedidoPlataforma p;
        p.Id = id;
        p.Status = status;
        p.Telefone = QStringLiteral("1197%1").arg(id, 7, 10, QLatin1Char('0'));
        p.Itens.clear();
        for (int i = 0; i < itens; ++i)
            p.Itens << ItemPlataforma{101 + i, 1, 10, "Não", "Pizza", {}};
        NoBanco(banco, [&] { InserirPedido(p); });
    }
    // The order's platform status changed and its flag lost.
    void Mudar(const QString& banco, int id, const QString& status)
    {
        NoBanco(banco, [&] {
            Platform(QStringLiteral("update ws_pedidos set enviado = 0, status = '%1' where id = %2").arg(status).arg(id));
        });
    }
    bool EnviadoEm(const QString& banco, int id)
    {
        bool enviado = false;
        NoBanco(banco, [&] { enviado = Enviado(id); });
        return enviado;
    }

    // Every pending order of `banco` through `estrada`, for that database's
    // account, as often as a road needs to take each once (a pass ends on
    // its one cancellation).
    void Importar(Estrada estrada, const QString& banco)
    {
        plat::TDBConnection& nuvem = Nuvem(banco);
        for (int vez = 0; vez < 4; ++vez) {
            const QList<TPedidoPlataforma> pendentes = LerPedidosPendentes(nuvem, 1).Pedidos;
            switch (estrada) {
            case Estrada::Restaurante:
                ImportadorDe(banco).ImportarPedidosRestaurante(pendentes, Config(), 1, banco, Relatorio);
                break;
            case Estrada::Retaguarda:
                ImportadorDe(banco).ImportarPedidosRetaguarda(pendentes, 1, banco, Relatorio);
                break;
            case Estrada::PorPedido: {
                TDMImportarPeriodo dm(Ctl, nuvem);
                Listar(dm, banco);
                RelatorioMudo relatorio;
                ImportarPedidosDoPeriodo({SvcLocal, nuvem, dm, banco, Config()}, dm.IdsPendentes(), relatorio);
                break;
            }
            }
        }
    }
    void Listar(TDMImportarPeriodo& dm, const QString& banco)
    {
        const QDate dia(2026, 12, 14);
        dm.ListarPedidos(1, banco, QDateTime(dia, QTime(0, 0)), QDateTime(dia.addDays(1), QTime(0, 0)), true, true,
                         true, true);
    }
    // The listing's orders of numbers `de` to `de` + 9 with what it says of each.
    static QString Situacoes(TDMImportarPeriodo& dm, int de)
    {
        QStringList s;
        for (int linha = 0; linha < dm.QPedidosPeriodo.RecordCount(); ++linha) {
            const int id = dm.IdsListados().value(linha);
            if (id >= de && id <= de + 9)
                s << QStringLiteral("%1 %2").arg(id).arg(dm.SituacaoDaLinha(linha));
        }
        return s.join(QStringLiteral("; "));
    }
    // The shop's documents of numbers `de` to `de` + 9 recorded as of
    // `banco`, or those without a record (a null `banco`).
    QString Da(int de, const QString& banco)
    {
        return Documentos(
            Linhas(QString::fromLatin1(kDocumentos)
                       .arg(de)
                       .arg(de + 9)
                       .arg(banco.isNull() ? QStringLiteral("o.banco is null")
                                           : QStringLiteral("o.banco = '%1'").arg(banco))));
    }

    plat::TDBConnection SvcNuvem2, SvcNuvem3, Ctl;
    std::unique_ptr<TImportadorPedidos> Importador2, Importador3;
    QString FMaiusculo;
    std::unique_ptr<vt::TConexaoLocal::TRegistro> Registro;
    static QString FSegundo;
};

QString DoisBancosTest::FSegundo;

// The first database's orders stand in the shop; the second's of the same
// numbers (as many items, another count, cancelled) and of a number the
// first has not imported yet come in: each its own document, nothing of the
// first's touched. Switched back, the first's new order under a number the
// second's document holds is imported, and its cancellation reaches its own
// document alone. Every road that imports.
TEST_F(DoisBancosTest, AnOrderIsKnownByItsDatabaseAndNumberOnEveryRoad)
{
    int base = 5000;
    for (const CasoDeEstrada& c : kEstradas) {
        SCOPED_TRACE(c.nome);
        base += 10;
        const int mesmos = base + 1, outraContagem = base + 2, cancelado = base + 3, novo = base + 4,
                  cancelarDepois = base + 5;
        auto doc = [&](const QString& banco, int numero, const char* status, int itens) {
            return QStringLiteral("%1/%2/%3/%4/%5").arg(banco, QLatin1String(c.documento)).arg(numero).arg(
                QLatin1String(status)).arg(itens);
        };
        // The first database's orders, imported while it is stored.
        Pedido(Primeiro(), mesmos, "Aberto");
        Pedido(Primeiro(), outraContagem, "Aberto", 2);
        Pedido(Primeiro(), cancelado, "Aberto");
        Pedido(Primeiro(), cancelarDepois, "Aberto");
        Importar(c.estrada, Primeiro());
        const QString doPrimeiro = Da(base, Primeiro());
        ASSERT_EQ(doPrimeiro, QStringList({doc(Primeiro(), mesmos, c.aberto, 1),
                                           doc(Primeiro(), outraContagem, c.aberto, 2),
                                           doc(Primeiro(), cancelado, c.aberto, 1),
                                           doc(Primeiro(), cancelarDepois, c.aberto, 1)})
                                  .join(QStringLiteral("; ")));

        // The second database stored: its orders under the same numbers.
        Pedido(Segundo(), mesmos, "Aberto");
        Pedido(Segundo(), outraContagem, "Aberto");
        Pedido(Segundo(), cancelado, "Cancelado");
        Pedido(Segundo(), novo, "Aberto");
        Pedido(Segundo(), cancelarDepois, "Aberto");
        Importar(c.estrada, Segundo());
        EXPECT_EQ(Da(base, Primeiro()), doPrimeiro) << "a document of the first database was touched";
        QStringList doSegundo{doc(Segundo(), mesmos, c.aberto, 1), doc(Segundo(), outraContagem, c.aberto, 1)};
        // Cancelled before its import: the restaurant pass writes its header
        // and cancels it, the others write nothing.
        if (c.estrada == Estrada::Restaurante)
            doSegundo << doc(Segundo(), cancelado, c.cancelado, 0);
        doSegundo << doc(Segundo(), novo, c.aberto, 1) << doc(Segundo(), cancelarDepois, c.aberto, 1);
        EXPECT_EQ(Da(base, Segundo()), doSegundo.join(QStringLiteral("; ")));
        for (int id : {mesmos, outraContagem, novo, cancelarDepois})
            EXPECT_TRUE(EnviadoEm(Segundo(), id)) << id;

        // Switched back: the first's order of a number the second's document
        // holds, and the first cancels one the second has open.
        Pedido(Primeiro(), novo, "Aberto", 2);
        Mudar(Primeiro(), cancelarDepois, "Cancelado");
        Importar(c.estrada, Primeiro());
        EXPECT_EQ(Da(base, Primeiro()), QStringList({doc(Primeiro(), mesmos, c.aberto, 1),
                                               doc(Primeiro(), outraContagem, c.aberto, 2),
                                               doc(Primeiro(), cancelado, c.aberto, 1),
                                               doc(Primeiro(), cancelarDepois, c.cancelado, 1),
                                               doc(Primeiro(), novo, c.aberto, 2)})
                                      .join(QStringLiteral("; ")));
        EXPECT_EQ(Da(base, Segundo()), doSegundo.join(QStringLiteral("; "))) << "a document of the second was touched";
        EXPECT_TRUE(EnviadoEm(Primeiro(), novo));
        EXPECT_TRUE(EnviadoEm(Primeiro(), cancelarDepois));
        EXPECT_EQ(Da(base, QString()), QString()) << "a document without a record";
    }
}

// A platform database is one database however its name is written: the
// name retyped in other letters, or with blanks around it (on a server that
// ignores letter case, the same database; the comparison is told so, as the
// test server keeps case), the platform cancels an order the
// shop holds and sends another again: the cancellation reaches the live
// document and the order sent again gets no second one. Written back, the
// same for an order imported under the retyped name. Every road that imports.
TEST_F(DoisBancosTest, ADatabaseIsOneHoweverItsNameIsWritten)
{
    nomebanco::FixarCaixaDosServidores(nomebanco::TCaixa::Ignorada);
    struct Caso {
        const char* nome;
        Estrada estrada;
        QString outroNome;      // the first's name as retyped
        const char* documento;  // what the road writes
        const char* aberto;     // a document's status as written
        const char* cancelado;  // and cancelled
    };
    QString capitalizado = Primeiro();
    capitalizado[0] = capitalizado[0].toUpper();
    const Caso casos[] = {
        {"restaurant pass", Estrada::Restaurante, Primeiro().toUpper(), "entrega", "Aberta", "Cancelada"},
        {"back-office pass", Estrada::Retaguarda, QStringLiteral("  ") + capitalizado + QStringLiteral(" "),
         "pedidovenda", "A", "C"},
        {"per-order import of the period tool", Estrada::PorPedido, Primeiro().toUpper() + QStringLiteral("\t"),
         "entrega", "Fechada", "Cancelada"},
    };
    int base = 8000;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        base += 10;
        const int cancelar = base + 1, reenviado = base + 2, novo = base + 3;
        auto doc = [&](const QString& banco, int numero, const char* status) {
            return QStringLiteral("%1/%2/%3/%4/1").arg(banco, QLatin1String(c.documento)).arg(numero).arg(
                QLatin1String(status));
        };
        Pedido(Primeiro(), cancelar, "Aberto");
        Pedido(Primeiro(), reenviado, "Aberto");
        Importar(c.estrada, Primeiro());
        ASSERT_EQ(Da(base, Primeiro()),
                  doc(Primeiro(), cancelar, c.aberto) + QStringLiteral("; ") + doc(Primeiro(), reenviado, c.aberto));

        // Retyped: one cancelled, one sent again, one new.
        Mudar(Primeiro(), cancelar, "Cancelado");
        Mudar(Primeiro(), reenviado, "Aberto");
        Pedido(Primeiro(), novo, "Aberto");
        // The period tool lists the one sent again as imported and leaves it
        // as it is; the passes flag it.
        const bool reenviadoMarcado = c.estrada != Estrada::PorPedido;
        if (c.estrada == Estrada::PorPedido) {
            TDMImportarPeriodo dm(Ctl, SvcNuvem);
            Listar(dm, c.outroNome);
            EXPECT_EQ(Situacoes(dm, base), QStringLiteral("%1 Cancelar no Orvalis; %2 Já importado; %3 Pendente")
                                               .arg(cancelar)
                                               .arg(reenviado)
                                               .arg(novo));
        }
        Importar(c.estrada, c.outroNome);
        EXPECT_EQ(Da(base, Primeiro()),
                  doc(Primeiro(), cancelar, c.cancelado) + QStringLiteral("; ") + doc(Primeiro(), reenviado, c.aberto));
        // Recorded with the name as the settings hold it.
        EXPECT_EQ(Da(base, c.outroNome), doc(c.outroNome, novo, c.aberto)) << "a second document of an order";
        EXPECT_TRUE(EnviadoEm(Primeiro(), cancelar));
        EXPECT_EQ(EnviadoEm(Primeiro(), reenviado), reenviadoMarcado);
        EXPECT_TRUE(EnviadoEm(Primeiro(), novo));

        // Written back as before: the order imported under the retyped name
        // is cancelled, the one sent again still gets nothing.
        Mudar(Primeiro(), novo, "Cancelado");
        Mudar(Primeiro(), reenviado, "Aberto");
        Importar(c.estrada, Primeiro());
        EXPECT_EQ(Da(base, c.outroNome), doc(c.outroNome, novo, c.cancelado));
        EXPECT_EQ(Da(base, Primeiro()),
                  doc(Primeiro(), cancelar, c.cancelado) + QStringLiteral("; ") + doc(Primeiro(), reenviado, c.aberto));
        EXPECT_TRUE(EnviadoEm(Primeiro(), novo));
        EXPECT_EQ(EnviadoEm(Primeiro(), reenviado), reenviadoMarcado);
        EXPECT_EQ(Da(base, QString()), QString()) << "a document without a record";
    }
}

// The period tool's listing of the second database shows its orders under
// the first's numbers as its own (pending, or cancelled on the site with
// nothing of it in the shop); its skip of one cancels nothing of the first's
// and "Marcar como enviados" flags its own platform's alone. Switched back,
// the first's listing does the same with the second's document.
TEST_F(DoisBancosTest, TheListingSkipAndMarkingOfOneDatabaseLeaveTheOthersDocuments)
{
    const int base = 6000;
    for (int id : {6001, 6002, 6003, 6004})
        Pedido(Primeiro(), id, "Aberto");
    Importar(Estrada::Restaurante, Primeiro());
    const QString doPrimeiro = Da(base, Primeiro());
    ASSERT_EQ(Linhas("select count(*) from entrega where codigopedidotarunedelivery between 6001 and 6004")
                  .value(0)
                  .value(0)
                  .toInt(),
              4);

    Pedido(Segundo(), 6001, "Aberto");
    Pedido(Segundo(), 6002, "Cancelado");
    Pedido(Segundo(), 6003, "Aberto");
    Pedido(Segundo(), 6005, "Aberto");
    auto situacoes = [&](TDMImportarPeriodo& dm) { return Situacoes(dm, base); };
    {
        TDMImportarPeriodo dm(Ctl, SvcNuvem2);
        Listar(dm, Segundo());
        EXPECT_EQ(situacoes(dm), "6001 Pendente; 6002 Cancelado no site; 6003 Pendente; 6005 Pendente");
        EXPECT_TRUE(dm.PedidosNaLoja().isEmpty());

        // The skip asks about and skips the second's 6003 alone.
        const TConferenciaPulo conferencia = ConferirPulo(*Importador2, SvcLocal, SvcNuvem2, 6003, 1, Segundo());
        EXPECT_FALSE(conferencia.Local.NaLoja());
        const TPuloLocal pulo = Importador2->PularPedido(6003, 1, Segundo());
        EXPECT_FALSE(pulo.Encontrado.NaLoja());
        EXPECT_FALSE(pulo.Cancelou);
        EXPECT_TRUE(EnviadoEm(Segundo(), 6003));

        // 6005 imported by the batch; the others marked as sent.
        RelatorioMudo relatorio;
        const TResumoImportacaoPeriodo resumo =
            ImportarPedidosDoPeriodo({SvcLocal, SvcNuvem2, dm, Segundo(), Config()}, {6005}, relatorio);
        EXPECT_EQ(resumo.Importados, 1);
        EXPECT_EQ(TDMImportarPeriodo::MarcarComoEnviados(SvcNuvem2, {6001, 6002}, dm.Filtro()), 2);
    }
    for (int id : {6001, 6002, 6005})
        EXPECT_TRUE(EnviadoEm(Segundo(), id)) << id;
    EXPECT_EQ(Da(base, Primeiro()), doPrimeiro) << "a document of the first database was touched";
    EXPECT_EQ(Da(base, Segundo()), QStringLiteral("%1/entrega/6005/Fechada/1").arg(Segundo()));

    // Switched back: the first's 6005 is pending under the number of the
    // second's document, and the first's 6004 was cancelled.
    Pedido(Primeiro(), 6005, "Aberto");
    Mudar(Primeiro(), 6004, "Cancelado");
    TDMImportarPeriodo dm(Ctl, SvcNuvem);
    Listar(dm, Primeiro());
    EXPECT_EQ(situacoes(dm), "6004 Cancelar no Orvalis; 6005 Pendente");
    EXPECT_EQ(dm.IdsPendentes(), QList<int32_t>({6004, 6005}));
}

// Documents an earlier version wrote, before the table existed, are
// attributed, when the program makes it, to the platform database stored
// then: switched to another database later, that one's orders of the same
// numbers are its own, and the first's documents stay the first's.
TEST_F(DoisBancosTest, DocumentsFromBeforeTheTableBelongToTheDatabaseStoredWhenItIsMade)
{
    Local(QStringLiteral("drop table %1").arg(QLatin1String(origempedido::kTabela)));
    Local("insert into entrega (codigopedidotarunedelivery, status, tipo) values (7001, 'Aberta', 'ENTREGA')");
    Local("insert into pedidovenda (codigopedidotarunedelivery, tipo, status) values (7002, 'P', 'A')");

    // The first road to need it, with the first database stored, makes it.
    Importar(Estrada::Restaurante, Primeiro());
    const QString doPrimeiro =
        QStringLiteral("%1/entrega/7001/Aberta/0; %1/pedidovenda/7002/A/0").arg(Primeiro());
    EXPECT_EQ(Da(7000, Primeiro()), doPrimeiro);

    Pedido(Segundo(), 7001, "Aberto");
    Pedido(Segundo(), 7002, "Aberto");
    Importar(Estrada::Restaurante, Segundo());
    EXPECT_EQ(Da(7000, Segundo()), QStringLiteral("%1/entrega/7001/Aberta/1; %1/entrega/7002/Aberta/1").arg(Segundo()));
    EXPECT_EQ(Da(7000, Primeiro()), doPrimeiro);
}

// A shop where the table cannot be made (here the server refuses every
// write of the session) imports nothing: each pass says so on the status
// line, the memo and the error log once, with the server's reason; the skip
// refuses before its flag. Once it can be made, the next pass makes it and
// imports.
TEST_F(DoisBancosTest, WithoutTheTableNothingIsImportedAndTheOperatorIsTold)
{
    Local(QStringLiteral("drop table %1").arg(QLatin1String(origempedido::kTabela)));
    Pedido(Primeiro(), 7101, "Aberto");
    SvcLocal.ExecSQL("set default_transaction_read_only = on");
    for (int passe = 0; passe < 2; ++passe)
        Importador->ImportarPedidosRestaurante(LerPedidosPendentes(SvcNuvem, 1).Pedidos, Config(), 1, Primeiro(),
                                               Relatorio);
    EXPECT_EQ(Relatorio.UltimaSituacaoPedidos,
              "Importação parada: não foi possível criar a tabela entregaponte_origem_pedido no banco local");
    ASSERT_EQ(Relatorio.Erros.size(), 1);
    EXPECT_TRUE(Relatorio.Erros[0].startsWith(
        "ImportaRestaurante: Não foi possível criar no banco local a tabela entregaponte_origem_pedido"))
        << Relatorio.Erros[0].toStdString();
    EXPECT_TRUE(Relatorio.Erros[0].contains("read-only")) << Relatorio.Erros[0].toStdString();
    EXPECT_EQ(Relatorio.Memos.size(), 1);
    EXPECT_THROW(Importador->PularPedido(7101, 1, Primeiro()), origempedido::ERegistroIndisponivel);
    EXPECT_FALSE(EnviadoEm(Primeiro(), 7101));
    EXPECT_EQ(Contar("select count(*) from entrega where codigopedidotarunedelivery = 7101"), 0);

    SvcLocal.ExecSQL("set default_transaction_read_only = off");
    Importar(Estrada::Restaurante, Primeiro());
    EXPECT_EQ(Da(7100, Primeiro()), QStringLiteral("%1/entrega/7101/Aberta/1").arg(Primeiro()));
    EXPECT_TRUE(EnviadoEm(Primeiro(), 7101));
}

// On a server that keeps letter case in database names (the test server, as
// it answers), two databases whose names differ only in case are two: each
// one's order of one number is imported as a document of its own, and the
// cancellation of one leaves the other's document, and the stock it lowered,
// as they were. Every road that imports.
TEST_F(DoisBancosTest, TwoDatabasesWhoseNamesDifferOnlyInCaseAreTwo)
{
    CriarMaiusculo();
    // The tool's per-order import lowers stock.
    Local("update produto set tipo = 'Normal', quantidade = 100");
    Local("update configuracao set utilizarbaixaestoquerestaurante = true");
    const auto devolver =
        qScopeGuard([this] { Local("update configuracao set utilizarbaixaestoquerestaurante = false"); });
    const QString maiusculo = Primeiro().toUpper();
    auto estoque = [this] { return LocalValue("select quantidade from produto where codproduto = 1").toDouble(); };
    int base = 9100;
    for (const CasoDeEstrada& c : kEstradas) {
        SCOPED_TRACE(c.nome);
        base += 10;
        const int numero = base + 1;
        auto doc = [&](const QString& banco, const char* status) {
            return QStringLiteral("%1/%2/%3/%4/1").arg(banco, QLatin1String(c.documento)).arg(numero).arg(
                QLatin1String(status));
        };
        const double antes = estoque();
        Pedido(Primeiro(), numero, "Aberto");
        Importar(c.estrada, Primeiro());
        ASSERT_EQ(Da(base, Primeiro()), doc(Primeiro(), c.aberto));
        const double baixaDoPrimeiro = antes - estoque();

        // The other database's order of the same number is its own.
        Pedido(maiusculo, numero, "Aberto");
        Importar(c.estrada, maiusculo);
        EXPECT_EQ(Da(base, maiusculo), doc(maiusculo, c.aberto)) << "an order of the other database lost";
        EXPECT_TRUE(EnviadoEm(maiusculo, numero));
        EXPECT_EQ(Da(base, Primeiro()), doc(Primeiro(), c.aberto));
        EXPECT_DOUBLE_EQ(estoque(), antes - 2 * baixaDoPrimeiro);

        // Cancelled there: its own document alone, its own stock given back.
        Mudar(maiusculo, numero, "Cancelado");
        Importar(c.estrada, maiusculo);
        EXPECT_EQ(Da(base, maiusculo), doc(maiusculo, c.cancelado));
        EXPECT_EQ(Da(base, Primeiro()), doc(Primeiro(), c.aberto)) << "the first database's document was cancelled";
        EXPECT_DOUBLE_EQ(estoque(), antes - baixaDoPrimeiro);
        EXPECT_TRUE(EnviadoEm(maiusculo, numero));
    }
    // The roads lowered stock where they do: the test means what it says.
    EXPECT_LT(estoque(), 100);
}
