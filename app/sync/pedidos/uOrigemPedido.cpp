#include "uOrigemPedido.h"

#include "Controller.ConfiguracoesDelivery.h"
#include "DBComponents.h"
#include "LogErros.h"
#include "uNomeBanco.h"
#include "vtUnidadeConjunta.h"

#include <QElapsedTimer>
#include <algorithm>

namespace origempedido {

namespace {

// The advisory lock copies take turns on while one makes the table; apart
// from the order's and the numbering's classes.
constexpr int32_t kTravaCriacao = 0x4550524F;

// What a table of that name holds, as the program's statements need it.
struct TTabelaEncontrada {
    bool Existe = false;
    // What does not serve, each as a phrase; empty when it serves.
    QStringList Falhas;
};

// The relation the table's name stands for in this session (the first of
// the search path that holds one), read from the catalogue with the
// statement's own snapshot: `to_regclass` answers from the session's cache
// of names, which hears of another session's commit only when this one
// starts a transaction or locks a relation, so after a wait on the
// advisory lock it still says that no table stands. Asked once by a road's
// service, so not kept prepared on the session: a session that holds
// nothing prepared is let go at once when its server stops answering.
TTabelaEncontrada Olhar(plat::TDBConnection& local)
{
    // A column holds what we write: `documento` "pedidovenda", `codigo` a
    // key, `banco` a platform database's name (64 characters at most).
    static const QString kColuna = QStringLiteral(
        "(select %2 from pg_catalog.pg_attribute a join pg_catalog.pg_type t on t.oid = a.atttypid where "
        "a.attrelid = c.oid and a.attname = '%1' and a.attnum > 0 and not a.attisdropped) as %1");
    const QString texto = QStringLiteral("t.typcategory = 'S' and (a.atttypmod < 0 or a.atttypmod - 4 >= %1)");
    plat::TDBQuery q(&local);
    q.SetSQL(
        QStringLiteral(
            "select c.relkind in ('r', 'p') as tabela, %1, %2, %3, (select string_agg(a.attname, ', ' order by "
            "a.attnum) from pg_catalog.pg_attribute a where a.attrelid = c.oid and a.attnum > 0 and not "
            "a.attisdropped and a.attnotnull and not a.atthasdef and a.attname not in ('documento', 'codigo', "
            "'banco')) as obrigatorias, exists (select 1 from pg_catalog.pg_index i where i.indrelid = c.oid and "
            "i.indisunique and i.indimmediate and i.indisvalid and i.indpred is null and i.indexprs is null and "
            "i.indnkeyatts = 2 and (select array_agg(cast(a.attname as text) order by cast(a.attname as text)) from "
            "pg_catalog.pg_attribute a where a.attrelid = c.oid and a.attnum in (i.indkey[0], i.indkey[1])) "
            "= array['codigo', 'documento']) as chave, has_table_privilege(c.oid, 'SELECT') as le, "
            "has_table_privilege(c.oid, 'INSERT') as inclui, has_table_privilege(c.oid, 'UPDATE') as altera from "
            "pg_catalog.pg_class c join pg_catalog.pg_namespace n on n.oid = c.relnamespace join "
            "unnest(current_schemas(true)) with ordinality as s(nome, ordem) on s.nome = n.nspname where c.relname "
            "= cast(:tabela as name) order by s.ordem limit 1")
            .arg(kColuna.arg(QStringLiteral("documento"), texto.arg(11)),
                 kColuna.arg(QStringLiteral("codigo"),
                             QStringLiteral("a.atttypid in (cast('pg_catalog.int4' as regtype), "
                                            "cast('pg_catalog.int8' as regtype))")),
                 kColuna.arg(QStringLiteral("banco"), texto.arg(64))));
    q.ParamByName(QStringLiteral("tabela")) = QLatin1String(kTabela);
    q.Open();
    TTabelaEncontrada t;
    if (q.IsEmpty())
        return t;
    t.Existe = true;
    const auto campo = [&q](const char* nome) -> plat::TDBField& { return q.FieldByName(QLatin1String(nome)); };
    if (!campo("tabela").AsBoolean()) {
        t.Falhas << QStringLiteral("não é uma tabela");
        return t;
    }
    const struct {
        const char* Nome;
        const char* Tipo;
    } colunas[] = {{"documento", "texto de 11 caracteres ou mais"},
                   {"codigo", "número inteiro"},
                   {"banco", "texto de 64 caracteres ou mais"}};
    for (const auto& c : colunas) {
        if (campo(c.Nome).IsNull())
            t.Falhas << QStringLiteral("falta a coluna %1").arg(QLatin1String(c.Nome));
        else if (!campo(c.Nome).AsBoolean())
            t.Falhas << QStringLiteral("a coluna %1 não é de %2")
                            .arg(QLatin1String(c.Nome), QString::fromUtf8(c.Tipo));
    }
    if (const QString obrigatorias = campo("obrigatorias").AsString(); !obrigatorias.isEmpty())
        t.Falhas << QStringLiteral("exige valor em %1, que o Entregaponte não preenche").arg(obrigatorias);
    if (!campo("chave").AsBoolean())
        t.Falhas << QStringLiteral("não tem chave (documento, codigo)");
    QStringList direitos;
    if (!campo("le").AsBoolean())
        direitos << QStringLiteral("ler");
    if (!campo("inclui").AsBoolean())
        direitos << QStringLiteral("incluir");
    if (!campo("altera").AsBoolean())
        direitos << QStringLiteral("alterar");
    if (!direitos.isEmpty()) {
        // "ler, incluir e alterar"
        QString quais = direitos.join(QStringLiteral(", "));
        if (const auto ultima = quais.lastIndexOf(QStringLiteral(", ")); ultima >= 0)
            quais.replace(ultima, 2, QStringLiteral(" e "));
        t.Falhas << QStringLiteral("o usuário do Entregaponte não tem permissão para %1 linhas nela").arg(quais);
    }
    return t;
}

// A table of that name that does not serve: nothing is imported until it
// does, and nothing of it is changed by us.
void ConferirServe(const TTabelaEncontrada& t)
{
    if (t.Falhas.isEmpty())
        return;
    throw ERegistroIndisponivel(
        QStringLiteral("A tabela %1 do banco local, em que o Entregaponte anota de qual banco da plataforma veio "
                       "cada pedido importado, não serve: %2. Nenhum pedido é importado até que sirva: peça ao "
                       "responsável pelo banco de dados do Orvalis que a deixe com as colunas documento (texto), "
                       "codigo (inteiro) e banco (texto), a chave primária (documento, codigo) e permissão para o "
                       "usuário do Entregaponte ler, incluir e alterar linhas nela, ou que a apague para o programa "
                       "criá-la; o programa confere de novo a cada importação.")
            .arg(QLatin1String(kTabela), t.Falhas.join(QStringLiteral("; "))),
        QStringLiteral("Importação parada: tabela do Entregaponte não serve (%1)").arg(QLatin1String(kTabela)));
}

// One statement, not kept prepared: each runs once in the shop's life.
void Executar(plat::TDBConnection& local, const QString& sql)
{
    plat::TDBQuery q(&local);
    q.SetSQL(sql);
    q.ExecSQL();
}

// The limit the server puts on each statement of this session, in ms (0:
// none): the connection's own, or the server's when it sets none.
int LimiteInstrucaoMs(plat::TDBConnection& local)
{
    plat::TDBQuery q(&local);
    q.SetSQL(QStringLiteral(
        "select cast(setting as integer) as limite from pg_catalog.pg_settings where name = 'statement_timeout'"));
    q.Open();
    return q.FieldByName(QStringLiteral("limite")).AsInteger();
}

// A kind of document an import writes: its table and key.
struct TDocumento {
    const char* Nome;
    const char* Chave;
};
constexpr TDocumento kDocumentos[] = {{"entrega", "codentrega"}, {"pedidovenda", "codpedidovenda"}};
constexpr int kTipos = int(std::size(kDocumentos));

// While the making lasts, the table is filled under another name, which no
// road reads, and renamed once whole: a table of the right name is always a
// whole one. Beside it, where each kind of document stands, so that a making
// cut short (a stop, a lost session, another copy's turn) goes on from there.
constexpr const char* kParcial = "entregaponte_origem_pedido_parcial";
constexpr const char* kAndamento = "entregaponte_origem_pedido_andamento";

// Where the making stands, for the text of a failure.
struct TEtapa {
    // Waiting for a copy that makes the table.
    bool NaVez = false;
    // Reading this table's documents (null: none).
    const char* Documento = nullptr;
    // The kind whose range runs now (-1: none), for a range the server
    // cancels at its limit.
    int Faixa = -1;
};

// How long a statement of the history aims to take without a limit; under
// one, a quarter of it, so the next, twice as wide, still fits. The first
// range's width in keys: a few thousand documents, well under a second on
// a server at its usual pace.
constexpr qint64 kAlvoSemLimiteMs = 5000;
constexpr qint64 kLarguraInicial = 10000;

// Where the making stands, read under the copies' turn.
struct TAndamento {
    // The kind still to record (-1: all recorded), the first key of its next
    // range and the last key it had when the making began.
    int Tipo = -1;
    qint64 Desde = 0, Ultima = 0;
    // What each kind recorded so far, and as of which database.
    QList<int64_t> Anotados = QList<int64_t>(kTipos, 0);
    QString Banco;
};

// What one step of the making did, each in a unit of its own.
struct TPasso {
    enum class TTipo {
        Feita,      // the table stands (another copy made it)
        Concluida,  // this step made it whole
        Preparada,  // the making's tables made
        Faixa,      // a range recorded
    };
    TTipo Tipo = TTipo::Feita;
    // Where the making stood: for a range, its kind; once whole, what was
    // recorded, as of which database.
    TAndamento Andamento;
    // Faixa: how long its statement took.
    qint64 LevouMs = 0;
};

// A relation of that name in the session's search path, read from the
// catalogue with the statement's own snapshot (as Olhar does, for the same
// reason).
QString SqlExiste(const char* nome)
{
    return QStringLiteral("exists (select 1 from pg_catalog.pg_class c join pg_catalog.pg_namespace n on n.oid = "
                          "c.relnamespace where c.relname = '%1' and n.nspname = any (current_schemas(true)))")
        .arg(QLatin1String(nome));
}

// The type of the keys the table records: `bigint` when a document's key
// is, so that any key the shop holds fits.
QString TipoDoCodigo(plat::TDBConnection& local)
{
    QStringList chaves;
    for (const TDocumento& d : kDocumentos)
        chaves << QStringLiteral("(a.attrelid = cast(cast('%1' as text) as regclass) and a.attname = '%2')")
                      .arg(QLatin1String(d.Nome), QLatin1String(d.Chave));
    plat::TDBQuery q(&local);
    q.SetSQL(QStringLiteral("select coalesce(bool_or(a.atttypid = cast('pg_catalog.int8' as regtype)), false) as "
                            "larga from pg_catalog.pg_attribute a where %1")
                 .arg(chaves.join(QStringLiteral(" or "))));
    q.Open();
    return q.FieldByName(QStringLiteral("larga")).AsBoolean() ? QStringLiteral("bigint") : QStringLiteral("integer");
}

// The making's tables, with where each kind begins and ends as of now and
// the database the history is recorded as of: a making that goes on later
// keeps it.
void Preparar(plat::TDBConnection& local, const QString& banco, TEtapa& etapa)
{
    // Named as the finished table's own, so the rename leaves nothing of
    // the making in its names. Definitions are not prepared: straight to
    // the server.
    local.ExecSQL(QStringLiteral("create table %1 (documento varchar(11) not null constraint %2_documento_check check "
                                 "(documento in ('entrega', 'pedidovenda')), codigo %3 not null, banco text not null, "
                                 "constraint %2_pkey primary key (documento, codigo))")
                      .arg(QLatin1String(kParcial), QLatin1String(kTabela), TipoDoCodigo(local)));
    local.ExecSQL(QStringLiteral("comment on table %1 is 'Entregaponte: a tabela %2 em criação; o programa a termina "
                                 "e lhe dá esse nome'")
                      .arg(QLatin1String(kParcial), QLatin1String(kTabela)));
    local.ExecSQL(QStringLiteral("create table %1 (documento varchar(11) primary key, desde bigint, ultima bigint, "
                                 "anotados bigint not null, banco text not null)")
                      .arg(QLatin1String(kAndamento)));
    local.ExecSQL(QStringLiteral("comment on table %1 is 'Entregaponte: até onde foi a criação da tabela %2; o "
                                 "programa a apaga ao terminar'")
                      .arg(QLatin1String(kAndamento), QLatin1String(kTabela)));
    for (const TDocumento& d : kDocumentos) {
        etapa.Documento = d.Nome;
        plat::TDBQuery q(&local);
        q.SetSQL(QStringLiteral("insert into %1 (documento, desde, ultima, anotados, banco) select '%2', min(%3), "
                                "max(%3), 0, cast(:banco as text) from %2")
                     .arg(QLatin1String(kAndamento), QLatin1String(d.Nome), QLatin1String(d.Chave)));
        q.ParamByName(QStringLiteral("banco")) = banco;
        q.ExecSQL();
    }
    etapa.Documento = nullptr;
}

TAndamento LerAndamento(plat::TDBConnection& local)
{
    plat::TDBQuery q(&local);
    q.SetSQL(QStringLiteral("select documento, desde, anotados, ultima, banco from %1")
                 .arg(QLatin1String(kAndamento)));
    q.Open();
    TAndamento a;
    for (; !q.Eof(); q.Next()) {
        const QString documento = q.FieldByName(QStringLiteral("documento")).AsString();
        const auto tipo = std::find_if(std::begin(kDocumentos), std::end(kDocumentos), [&](const TDocumento& d) {
            return documento == QLatin1String(d.Nome);
        });
        if (tipo == std::end(kDocumentos))
            continue;
        const int i = int(tipo - std::begin(kDocumentos));
        a.Anotados[i] = q.FieldByName(QStringLiteral("anotados")).AsLargeInt();
        a.Banco = q.FieldByName(QStringLiteral("banco")).AsString();
        // Kinds in their order: the first with a key left goes next.
        if (!q.FieldByName(QStringLiteral("desde")).IsNull() && (a.Tipo < 0 || i < a.Tipo)) {
            a.Tipo = i;
            a.Desde = q.FieldByName(QStringLiteral("desde")).AsLargeInt();
            a.Ultima = q.FieldByName(QStringLiteral("ultima")).AsLargeInt();
        }
    }
    return a;
}

// The last key of a range of `largura` keys from `desde`, never past
// `ultima` (desde <= ultima): no sum past the key's type, whatever its ends.
qint64 FimDaFaixa(qint64 desde, qint64 ultima, qint64 largura)
{
    return quint64(ultima) - quint64(desde) < quint64(largura) ? ultima : desde + (largura - 1);
}

// The documents of the next range with a platform number recorded, and
// where the kind goes on: its next key after the range, past any gap (none
// left: the kind is done), in the same statement. Both bounds are keys of
// the column's own type, compared as such: the primary key's index reads
// the range. How long it took.
qint64 AnotarFaixa(plat::TDBConnection& local, const TAndamento& a, qint64 largura)
{
    const TDocumento& d = kDocumentos[a.Tipo];
    plat::TDBQuery q(&local);
    q.SetSQL(QStringLiteral("with novos as (insert into %1 (documento, codigo, banco) select '%3', %4, cast(:banco as "
                            "text) from %3 where %4 >= :desde and %4 <= :ate and codigopedidotarunedelivery is not null "
                            "returning 1) update %2 a set desde = (select min(%4) from %3 where %4 > :ate and %4 <= "
                            "a.ultima), anotados = a.anotados + (select count(*) from novos) where a.documento = '%3'")
                 .arg(QLatin1String(kParcial), QLatin1String(kAndamento), QLatin1String(d.Nome),
                      QLatin1String(d.Chave)));
    q.ParamByName(QStringLiteral("banco")) = a.Banco;
    q.ParamByName(QStringLiteral("desde")) = a.Desde;
    q.ParamByName(QStringLiteral("ate")) = FimDaFaixa(a.Desde, a.Ultima, largura);
    QElapsedTimer relogio;
    relogio.start();
    q.ExecSQL();
    return relogio.elapsed();
}

// The table whole: it takes its name, and where the making stood goes.
void Concluir(plat::TDBConnection& local)
{
    const QString tabela = QLatin1String(kTabela);
    local.ExecSQL(QStringLiteral("alter table %1 rename to %2").arg(QLatin1String(kParcial), tabela));
    local.ExecSQL(QStringLiteral("comment on table %1 is 'Entregaponte: o banco da plataforma de onde veio cada "
                                 "entrega e pedido de venda importado (documento, codigo)'")
                      .arg(tabela));
    local.ExecSQL(QStringLiteral("drop table %1").arg(QLatin1String(kAndamento)));
}

// One step of the making, in a unit of its own under the copies' turn,
// which it holds no longer: the unit reads the shop's documents for one
// range at most, so a maintenance lock queued behind it (an ALTER TABLE of
// the point of sale's upgrade) waits for that range alone, and the tills
// behind the maintenance with it. What stands is read again each time, as
// another copy may have taken a step meanwhile.
TPasso Passo(plat::TDBConnection& local, const QString& banco, const qint64 (&larguras)[kTipos], TEtapa& etapa)
{
    vt::TUnidadeConjunta unidade(local, vt::TUnidadeConjunta::TModo::Propria);
    etapa.NaVez = true;
    Executar(local, QStringLiteral("select pg_advisory_xact_lock(%1, 0)").arg(kTravaCriacao));
    etapa.NaVez = false;
    plat::TDBQuery estado(&local);
    estado.SetSQL(QStringLiteral("select %1 as feita, %2 as andando")
                      .arg(SqlExiste(kTabela), SqlExiste(kAndamento)));
    estado.Open();
    TPasso passo;
    if (estado.FieldByName(QStringLiteral("feita")).AsBoolean()) {
        passo.Tipo = TPasso::TTipo::Feita;
    } else if (!estado.FieldByName(QStringLiteral("andando")).AsBoolean()) {
        Preparar(local, banco, etapa);
        passo.Tipo = TPasso::TTipo::Preparada;
    } else if (passo.Andamento = LerAndamento(local); passo.Andamento.Tipo < 0) {
        Concluir(local);
        passo.Tipo = TPasso::TTipo::Concluida;
    } else {
        passo.Tipo = TPasso::TTipo::Faixa;
        etapa.Documento = kDocumentos[passo.Andamento.Tipo].Nome;
        etapa.Faixa = passo.Andamento.Tipo;
        passo.LevouMs = AnotarFaixa(local, passo.Andamento, larguras[passo.Andamento.Tipo]);
    }
    unidade.Commit();
    etapa.Documento = nullptr;
    etapa.Faixa = -1;
    return passo;
}

// What the making met, told by its cause: a right missing asks for it, a
// table held by another program (or the turn of a copy making it) says so,
// anything else gives the server's words.
ERegistroIndisponivel Indisponivel(const std::exception& e, const TEtapa& etapa)
{
    const QString inicio =
        QStringLiteral("Não foi possível criar no banco local a tabela %1, em que o Entregaponte anota de qual banco "
                       "da plataforma veio cada pedido importado: nenhum pedido é importado sem ela. ")
            .arg(QLatin1String(kTabela));
    const QString denovo = QStringLiteral("o programa tenta de novo a cada importação.");
    const auto* banco = dynamic_cast<const plat::EDatabaseError*>(&e);
    const QString estado = banco ? banco->SqlState() : QString();
    if (plat::RegistroEmUso(e)) {
        if (etapa.NaVez)
            return ERegistroIndisponivel(
                inicio + QStringLiteral("Outra cópia do Entregaponte a está criando agora e ainda não terminou; ") +
                    denovo,
                QStringLiteral("Importação parada: outra cópia está criando a tabela %1").arg(QLatin1String(kTabela)));
        const QString tabela = QLatin1String(etapa.Documento ? etapa.Documento : kTabela);
        return ERegistroIndisponivel(
            inicio + QStringLiteral("Outro programa está com a tabela %1 em uso (uma manutenção do banco de dados ou "
                                    "uma atualização do Orvalis, por exemplo) e não a liberou a tempo; ")
                         .arg(tabela) +
                denovo,
            QStringLiteral("Importação parada: tabela %1 em uso por outro programa").arg(tabela));
    }
    const QString motivo = plat::ErrorMessage(e);
    if (estado == QLatin1String("42501"))
        return ERegistroIndisponivel(
            inicio + QStringLiteral("O usuário do Entregaponte não tem permissão para criar tabelas (%1). Peça ao "
                                    "responsável pelo banco de dados do Orvalis permissão para o usuário do "
                                    "Entregaponte criar tabelas; ")
                         .arg(motivo) +
                denovo,
            QStringLiteral("Importação parada: sem permissão para criar a tabela %1").arg(QLatin1String(kTabela)));
    return ERegistroIndisponivel(
        inicio + QStringLiteral("O banco local respondeu: %1; ").arg(motivo) + denovo,
        QStringLiteral("Importação parada: não foi possível criar a tabela %1 no banco local")
            .arg(QLatin1String(kTabela)));
}

// What the making recorded: the status line's text, and the error log's
// one record with each kind's count.
QString TextoCriada(const QList<int64_t>& anotados, const QString& banco, bool porTipo)
{
    const QString tipos = porTipo ? QStringLiteral(" (%1 entregas e %2 pedidos de venda)")
                                        .arg(anotados.value(0))
                                        .arg(anotados.value(1))
                                  : QString();
    return QStringLiteral("Tabela %1 criada no banco local: %2 documentos já importados%3 anotados como do banco da "
                          "plataforma \"%4\"")
        .arg(QLatin1String(kTabela))
        .arg(anotados.value(0) + anotados.value(1))
        .arg(tipos, banco);
}

}  // namespace

bool Garantir(plat::TDBConnection& local, const QString& banco, const std::function<void(const QString&)>& situacao,
              const std::function<bool()>& parar)
{
    const TTabelaEncontrada encontrada = Olhar(local);
    if (encontrada.Existe) {
        ConferirServe(encontrada);
        return true;
    }
    // Without a platform database stored there is nothing to attribute the
    // shop's documents to, and no import runs anyway.
    if (banco.trimmed().isEmpty())
        throw ERegistroIndisponivel(
            QStringLiteral("Nenhum banco da plataforma está informado nas configurações: sem ele não se sabe de qual "
                           "banco vem cada pedido, e nenhum é importado. Informe o Nome do Banco nas Configurações."),
            QStringLiteral("Importação parada: nenhum banco da plataforma informado nas configurações"));
    TEtapa etapa;
    TPasso passo;
    try {
        // Each range aimed at a fraction of the session's statement limit
        // (`alvo`): the next grows or shrinks by what the last one took, so
        // a history of any size, on a server of any speed, goes under it and
        // under the connection's watchdog.
        const int limiteMs = LimiteInstrucaoMs(local);
        const qint64 alvo = limiteMs > 0 ? std::max<qint64>(limiteMs / 4, 1) : kAlvoSemLimiteMs;
        qint64 larguras[kTipos];
        std::fill(std::begin(larguras), std::end(larguras), kLarguraInicial);
        bool avisado = false;
        for (;;) {
            // "Sair": the step done is kept, the next start goes on from it.
            if (parar && parar())
                return false;
            try {
                passo = Passo(local, banco, larguras, etapa);
            } catch (const plat::EConexaoPerdida&) {
                throw;
            } catch (const plat::EDatabaseError& e) {
                // A range the server cancels all the same (57014, a burst of
                // load) is undone alone and tried again narrower; one key
                // that does not fit is the server's reason to tell.
                const int tipo = etapa.Faixa;
                if (tipo < 0 || e.SqlState() != QLatin1String("57014") || larguras[tipo] == 1)
                    throw;
                larguras[tipo] = std::max<qint64>(1, larguras[tipo] / 8);
                etapa = TEtapa();
                continue;
            }
            // Made by another copy: its documents are recorded already.
            if (passo.Tipo == TPasso::TTipo::Feita) {
                ConferirServe(Olhar(local));
                return true;
            }
            if (passo.Tipo == TPasso::TTipo::Concluida)
                break;
            if (!avisado && situacao)
                situacao(QStringLiteral("Criando a tabela %1 no banco local (uma vez só): anotando os pedidos já "
                                        "importados...")
                             .arg(QLatin1String(kTabela)));
            avisado = true;
            if (passo.Tipo == TPasso::TTipo::Faixa) {
                qint64& largura = larguras[passo.Andamento.Tipo];
                if (passo.LevouMs < alvo / 2)
                    largura = std::min<qint64>(largura * 2, qint64(1) << 31);
                else if (passo.LevouMs > alvo)
                    largura = std::max<qint64>(1, largura / 2);
            }
        }
    } catch (const plat::EConexaoPerdida&) {
        throw;
    } catch (const ERegistroIndisponivel&) {
        throw;
    } catch (const std::exception& e) {
        throw Indisponivel(e, etapa);
    }
    const TAndamento& feito = passo.Andamento;
    if (situacao)
        situacao(TextoCriada(feito.Anotados, feito.Banco, false));
    try {
        plat::GravarErro(QString(), QLatin1String(kTabela), QStringLiteral("Garantir"),
                         TextoCriada(feito.Anotados, feito.Banco, true), false);
    } catch (const std::exception&) {
        // The table stands: a log that cannot be written stops nothing.
    }
    return true;
}

QString BancoDaConta(const std::optional<TContaPlataforma>& conta)
{
    if (conta)
        return conta->NomeBanco;
    const TConfiguracoesDelivery configuracoes = TConfiguracoesDelivery::Ler();
    if (!configuracoes.Configuracao)
        throw plat::Exception(QStringLiteral("configurações não encontradas no banco local"));
    return configuracoes.Configuracao->Delivery_NomeBanco;
}

QString SqlDoBanco(const char* documento, const QString& codigo)
{
    // As the platform server compares the names: a record written before the
    // name was retyped with blanks around it, or in other letters on a server
    // that ignores case, is of the same database.
    return nomebanco::SqlMesmo(QStringLiteral("(select o.banco from %1 o where o.documento = '%2' and o.codigo = %3)")
                                   .arg(QLatin1String(kTabela), QLatin1String(documento), codigo));
}

QString SqlEscritaRegistrada(const char* documento, const QString& escrita, const QString& chave)
{
    // A key a deleted document held is taken by the new one's record.
    return QStringLiteral("with documento as (%1 returning %2), origem as (insert into %3 (documento, codigo, banco) "
                          "select '%4', %2, cast(:banco as text) from documento on conflict (documento, codigo) do "
                          "update set banco = excluded.banco) select %2 from documento")
        .arg(escrita, chave, QLatin1String(kTabela), QLatin1String(documento));
}

}  // namespace origempedido
