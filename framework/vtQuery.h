#pragma once
// The query a data-access object owns for its whole life. Its connection decides the
// SQL dialect: MySQL when the provider is MySQL, PostgreSQL otherwise. On MySQL it can
// run on a private copy of the connection (for worker threads), which it connects,
// and frees with itself.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

namespace plat {
class TDBConnection;
class TDBField;
class TDBQuery;
}

namespace vt {

class TvtQuery {
public:
    // With CriaConMy on a MySQL connection the query runs on a private copy of it; a
    // failure to connect the copy reaches the caller and nothing is left behind.
    static std::unique_ptr<TvtQuery> New(plat::TDBConnection* aConnection, bool CriaConMy);
    ~TvtQuery();
    TvtQuery(const TvtQuery&) = delete;
    TvtQuery& operator=(const TvtQuery&) = delete;

    bool IsMySQL() const { return FMysql; }
    // Statements on a private copy or on MySQL are not pooled.
    bool ConexaoEfemera() const { return FFinalizarConnection || FMysql; }
    plat::TDBConnection* Conn() const { return FConnection; }
    // The wrapped query. Its text is set through this wrapper (SetSQL, Open, ExecSQL),
    // which also keeps the extra condition and ordering.
    plat::TDBQuery& DataSet() const { return *FQuery; }

    // The statement's lines read back as one text, each line followed by a line break.
    QString SQL() const;
    // Clears the lines and, when aSQL is not empty, makes it the only line.
    void SetSQL(const QString& aSQL);

    void Close();
    // Closes; a non-blank aSQL becomes the statement; opens.
    TvtQuery& Open(const QString& aSQL = QString());
    // A non-blank aSQL becomes the statement; executes.
    TvtQuery& ExecSQL(const QString& aSQL = QString());
    // The field of that name in the open query; null when there is none.
    plat::TDBField* FieldByName(const QString& aName) const;
    // Edits the current row when the query holds rows, else appends one.
    void InsertOrEdit();
    void ApplyUpdates();
    // The key the server generated for the last insert through this query (low 32 bits).
    int32_t UltimoId() const;

    // An extra condition joined to the statement's own WHERE with "and"; repeated calls
    // add to it. DeleteWhere removes it again.
    TvtQuery& AddWhere(const QString& aValue);
    TvtQuery& DeleteWhere();
    // An extra ORDER BY that takes the place of the statement's own; empty removes it.
    TvtQuery& OrderBy(const QString& aOrder);

private:
    TvtQuery() = default;
    void Aplicar();

    bool FMysql = false;
    plat::TDBConnection* FConnection = nullptr;
    std::unique_ptr<plat::TDBQuery> FQuery;
    bool FFinalizarConnection = false;
    std::unique_ptr<plat::TDBConnection> FCopia;
    QStringList FLinhas;
    QString FWhereExtra;
    QString FOrderExtra;
};

} // namespace vt
