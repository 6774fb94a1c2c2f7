/*
 * Holds one account's rows of a platform table in memory, takes edits there and writes the
 * differences in batches; a second class guards such writing with a named server lock. Carregar
 * fills the rows and the index by codigo_orvalis, Definir and Novo change rows and mark the
 * columns touched, and Gravar turns those marks into inserts and updates, then clears them.
 * Callers refer to a row by its position, which holds until the next Carregar. The lock sits on
 * one session, so the writes it protects must use that same connection while it is held.
 */
#include "uEspelhoPlataforma.h"
#include "DBComponents.h"

#include <cmath>
#include <map>

namespace {

// Rows per statement: keeps every statement well below the server's limit on
// parameters.
constexpr int kLote = 500;

// Bool counts as a number, so true equals a stored 1.
bool Numerico(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

bool Nulo(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

// Whether writing `novo` over `atual` (as the server returned it) changes
// the stored value.
bool Igual(const QVariant& atual, const QVariant& novo)
{
    // Returns true when the write would leave the stored value as it is. Two nulls are equal; a
    // null and a value never are, not even null and 0 or an empty text.
    if (Nulo(atual) || Nulo(novo))
        return Nulo(atual) && Nulo(novo);
    // The new value's type decides how to compare, because the server may hand a number back as
    // text: "10.50" against 10.5 is equal. Text that is no number leaves ok false and counts as
    // different.
    if (Numerico(novo)) {
        bool ok = false;
        const double a = atual.metaType().id() == QMetaType::QString ? atual.toString().toDouble(&ok)
                                                                      : atual.toDouble(&ok);
        const double b = novo.toDouble();
        // The tolerance grows with the value: 1e-9 up to 1, and 1e-6 for 1000. It keeps rounding
        // noise from causing a write.
        return ok && std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(b));
    }
    return atual.toString() == novo.toString();
}

}  // namespace

TEspelhoPlataforma::TEspelhoPlataforma(const QString& tabela, const QStringList& colunas)
    : FTabela(tabela), FColunas(colunas)
{
    // Stays -1 for a table mirrored without this column; no row is then indexed and Localizar
    // finds nothing.
    FColunaCodigo = int(FColunas.indexOf(QStringLiteral("codigo_orvalis")));
}

TEspelhoPlataforma::~TEspelhoPlataforma() = default;

plat::TDBQuery& TEspelhoPlataforma::Comando(plat::TDBConnection& conn, const QString& sql)
{
    // The cached query belongs to the connection of the call that created it, and later calls with
    // the same text do not look at `conn`. One mirror must therefore keep to one connection.
    auto it = FComandos.find(sql);
    if (it == FComandos.end()) {
        auto q = std::make_unique<plat::TDBQuery>(&conn);
        q->SetSQL(sql);
        it = FComandos.emplace(sql, std::move(q)).first;
    }
    return *it->second;
}

int TEspelhoPlataforma::Coluna(const QString& nome) const
{
    const int c = int(FColunas.indexOf(nome));
    if (c < 0)
        throw plat::EDatabaseError(QStringLiteral("Coluna %1 fora do espelho de %2").arg(nome, FTabela));
    return c;
}

// Starts afresh: edits not yet written are dropped and row positions handed out earlier no longer
// hold. The prepared statements and the count of writes are kept.
void TEspelhoPlataforma::Carregar(plat::TDBConnection& conn, int userId)
{
    FLinhas.clear();
    FPorCodigo.clear();
    FMaiorId = 0;
    plat::TDBQuery q(&conn);
    q.SetSQL(QStringLiteral("select id, %1 from %2 where user_id = :user_id order by id").arg(FColunas.join(QStringLiteral(", ")), FTabela));
    q.ParamByName(QStringLiteral("user_id")) = userId;
    q.Open();
    FLinhas.reserve(size_t(q.RecordCount()));
    for (; !q.Eof(); q.Next()) {
        TLinha l;
        l.Id = q.Fields()[0]->AsInteger();
        // Field 0 is the id, so column c of the mirror is field c + 1.
        for (int c = 0; c < FColunas.size(); ++c)
            l.Valores.push_back(q.Fields()[size_t(c) + 1]->Value());
        l.Mudou.assign(size_t(FColunas.size()), false);
        FMaiorId = std::max(FMaiorId, l.Id);
        const int linha = int(FLinhas.size());
        // Rows come ordered by id, so each key's list starts with its lowest id, the one Localizar
        // returns. A row with a null code is kept but cannot be found by key.
        if (FColunaCodigo >= 0 && !Nulo(l.Valores[size_t(FColunaCodigo)]))
            FPorCodigo[l.Valores[size_t(FColunaCodigo)].toInt()].append(linha);
        FLinhas.push_back(std::move(l));
    }
}

int TEspelhoPlataforma::Localizar(int codigoOrvalis) const
{
    const auto it = FPorCodigo.constFind(codigoOrvalis);
    return it == FPorCodigo.cend() ? -1 : it->front();
}

QList<int> TEspelhoPlataforma::Linhas(int codigoOrvalis) const
{
    return FPorCodigo.value(codigoOrvalis);
}

// `linha` is not range checked; a -1 from Localizar must be caught before it gets here.
QVariant TEspelhoPlataforma::Valor(int linha, const QString& coluna) const
{
    return FLinhas[size_t(linha)].Valores[size_t(Coluna(coluna))];
}

void TEspelhoPlataforma::Definir(int linha, const QString& coluna, const QVariant& valor)
{
    TLinha& l = FLinhas[size_t(linha)];
    const size_t c = size_t(Coluna(coluna));
    // A new row marks every column it is given, even a null one, so that the insert names it. An
    // existing row is marked only when the value differs.
    if (l.Nova || !Igual(l.Valores[c], valor)) {
        l.Valores[c] = valor;
        l.Mudou[c] = true;
        // A key already indexed keeps its rows, so the first one found for it does not change.
        if (int(c) == FColunaCodigo && !Nulo(valor) && !FPorCodigo.contains(valor.toInt()))
            FPorCodigo.insert(valor.toInt(), {linha});
    }
}

int TEspelhoPlataforma::Novo(const QList<QPair<QString, QVariant>>& valores)
{
    TLinha l;
    l.Nova = true;
    l.Valores.assign(size_t(FColunas.size()), QVariant());
    l.Mudou.assign(size_t(FColunas.size()), false);
    const int linha = int(FLinhas.size());
    // The row must be in FLinhas before Definir runs, since Definir reaches it by position.
    FLinhas.push_back(std::move(l));
    for (const auto& v : valores)
        Definir(linha, v.first, v.second);
    return linha;
}

void TEspelhoPlataforma::Gravar(plat::TDBConnection& conn, int userId,
                                const std::function<void(const QString&)>& passo)
{
    // New rows go in multi-row inserts, in the order they were made (so ids
    // follow the local order, as row-by-row appends give them); a run of rows
    // with the same columns shares a statement.
    std::vector<std::vector<int>> novas;
    // Changed rows are grouped by their exact set of changed columns, as one update sets the same
    // columns in all its rows.
    std::map<std::vector<bool>, std::vector<int>> mudadas;
    for (int i = 0; i < int(FLinhas.size()); ++i) {
        const TLinha& l = FLinhas[size_t(i)];
        if (l.Nova && l.Id == 0) {
            // A new batch starts when the last one is full or its first row has other columns.
            // 1200 alike rows give batches of 500, 500 and 200; rows with columns A, A, B, A give
            // three batches, since only neighbours are joined.
            if (novas.empty() || novas.back().size() >= size_t(kLote) ||
                FLinhas[size_t(novas.back().front())].Mudou != l.Mudou)
                novas.emplace_back();
            novas.back().push_back(i);
        } else if (std::find(l.Mudou.begin(), l.Mudou.end(), true) != l.Mudou.end()) {
            mudadas[l.Mudou].push_back(i);
        }
    }
    // Taken before the inserts: LerIdsNovos looks for the new rows above this id.
    const int maiorAntes = FMaiorId;
    for (const auto& linhas : novas)
        Inserir(conn, userId, linhas, passo);
    if (!novas.empty())
        LerIdsNovos(conn, userId, maiorAntes);
    for (const auto& [mudou, linhas] : mudadas) {
        std::vector<int> colunas;
        for (size_t c = 0; c < mudou.size(); ++c)
            if (mudou[c])
                colunas.push_back(int(c));
        for (size_t i = 0; i < linhas.size(); i += kLote)
            Atualizar(conn, userId,
                      std::vector<int>(linhas.begin() + ptrdiff_t(i), linhas.begin() + ptrdiff_t(std::min(i + kLote, linhas.size()))),
                      colunas, passo);
    }
    // Reached only when every statement went through; an exception leaves the marks set.
    for (TLinha& l : FLinhas) {
        l.Nova = false;
        std::fill(l.Mudou.begin(), l.Mudou.end(), false);
    }
}

void TEspelhoPlataforma::Inserir(plat::TDBConnection& conn, int userId, const std::vector<int>& linhas,
                                 const std::function<void(const QString&)>& passo)
{
    // Gravar puts only rows with equal marks in a batch, so the first row's columns hold for all.
    // Columns never set are left out of the insert, user_id among them: it is stored only when it
    // is one of the row's columns.
    const TLinha& modelo = FLinhas[size_t(linhas.front())];
    QStringList nomes;
    std::vector<int> colunas;
    for (int c = 0; c < FColunas.size(); ++c)
        if (modelo.Mudou[size_t(c)]) {
            nomes << FColunas[c];
            colunas.push_back(c);
        }
    QStringList tuplas;
    int p = 0;
    for (size_t r = 0; r < linhas.size(); ++r) {
        QStringList marcas;
        for (size_t c = 0; c < colunas.size(); ++c)
            marcas << QStringLiteral(":p%1").arg(p++);
        tuplas << u'(' + marcas.join(u',') + u')';
    }
    plat::TDBQuery& q =
        Comando(conn, QStringLiteral("insert into %1 (%2) values %3").arg(FTabela, nomes.join(u','), tuplas.join(u',')));
    // Values are bound by position, so these loops must run rows first, then columns, as the marks
    // were numbered. Two rows of three columns use p0 to p2, then p3 to p5.
    p = 0;
    for (int linha : linhas)
        for (int c : colunas)
            q.Params()[p++].Value = FLinhas[size_t(linha)].Valores[size_t(c)];
    if (passo)
        passo(QStringLiteral("gravar:") + FTabela);
    q.ExecSQL();
    ++FEscritas;
    Q_UNUSED(userId);
}

void TEspelhoPlataforma::Atualizar(plat::TDBConnection& conn, int userId, const std::vector<int>& linhas,
                                   const std::vector<int>& colunas, const std::function<void(const QString&)>& passo)
{
    // One statement sets each column by id:
    //   update t set c = case id when :a then :b ... end, ... where user_id = :u and id in (...)
    QStringList sets;
    // Numbering runs through the columns first and the id list last. Two columns and two rows take
    // p0 to p3, p4 to p7, and p8 and p9 for the ids; the binding below repeats that order.
    int p = 0;
    for (int c : colunas) {
        QString caso = FColunas[c] + QStringLiteral(" = case id");
        for (size_t r = 0; r < linhas.size(); ++r) {
            caso += QStringLiteral(" when :p%1 then :p%2").arg(p).arg(p + 1);
            p += 2;
        }
        // The case has no else, so an id without a "when" would be set to null. The id list in the
        // where clause must hold exactly the same rows.
        sets << caso + QStringLiteral(" end");
    }
    QStringList ids;
    for (size_t r = 0; r < linhas.size(); ++r)
        ids << QStringLiteral(":p%1").arg(p++);
    plat::TDBQuery& q = Comando(conn, QStringLiteral("update %1 set %2 where id in (%3) and user_id = :user_id")
                                          .arg(FTabela, sets.join(QStringLiteral(", ")), ids.join(u',')));
    p = 0;
    for (int c : colunas)
        for (int linha : linhas) {
            q.Params()[p++].Value = FLinhas[size_t(linha)].Id;
            q.Params()[p++].Value = FLinhas[size_t(linha)].Valores[size_t(c)];
        }
    for (int linha : linhas)
        q.Params()[p++].Value = FLinhas[size_t(linha)].Id;
    q.ParamByName(QStringLiteral("user_id")) = userId;
    if (passo)
        passo(QStringLiteral("gravar:") + FTabela);
    q.ExecSQL();
    ++FEscritas;
}

void TEspelhoPlataforma::LerIdsNovos(plat::TDBConnection& conn, int userId, int maiorIdAntes)
{
    plat::TDBQuery q(&conn);
    // Rows are matched by codigo_orvalis, as a multi-row insert does not report each id.
    q.SetSQL(QStringLiteral("select id, codigo_orvalis from %1 where user_id = :user_id and id > :id order by id").arg(FTabela));
    q.ParamByName(QStringLiteral("user_id")) = userId;
    q.ParamByName(QStringLiteral("id")) = maiorIdAntes;
    q.Open();
    for (; !q.Eof(); q.Next()) {
        const int id = q.Fields()[0]->AsInteger();
        FMaiorId = std::max(FMaiorId, id);
        const int linha = Localizar(q.Fields()[1]->AsInteger());
        // Only a row still without an id takes one. If a key comes back twice, the lower id stays,
        // and keys not in the mirror are skipped.
        if (linha >= 0 && FLinhas[size_t(linha)].Id == 0)
            FLinhas[size_t(linha)].Id = id;
    }
}

TTravaCatalogo::TTravaCatalogo(plat::TDBConnection& conn, int userId, int esperaSegundos, int limiteOciosoSegundos)
    : FConn(conn)
{
    // The database's name hashed keeps the name within any server's limit
    // (MySQL's 64 characters); the server's own name for it, as every copy's
    // session has it.
    plat::TDBQuery q(&conn);
    // For user 7 the name is "ep.catalogo.7." and 32 hex digits, 46 characters; a ten-digit user
    // makes 55.
    q.SetSQL(QStringLiteral("select concat('ep.catalogo.', :user_id, '.', md5(database())) as nome, "
                            "@@session.wait_timeout as ocioso"));
    q.ParamByName(QStringLiteral("user_id")) = userId;
    q.Open();
    FNome = q.Fields()[0]->AsString();
    FOciosoAntes = q.Fields()[1]->AsInteger();
    // Without a selected database, database() is null and turns the whole concat null, which reads
    // as an empty name.
    if (FNome.isEmpty())
        throw plat::EDatabaseError(QStringLiteral("A sessão da plataforma não tem banco de dados selecionado"));
    // The limit before the lock: no moment holds the lock without it.
    plat::TDBQuery limite(&conn);
    limite.SetSQL(QStringLiteral("set session wait_timeout = :segundos"));
    limite.ParamByName(QStringLiteral("segundos")) = limiteOciosoSegundos;
    limite.ExecSQL();
    // Set only once the limit has really changed, so Restaurar never undoes what was not done.
    FLimiteTrocado = true;
    try {
        plat::TDBQuery trava(&conn);
        trava.SetSQL(QStringLiteral("select get_lock(:nome, :espera)"));
        trava.ParamByName(QStringLiteral("nome")) = FNome;
        trava.ParamByName(QStringLiteral("espera")) = esperaSegundos;
        trava.Open();
        // 1 taken, 0 the wait ran out; null is the server's own failure.
        if (trava.Fields()[0]->IsNull())
            throw plat::EDatabaseError(QStringLiteral("O servidor da plataforma recusou a trava do catálogo"));
        FObtida = trava.Fields()[0]->AsInteger() == 1;
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the limit has to
        // be given back here.
        try {
            Restaurar();
        } catch (...) {
            // The lock's own failure, rethrown below, is the one reported; a
            // session that cannot take the limit back has failed with it, and
            // the limit dies with that session.
        }
        throw;
    }
    // The wait ran out: with no lock to guard, the session gets its own limit back at once.
    if (!FObtida)
        Restaurar();
}

TTravaCatalogo::~TTravaCatalogo()
{
    // An exception leaving a destructor would end the program.
    try {
        Liberar();
    } catch (...) {
        // What failed ended the session, and the lock with it, or the server
        // ends it within the idle limit.
    }
}

void TTravaCatalogo::Liberar()
{
    if (FObtida) {
        // Cleared before the statement, so a failed release is not tried again by the destructor.
        // A second call does nothing.
        FObtida = false;
        plat::TDBQuery q(&FConn);
        q.SetSQL(QStringLiteral("do release_lock(:nome)"));
        q.ParamByName(QStringLiteral("nome")) = FNome;
        q.ExecSQL();
    }
    // Comes after the release, so the short idle limit covers the whole time the lock is held.
    Restaurar();
}

void TTravaCatalogo::Restaurar()
{
    if (!FLimiteTrocado)
        return;
    // Cleared first for the same reason: one attempt, whether it succeeds or throws.
    FLimiteTrocado = false;
    plat::TDBQuery q(&FConn);
    q.SetSQL(QStringLiteral("set session wait_timeout = :segundos"));
    q.ParamByName(QStringLiteral("segundos")) = FOciosoAntes;
    q.ExecSQL();
}
