#pragma once
// The suite's local database as the thread's connection, emptied of the rows a case
// writes, and the column lists a record's statements carry on each side.
#include "ConexaoLocalSuite.h"
#include "vtSQL.h"

#include <QRegularExpression>

namespace orderstest {

class Registros : public testsupport::ConexaoLocalSuite {
protected:
    void SetUp() override
    {
        ConexaoLocalSuite::SetUp();
        Local("delete from pagamentoparcial; delete from entrega; delete from formapagamento; "
              "delete from funcionario; delete from cliente");
    }
};

// The items of a statement's column list: between SELECT and FROM, or in the
// parentheses of an INSERT.
inline QStringList Colunas(const QString& sql)
{
    static const QRegularExpression lista(R"(^(?:SELECT (.*?) FROM|INSERT INTO \S+ \((.*?)\)))");
    const auto m = lista.match(sql);
    const QString itens = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
    QStringList colunas;
    for (const QString& c : itens.split(','))
        colunas << c.trimmed();
    return colunas;
}

inline QStringList SelectDe(const vt::ClassInfo& info, bool pg)
{
    QString sql;
    vt::TvtSQLBase(info, pg).Select(sql);
    return Colunas(sql);
}

inline QStringList InsertDe(const vt::TvtEntidade& e, bool pg)
{
    QString sql;
    vt::TvtParams params;
    vt::TvtSQLBase(e.classInfo(), pg).InsertItem(false, e, sql, params);
    return Colunas(sql);
}

} // namespace orderstest
