#pragma once
// What the database benchmarks share: fresh databases on the throwaway
// servers (the env file of scripts/dbs.sh, as the tests find it), the
// sessions a sync job runs on, and the baselines' helpers.
#include "DBComponents.h"
#include "uRelatorioSync.h"
#include "vtConexaoLocal.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <array>
#include <map>
#include <string>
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

// The sessions of a sync job, opened as the worker opens its own: the plain
// local session the services write on, the records' local session registered
// for this thread, and the platform's; all apart from the bench's `TBancos`
// sessions, which seed, clean and count.
class TSessoesTrabalho {
public:
    explicit TSessoesTrabalho(TBancos& bancos);

    plat::TDBConnection Local;
    vt::TConexaoLocal::TCopiaDaThread Controladores;
    plat::TDBConnection Nuvem;
};

// What a job reports; an entry of the error log ends the benchmark.
class TRelatorioBench : public TRelatorioSync {
public:
    void GravarErro(const QString& Funcao, const QString& MSGErro) override;
    // Throws with the first entry logged since the last call.
    void Verificar();

private:
    QStringList FErros;
};

// The platform account 1 of the import benchmarks: the payment form "Cartão"
// linked to local form 2, items 101 to 103 linked to local products 1 to 3,
// and `pedidos` open orders of `itens` items each (items 101, 102, ...).
void SemearPlataforma(plat::TDBConnection& nuvem, int pedidos, int itens);

// A baseline's statement: run, or the benchmark stops with the server's error.
void Executar(QSqlQuery& q);
QSqlQuery Preparada(const QSqlDatabase& db, const QString& sql);
// Each product's balance as the session sees it (inside its transaction, if
// one is open), to see what a side moved.
std::map<int, double> Saldos(plat::TDBConnection& local);
// What moved each product's balance from `antes` to `depois`, to four places
// (the two sides add their quantities in different orders).
std::map<int, double> Movido(const std::map<int, double>& antes, const std::map<int, double>& depois);

// The restaurant pass's baseline for account 1: its pending orders and their
// items read once, then per order one transaction of prepared inserts
// (customer, delivery, payment, items), then the flag. Its statements are
// recorded where ours are, so one recorder counts both sides. Seconds from
// the first read.
double PassagemReferencia(QSqlDatabase pg, QSqlDatabase my);

// The middle value of a side's rounds (the machine is shared and noisy).
double Mediana(std::vector<double> v);

// Which side goes first, for a benchmark whose sides take turns: decided here
// for each pair of turns (a round's, or each block's inside a round), the
// sides alternating from one pair to the next, ours first in the first; and
// remembered with each round's ratio, so what is printed is the order that ran.
class TAlternancia {
public:
    // The next pair's two turns in the order they are to run: true is ours.
    std::array<bool, 2> Par();
    // Closes the round of the pairs since the last round closed, with its
    // ratio ours/baseline.
    void Rodada(double razao);
    // Closes a warm-up round: its pairs took their turn in the alternation
    // but are neither kept nor printed.
    void Aquecimento();

    // Each round's ratio smallest first, then the line of `ImprimirEmOrdem`.
    void Imprimir(const char* recuo = "  ") const;
    // Each round's ratio in the order the rounds ran, with the side that went
    // first: "1.10 ours, 0.98 baseline, ..."; with blocks, each block's first
    // side in a letter: "3.41 obob, 3.52 obob, ...".
    void ImprimirEmOrdem(const char* recuo) const;

    // More than two sides: the next round's turns, as indexes into `nomes`,
    // which goes first rotating from round to round. A round that is no
    // warm-up is remembered by the name of its first side.
    std::vector<int> Rodizio(const std::vector<std::string>& nomes, bool aquecimento);
    // "rounds in order, side first: ..." for the rounds of `Rodizio`.
    void ImprimirRodizio(const char* recuo = "  ") const;

private:
    int FPares = 0;
    // Per round, a letter per pair: 'o' ours first, 'b' the baseline first.
    std::string FAberta;
    std::vector<std::string> FPrimeiros;
    std::vector<double> FRazoes;
};

}
