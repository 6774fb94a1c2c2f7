#pragma once
// What the database benchmarks share: fresh databases on the throwaway
// servers (the env file of scripts/dbs.sh, as the tests find it), a program
// folder pointing at them, and the program's data modules and main window,
// created as the program creates them.
#include "DBComponents.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QTemporaryDir>
#include <vector>

namespace bench {

// A fresh PostgreSQL and MariaDB database, copies of the templates, each
// with an open connection; dropped at the end. The MariaDB one is made at its
// first use, so a benchmark of the local side alone never waits for its copy.
class TBancos {
public:
    TBancos();
    ~TBancos();

    const QString& MyName();
    plat::TDBConnection& Nuvem();

    QString PgName;
    plat::TDBConnection Local;

private:
    QString FMyName;
    plat::TDBConnection FNuvem;
};

class TAmbiente : public TBancos {
public:
    TAmbiente();   // databases, program folder, open connections
    ~TAmbiente();  // modules freed, databases dropped
    // The data modules and the main window, connected, logged in as account 1.
    void CriarPrograma();

private:
    QTemporaryDir FFolder;
    bool FPrograma = false;
};

// The platform account 1 of the import benchmarks: the payment form "Cartão"
// linked to local form 2, items 101 to 103 linked to local products 1 to 3,
// and `pedidos` open orders of `itens` items each (items 101, 102, ...).
void SemearPlataforma(plat::TDBConnection& nuvem, int pedidos, int itens);

// A baseline's statement: run, or the benchmark stops with the server's error.
void Executar(QSqlQuery& q);
QSqlQuery Preparada(const QSqlDatabase& db, const QString& sql);
// The middle value of a side's rounds (the machine is shared and noisy).
double Mediana(std::vector<double> v);
// The line of each round's ratio ours/baseline, smallest first.
void ImprimirRodadas(std::vector<double> razoes);

}
