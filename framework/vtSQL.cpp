/*
 * Builds SQL statements by asking the mapper FRtti for fragments (columns, key conditions, row
 * values, joins) and joining them around the keywords. The forms with and without a parameter list
 * meet in a shared routine or mapper call that takes a TvtParams pointer, where null means
 * literals. Conditions and values are built into local strings first, and the caller's text is
 * touched last. Text that is added gets no separator from the insert and update builders, so a
 * caller stringing statements together supplies its own.
 */
#include "vtSQL.h"

#include "vtException.h"

namespace vt {

namespace {

// Text made of blanks counts as empty, so a mapper fragment holding just spaces does not bring in
// a clause with nothing behind it.
bool Preenchido(const QString& fragmento) { return !fragmento.trimmed().isEmpty(); }

} // namespace

// The same flag goes to the mapper and into FPg, so the fragments and the dialect choices made
// here cannot disagree.
TvtSQLBase::TvtSQLBase(const ClassInfo& type, bool Pg) : FRtti(type, Pg), FPg(Pg) {}

// SetAlias must match how the columns of the statement are written: the joined selects ask for the
// alias, while INSERT, UPDATE and DELETE use the bare table name.
QString TvtSQLBase::Tabela(bool SetAlias) const
{
    QString tabela;
    FRtti.TableName(tabela, SetAlias);
    return tabela;
}

QString TvtSQLBase::Juncoes() const
{
    QString juncoes;
    FRtti.JoinTables(juncoes);
    // The blanks keep the joins from running into the table name before them and into the WHERE,
    // GROUP BY or ORDER BY that may follow.
    return Preenchido(juncoes) ? u' ' + juncoes + u' ' : QString();
}

QString TvtSQLBase::EmpresaMy(int32_t Empresa_Id) const
{
    // Starts with "and", so it can only follow an existing condition. On the MySQL side 7 gives "
    // and empresa_id = 7"; 0, a negative id or the Pg side gives nothing.
    return !FPg && Empresa_Id > 0 ? QStringLiteral(" and empresa_id = ") + QString::number(Empresa_Id) : QString();
}

// ---------------------------------------------------------------- selects

const TvtSQLBase& TvtSQLBase::Select(QString& aSQL) const
{
    QString campos;
    FRtti.FieldsSelect(campos);
    aSQL = QStringLiteral("SELECT ") + campos + QStringLiteral(" FROM ") + Tabela(true) + Juncoes();
    return *this;
}

const TvtSQLBase& TvtSQLBase::Select(const QStringList& aCampos, QString& aSQL) const
{
    QString campos;
    FRtti.FieldsSelect(aCampos, campos);
    aSQL = QStringLiteral("SELECT ") + campos + QStringLiteral(" FROM ") + Tabela(true) + Juncoes();
    return *this;
}

const TvtSQLBase& TvtSQLBase::SelectAgrupado(const TCamposAgrupado& aCampos, QString& aSQL) const
{
    QString campos, grupo;
    // Both lists come from the same aCampos, which keeps the selected columns and the grouping in
    // step.
    FRtti.FieldsSelect(aCampos, campos).GroupFields(aCampos, grupo);
    aSQL = QStringLiteral("SELECT ") + campos + QStringLiteral(" FROM ") + Tabela(true) + Juncoes();
    // A bare GROUP BY is not valid SQL, so the clause is left out when the mapper returns no group
    // text.
    if (Preenchido(grupo))
        aSQL += QStringLiteral(" GROUP BY ") + grupo;
    return *this;
}

const TvtSQLBase& TvtSQLBase::SelectItem(const TvtEntidade& aValue, QString& aSQL) const
{
    QString chave;
    // The key condition goes into its own string because Select replaces aSQL: anything written
    // there earlier would be lost. With blank key text no WHERE is added and the result is the
    // plain Select.
    FRtti.WhereChave(aValue, true, chave);
    Select(aSQL);
    if (Preenchido(chave))
        aSQL += QStringLiteral(" where ") + chave + u' ';
    return *this;
}

const TvtSQLBase& TvtSQLBase::SelectItem(const TvtEntidade& aValue, QString& aSQL, TvtParams& AParams) const
{
    QString chave;
    // Select takes no parameters, so the key's entries are the only ones this statement adds to
    // AParams.
    FRtti.WhereChave(aValue, true, chave, AParams);
    Select(aSQL);
    if (Preenchido(chave))
        aSQL += QStringLiteral(" WHERE ") + chave;
    return *this;
}

const TvtSQLBase& TvtSQLBase::SelectPaginado(int32_t Pagina, QString& aSQL) const
{
    // Page 0 would ask for a negative offset (0 * 300 - 300 = -300), so it is refused before any
    // text is added.
    if (Pagina < 1)
        throw Exception(QStringLiteral("Página inválida: %1").arg(Pagina));
    QString campos, ordem;
    // Ordering by the primary key gives the rows a fixed sequence. Without it the server could
    // return them in a different order for each page, repeating some rows and skipping others.
    FRtti.FieldsSelect(campos).OrderByPKs(ordem);
    const QString linhas = QString::number(kLinhasPorPagina);
    aSQL += QStringLiteral(" SELECT ") + campos + QStringLiteral(" FROM ") + Tabela(true) + Juncoes() +
            QStringLiteral(" ORDER BY ") + ordem;
    // Here the server does the arithmetic: page 3 gives "LIMIT 300 OFFSET( 3 - 1) * 300", that is,
    // 600 rows skipped. MySQL accepts no expression in OFFSET, so the other branch writes the
    // finished number, 3 * 300 - 300 = 600. The product is widened to 64 bits first, because from
    // page 7158279 on it no longer fits in 32.
    if (FPg)
        aSQL += QStringLiteral("   LIMIT ") + linhas + QStringLiteral(" OFFSET( ") + QString::number(Pagina) +
                QStringLiteral(" - 1) * ") + linhas + QStringLiteral("   ");
    else
        aSQL += QStringLiteral("   LIMIT ") + linhas + QStringLiteral(" OFFSET ") +
                QString::number(int64_t(Pagina) * kLinhasPorPagina - kLinhasPorPagina) + QStringLiteral("   ");
    return *this;
}

const TvtSQLBase& TvtSQLBase::Count(QString& aSQL) const
{
    // The joins are left out, so the number is that of the entity's own table and joined rows can
    // neither multiply nor drop any.
    aSQL = QStringLiteral(" SELECT count(*) as qtd from ") + Tabela(true);
    return *this;
}

const TvtSQLBase& TvtSQLBase::MaxUpdate(QString& aSQL) const
{
    // The result column is called max here and updated_at in UltimoUpdate, so code that reads it
    // by name depends on which one built the text. On an empty table either query still returns
    // one row, holding null.
    aSQL = QStringLiteral(" SELECT max(updated_at) as max from ") + Tabela(true);
    return *this;
}

const TvtSQLBase& TvtSQLBase::UltimoUpdate(QString& aSQL) const
{
    aSQL += QStringLiteral(" SELECT max(updated_at) as updated_at FROM ") + Tabela(true);
    return *this;
}

// ---------------------------------------------------------------- key-filtered selects

// Each pair of forms below is one routine: with a parameter list the values become
// parameters, without one they are written as literals.

const TvtSQLBase& TvtSQLBase::SelecaoPorChave(const TvtEntidade& aValue, bool chave, QString& aSQL,
                                              TvtParams* AParams) const
{
    // MontaTable: the insertable columns by the bare key; MontaVerificaExiste: the key
    // columns by the qualified key.
    QString campos, condicao;
    // The false passed to FieldsInsert keeps the auto-increment column in the list.
    if (chave)
        FRtti.FieldsChave(campos);
    else
        FRtti.FieldsInsert(false, campos);
    // One flag decides both the qualified key and the table alias below. They have to change
    // together, or the condition would refer to a name that the FROM does not introduce.
    FRtti.ChaveDaEntidade(aValue, chave, condicao, AParams);
    aSQL = QStringLiteral("SELECT ") + campos + QStringLiteral(" from ") + Tabela(chave) + QStringLiteral(" WHERE ") +
           condicao;
    return *this;
}

const TvtSQLBase& TvtSQLBase::MontaTable(const TvtEntidade& aValue, QString& aSQL) const
{
    return SelecaoPorChave(aValue, false, aSQL, nullptr);
}

const TvtSQLBase& TvtSQLBase::MontaTable(const TvtEntidade& aValue, QString& aSQL, TvtParams& AParams) const
{
    return SelecaoPorChave(aValue, false, aSQL, &AParams);
}

const TvtSQLBase& TvtSQLBase::MontaVerificaExiste(const TvtEntidade& aValue, QString& aSQL) const
{
    return SelecaoPorChave(aValue, true, aSQL, nullptr);
}

const TvtSQLBase& TvtSQLBase::MontaVerificaExiste(const TvtEntidade& aValue, QString& aSQL, TvtParams& AParams) const
{
    return SelecaoPorChave(aValue, true, aSQL, &AParams);
}

// ---------------------------------------------------------------- inserts

QString TvtSQLBase::Inserir(bool IgnoreAutoInc, const QString& valores) const
{
    QString campos, upsert;
    // The column list and the tuples in valores must be built with the same IgnoreAutoInc. If they
    // differ, the INSERT names one column more or less than it has values for.
    FRtti.FieldsInsert(IgnoreAutoInc, campos).FieldsUpsert(IgnoreAutoInc, upsert);
    QString sql = QStringLiteral("INSERT INTO ") + Tabela(false) + QStringLiteral(" (") + campos +
                  QStringLiteral(")  VALUES ") + valores;
    // This clause is MySQL syntax. When the mapper returns blank upsert text, the statement stays
    // a plain INSERT, and a duplicate key is then an error from the server.
    if (Preenchido(upsert))
        sql += QStringLiteral("  ON DUPLICATE KEY UPDATE  ") + upsert;
    return sql;
}

const TvtSQLBase& TvtSQLBase::InsertList(bool IgnoreAutoInc, const TEntityList& Lista, QString& aSQL) const
{
    QString valores;
    // The rows of Lista share one INSERT, so the column list and the duplicate-key clause appear
    // once however long the list is.
    FRtti.LinhasInsert(IgnoreAutoInc, Lista, valores, nullptr);
    aSQL += Inserir(IgnoreAutoInc, valores);
    return *this;
}

const TvtSQLBase& TvtSQLBase::InsertList(bool IgnoreAutoInc, const TEntityList& Lista, QString& aSQL,
                                         TvtParams& AParams) const
{
    QString valores;
    // Each value takes its own entry in AParams, so the list grows with rows times columns: 100
    // rows of 12 columns add 1200.
    FRtti.LinhasInsert(IgnoreAutoInc, Lista, valores, &AParams);
    aSQL += Inserir(IgnoreAutoInc, valores);
    return *this;
}

const TvtSQLBase& TvtSQLBase::InsertItem(bool IgnoreAutoInc, const TvtEntidade& Item, QString& aSQL) const
{
    QString valores;
    FRtti.LinhaInsert(IgnoreAutoInc, Item, valores, nullptr);
    aSQL += Inserir(IgnoreAutoInc, valores);
    return *this;
}

const TvtSQLBase& TvtSQLBase::InsertItem(bool IgnoreAutoInc, const TvtEntidade& Item, QString& aSQL,
                                         TvtParams& AParams) const
{
    QString valores;
    FRtti.LinhaInsert(IgnoreAutoInc, Item, valores, &AParams);
    aSQL += Inserir(IgnoreAutoInc, valores);
    return *this;
}

// ---------------------------------------------------------------- updates

const TvtSQLBase& TvtSQLBase::AtualizaEntidade(const TvtEntidade& aValue, const QStringList* aCampos, QString& aSQL,
                                               TvtParams* AParams) const
{
    QString campos, chave;
    // The SET values are added to AParams before the key values, the same order in which the
    // references stand in the text. The key is asked for unqualified because the table is written
    // without an alias.
    FRtti.SetDaEntidade(aValue, aCampos, campos, AParams).ChaveDaEntidade(aValue, false, chave, AParams);
    // WHERE is written without testing chave. Should the key text be blank, the server rejects the
    // unfinished statement instead of updating the whole table, so the guard used in SelectItem
    // does not belong here.
    aSQL += QStringLiteral("UPDATE ") + Tabela(false) + QStringLiteral(" SET ") + campos + QStringLiteral(" WHERE ") +
            chave;
    return *this;
}

const TvtSQLBase& TvtSQLBase::Update(const TvtEntidade& aValue, QString& aSQL) const
{
    // The null column list leaves the choice of columns to the mapper; the forms with aCampos pass
    // their list instead.
    return AtualizaEntidade(aValue, nullptr, aSQL, nullptr);
}

const TvtSQLBase& TvtSQLBase::Update(const TvtEntidade& aValue, QString& aSQL, TvtParams& AParams) const
{
    return AtualizaEntidade(aValue, nullptr, aSQL, &AParams);
}

const TvtSQLBase& TvtSQLBase::Update(const TvtEntidade& aValue, const QStringList& aCampos, QString& aSQL) const
{
    return AtualizaEntidade(aValue, &aCampos, aSQL, nullptr);
}

const TvtSQLBase& TvtSQLBase::Update(const TvtEntidade& aValue, const QStringList& aCampos, QString& aSQL,
                                     TvtParams& AParams) const
{
    return AtualizaEntidade(aValue, &aCampos, aSQL, &AParams);
}

const TvtSQLBase& TvtSQLBase::AtualizaPorCriterios(const TCamposValor& aCampos, const TCamposValor& aChaves,
                                                   QString& aSQL, TvtParams* AParams) const
{
    QString campos, condicao;
    // No entity is involved: both sides come from criteria, with the SET values again entering
    // AParams first. No company filter is added either, so a caller who needs one puts it in
    // aChaves.
    FRtti.SetDosCriterios(aCampos, campos, AParams).CondicoesDeUpdate(aChaves, condicao, AParams);
    aSQL += QStringLiteral("UPDATE ") + Tabela(false) + QStringLiteral(" SET ") + campos + QStringLiteral(" WHERE ") +
            condicao;
    return *this;
}

const TvtSQLBase& TvtSQLBase::Update(const TCamposValor& aCampos, const TCamposValor& aChaves, QString& aSQL) const
{
    return AtualizaPorCriterios(aCampos, aChaves, aSQL, nullptr);
}

const TvtSQLBase& TvtSQLBase::Update(const TCamposValor& aCampos, const TCamposValor& aChaves, QString& aSQL,
                                     TvtParams& AParams) const
{
    return AtualizaPorCriterios(aCampos, aChaves, aSQL, &AParams);
}

// ---------------------------------------------------------------- deletes and order

const TvtSQLBase& TvtSQLBase::Delete(const QString& aField, int64_t aValue, int32_t Empresa_Id, QString& aSQL) const
{
    // The value is an integer, so it can stand in the text without quoting: 42 with company 7 on
    // MySQL ends in "= 42 and empresa_id = 7". If GetNomeCampo raises, aSQL still holds its
    // earlier text.
    aSQL = QStringLiteral("DELETE FROM ") + Tabela(false) + QStringLiteral(" WHERE ") + FRtti.GetNomeCampo(aField) +
           QStringLiteral(" = ") + QString::number(aValue) + EmpresaMy(Empresa_Id);
    return *this;
}

const TvtSQLBase& TvtSQLBase::ApagaPorCriterios(const TCamposValor& aCampos, int32_t Empresa_Id, QString& aSQL,
                                                TvtParams* AParams) const
{
    QString condicao;
    FRtti.CondicoesDeUpdate(aCampos, condicao, AParams);
    // The company number is written as a literal in the parameter form too, so it adds no entry to
    // AParams.
    aSQL = QStringLiteral("DELETE FROM ") + Tabela(false) + QStringLiteral(" WHERE ") + condicao + EmpresaMy(Empresa_Id);
    return *this;
}

const TvtSQLBase& TvtSQLBase::Delete(const TCamposValor& aCampos, int32_t Empresa_Id, QString& aSQL) const
{
    return ApagaPorCriterios(aCampos, Empresa_Id, aSQL, nullptr);
}

const TvtSQLBase& TvtSQLBase::Delete(const TCamposValor& aCampos, int32_t Empresa_Id, QString& aSQL,
                                     TvtParams& AParams) const
{
    return ApagaPorCriterios(aCampos, Empresa_Id, aSQL, &AParams);
}

const TvtSQLBase& TvtSQLBase::Order(const TCamposOrder& aCampos, QString& aSQL) const
{
    // Earlier text is dropped, so the list cannot be built straight onto a SELECT; the caller
    // joins the two.
    aSQL.clear();
    FRtti.FieldsOrder(aCampos, aSQL);
    return *this;
}

} // namespace vt
