/*
 * Prepares the test tables on PostgreSQL or MySQL and runs the tests' SQL on them. The fixture's
 * SetUp sets the regional formats, connects and then creates and empties the tables, so each test
 * starts without rows. Abre and Executa share Liga, which turns TvtParams into query parameters
 * after the SQL text has been set. Escalar builds on Abre to fetch a single number.
 */
#include "RTTIServers.h"

#include "TestDatabases.h"
#include "vtFormatSettings.h"

using namespace vt;

namespace rttitest {

// Tables are created only when absent and emptied every time. A table that already exists keeps
// its columns, so a changed definition here needs the old table dropped.
void PreparaTabelas(plat::TDBConnection& conn)
{
    const bool my = conn.IsMySQL();
    // Types per side: what each server calls the same column.
    const QString logico = my ? "tinyint(1)" : "boolean";
    const QString dobro = my ? "double" : "double precision";
    const QString momento = my ? "datetime" : "timestamp";
    const QString serial = my ? "int auto_increment" : "serial";
    // Each placeholder is replaced wherever it occurs, so %1 supplies the Boolean type for logico,
    // falso and nlogico alike.
    QString script =
        QString("create table if not exists todos (codigo int primary key, chave int, grande bigint, logico %1, "
                "falso %1, valor numeric(10,4), solto %2, zero %2, preco numeric(18,4), dia date, hora time, "
                "momento %3, texto varchar(5), vazio varchar(10), nint int, ngrande bigint, nvalor %2, "
                "ntexto varchar(20), nlogico %1, ndia date, nhora time, nmomento %3, foto text);\n"
                "delete from todos;\n")
            .arg(logico, dobro, momento);
    // The remaining tables differ in more than types: names, keys and columns follow each server's
    // side of the entities. In ws_pedidosteste the id comes first in the two-column key, as
    // MySQL's InnoDB requires of an auto-increment column.
    if (my)
        script += QString("create table if not exists opcoesitens (id %1 primary key, empresa_id int, "
                          "grupoopcoes_id int, descricao varchar(100), posicao int, created_at datetime, "
                          "updated_at datetime);\n"
                          "delete from opcoesitens;\n"
                          "create table if not exists usuarioteste (id int primary key, name varchar(60));\n"
                          "delete from usuarioteste;\n"
                          "create table if not exists ws_pedidosteste (id int auto_increment, empresa_id int not null, "
                          "cliente_id int, observacao varchar(10), valor decimal(10,2), ativo tinyint(1), "
                          "apelido varchar(20), user_id int, primary key (id, empresa_id));\n"
                          "delete from ws_pedidosteste;\n")
                      .arg(serial);
    else
        script += QString("create table if not exists opcoesitens (codopcoesitens %1 primary key, codgrupoopcoes int, "
                          "descricao varchar(100), posicao int, created_at timestamp, updated_at timestamp);\n"
                          "delete from opcoesitens;\n"
                          "create table if not exists clienteteste (codcliente int primary key, nome varchar(60));\n"
                          "delete from clienteteste;\n"
                          "create table if not exists pedidoteste (codpedido serial primary key, codcliente int, "
                          "obs varchar(10), valor numeric(10,2), ativo boolean, apelido varchar(20));\n"
                          "delete from pedidoteste;\n")
                      .arg(serial);
    testsupport::RunScript(conn, script);
}

// Binds the values by name, so the SQL text must already be set on the query.
void Liga(plat::TDBQuery& q, const TvtParams& params)
{
    for (const TvtParam& p : params) {
        QVariant valor = p.Valor.toQVariant();
        if (!p.Valor.isNullOrEmpty() && p.Tipo == TFieldType::ftDate)
            valor = ToQDate(p.Valor.toDouble());
        else if (!p.Valor.isNullOrEmpty() && p.Tipo == TFieldType::ftTime)
            valor = ToQTime(p.Valor.toDouble());
        q.ParamByName(p.Nome) = valor;
    }
}

// Returns the query already open and positioned for reading. It works on the caller's connection,
// which has to outlive it.
std::unique_ptr<plat::TDBQuery> Abre(plat::TDBConnection& conn, const QString& sql, const TvtParams& params)
{
    auto q = std::make_unique<plat::TDBQuery>(&conn);
    q->SetSQL(sql);
    Liga(*q, params);
    q->Open();
    return q;
}

int Executa(plat::TDBConnection& conn, const QString& sql, const TvtParams& params)
{
    plat::TDBQuery q(&conn);
    q.SetSQL(sql);
    Liga(q, params);
    return q.ExecSQL();
}

// Gives the first column of the first row, so the query should return a row, as a count or max
// does.
int64_t Escalar(plat::TDBConnection& conn, const QString& sql)
{
    return Abre(conn, sql)->Fields().front()->AsLargeInt();
}

void TabelasNosDoisServidores::SetUp()
{
    // The base SetUp runs first; the connection is then configured before it is opened, and opened
    // before the script runs.
    BothServers::SetUp();
    // This setting is global, so it is made again for each test and does not depend on what ran
    // before.
    FormatSettings::setRegional(FormatSettings::brazilian());
    Configure(conn);
    conn.Connect();
    PreparaTabelas(conn);
}

} // namespace rttitest
