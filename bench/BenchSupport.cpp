#include "BenchSupport.h"
#include "TestDatabases.h"
#include "UDM1.h"
#include "dbDMConexao.h"
#include "uAppPaths.h"
#include "uPrincipal.h"

#include <QFile>
#include <QSqlError>
#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace bench {

TBancos::TBancos()
{
    PgName = testsupport::CreatePgDatabase();
    MyName = testsupport::CreateMyDatabase();
    testsupport::ConfigurePg(Local, PgName);
    testsupport::ConfigureMy(Nuvem, MyName);
    Local.Connect();
    Nuvem.Connect();
}

TBancos::~TBancos()
{
    Local.Disconnect();
    Nuvem.Disconnect();
    try {
        testsupport::DropPgDatabase(PgName);
        testsupport::DropMyDatabase(MyName);
    } catch (...) {
        // A database left behind dies with the throwaway server.
    }
}

TAmbiente::TAmbiente()
{
    qputenv("XDG_RUNTIME_DIR", FFolder.path().toUtf8());
    SetProgramFolder(FFolder.path());
    const auto& s = testsupport::Servers();
    QFile amb(FFolder.path() + "/ambientes.ini");
    amb.open(QIODevice::WriteOnly);
    amb.write(QStringLiteral("[local]\nsenha=%1\nporta=%2\n[nuvem]\nservidor=%3\nporta=%4\nusuario=%5\nsenha=%6\n"
                             "banco=%7\n")
                  .arg(s.PgPassword).arg(s.PgPort).arg(s.MyHost).arg(s.MyPort).arg(s.MyUser, s.MyPassword, MyName)
                  .toUtf8());
    QFile arq(FFolder.path() + "/arquivo.ini");
    arq.open(QIODevice::WriteOnly);
    arq.write(QStringLiteral("[bd]\nnome=%1\n").arg(PgName).toUtf8());
}

void TAmbiente::CriarPrograma()
{
    DMConexao = new TDMConexao();
    DM1 = new TDM1();
    FPrincipal = new TFPrincipal();
    FPrograma = true;
    if (!FPrincipal->ReconectarTudo())
        throw std::runtime_error("sem conexão com os servidores de teste");
    FPrincipal->user_id = 1;
}

TAmbiente::~TAmbiente()
{
    if (FPrograma) {
        delete FPrincipal;
        delete DM1;
        delete DMConexao;
        FPrincipal = nullptr;
        DM1 = nullptr;
        DMConexao = nullptr;
    }
}

void Executar(QSqlQuery& q)
{
    if (!q.exec())
        throw std::runtime_error(q.lastError().text().toStdString());
}

QSqlQuery Preparada(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.prepare(sql))
        throw std::runtime_error(q.lastError().text().toStdString());
    return q;
}

double Mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void ImprimirRodadas(std::vector<double> razoes)
{
    std::sort(razoes.begin(), razoes.end());
    std::printf("  rounds ours/baseline:");
    for (double r : razoes)
        std::printf(" %.2f", r);
    std::printf("\n");
}

}
