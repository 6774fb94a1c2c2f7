/*
 * Stores a movement with its items and payments as one unit, replacing an earlier copy of the same
 * movement unless that copy is newer. Salvar drives everything: it opens a session and a
 * transaction, dates the movement, takes a lock where the database is PostgreSQL, and looks for
 * the stored row by key and then by source identity. From that row the new one takes its id,
 * creation date, key and device. The header must be written before the children, because they
 * carry its id, and the old children are deleted before the new ones go in. Each save puts the
 * header back in the pending state.
 */
#include "Controller.DashboardMovimento.h"

#include "DBComponents.h"
#include "TextoAscii.h"
#include "vtConexaoLocal.h"
#include "vtPoolQuery.h"
#include "vtUnidadeConjunta.h"

#include <QCryptographicHash>
#include <QtEndian>

#include <cmath>
#include <optional>

using vt::TCVWhere;
using vt::TDateTime;

namespace {

// The text stops at "where", so each look-up supplies its own first condition; FiltroEmpresa
// starts with "and" and has to come after one. With Ordem at the end, the lowest id wins when
// several rows match.
const QString Selecao = QStringLiteral(
    "select id, created_at, updated_at, data_snapshot, chave_integracao, imei   from dashboard_movimento  where ");
const QString FiltroEmpresa = QStringLiteral("   and empresa_id = :empresa_id ");
const QString Ordem = QStringLiteral(" order by id  limit 1");

bool ProvedorContem(const plat::TConfiguracaoConexao& conexao, QLatin1String nome)
{
    return conexao.ProviderName.contains(nome, Qt::CaseInsensitive);
}

// A null column becomes a default TDateTime, the same result ObterDataComparacaoSnapshot gives
// when it finds no date.
TDateTime DataDoCampo(const plat::TDBField& campo)
{
    return campo.IsNull() ? TDateTime() : TDateTime(vt::FromQDateTime(campo.AsDateTime()));
}

// Runs one of the look-ups; the first row becomes a header holding what the store
// needs of a stored movement.
std::unique_ptr<TDashboardMovimento> Localizar(plat::TDBQuery& qry)
{
    qry.Open();
    if (qry.IsEmpty())
        return nullptr;
    auto existente = std::make_unique<TDashboardMovimento>();
    existente->Id = qry.FieldByName(QStringLiteral("id")).AsInteger();
    existente->Created_at = DataDoCampo(qry.FieldByName(QStringLiteral("created_at")));
    existente->Updated_at = DataDoCampo(qry.FieldByName(QStringLiteral("updated_at")));
    const plat::TDBField& snapshot = qry.FieldByName(QStringLiteral("data_snapshot"));
    // A null snapshot is left without a value, so ObterDataComparacaoSnapshot moves on to
    // updated_at and then created_at. The cancellation, closing and opening dates are not
    // selected, so they play no part for a stored row.
    if (!snapshot.IsNull())
        existente->Data_snapshot = DataDoCampo(snapshot);
    existente->Chave_integracao = qry.FieldByName(QStringLiteral("chave_integracao")).AsString();
    existente->Imei = qry.FieldByName(QStringLiteral("imei")).AsString();
    return existente;
}

// Texts the builders fill from the shop's records: blanks and control characters at
// either end do not count.
bool EmBranco(const QString& texto)
{
    return plat::Apara(texto).isEmpty();
}

// A date that is present but zero is passed over just like an unset one.
bool ValorAcima(const vt::Nullable<TDateTime>& data)
{
    return data.GetHasValue() && data.GetValue().value > 0;
}

// The database keeps milliseconds: a date read back is compared as it was stored.
int64_t EmMilissegundos(TDateTime data)
{
    // Dates are fractions of a day held in a double, so rounding, not truncating, keeps a tiny
    // binary error from shifting the result by a millisecond. Half a day, 0.5, gives 43200000.
    return std::llround(data.value * vt::MSecsPerDay);
}

// The session a store works on. On the databases this system knows, a private one
// opened from the calling thread's own connection settings, so the store never
// shares a session (or its transaction) with the thread's other work; it leaves the
// query pool before it closes.
class TSessaoDashboard {
public:
    explicit TSessaoDashboard(plat::TDBConnection& principal)
    {
        // Exactly one of the two pointers is set here, and Conexao() relies on it. In the second
        // case the caller's connection is only borrowed: it must outlive this object, and the
        // destructor leaves it open.
        if (ProvedorContem(principal, QLatin1String("mysql")) || ProvedorContem(principal, QLatin1String("postgre")))
            FPropria = CriarConexaoDashboard(principal.Configuracao());
        else
            FPrincipal = &principal;
    }
    ~TSessaoDashboard()
    {
        if (!FPropria)
            return;
        vt::TvtPoolQuery::LimparConexao(FPropria.get());
        // A destructor can run while another exception is unwinding Salvar; a second one escaping
        // from here would end the program.
        try {
            FPropria->Disconnect();
        } catch (...) {
            // Its destructor closes what is left of it.
        }
    }
    TSessaoDashboard(const TSessaoDashboard&) = delete;
    TSessaoDashboard& operator=(const TSessaoDashboard&) = delete;

    plat::TDBConnection& Conexao() { return FPropria ? *FPropria : *FPrincipal; }

private:
    std::unique_ptr<plat::TDBConnection> FPropria;
    plat::TDBConnection* FPrincipal = nullptr;
};

// Who a movement is in its source system, as the look-up by identity asks for
// it: one code (the order's for "MESA", else the server's unless "0", else the
// app's from 1 up) and, for a "PDV" sale, the sale itself. None without one.
struct TIdentidade {
    QString Parametro;
    QVariant Valor;
    std::optional<int32_t> CodVenda;
};

// For origin "PDV" with server code "0", app code 12 and sale 7, the result is cod_movimento_app =
// 12 plus cod_venda = 7. With server code "15" the server code is used and the app code is
// ignored.
std::optional<TIdentidade> IdentidadeDe(const TDashboardMovimento& Movimento)
{
    if (EmBranco(Movimento.Cnpj_emitente) || EmBranco(Movimento.Origem))
        return std::nullopt;
    const QString origem = plat::Apara(Movimento.Origem);
    TIdentidade identidade;
    if (plat::SameTextAscii(origem, u"MESA")) {
        // A "MESA" movement without an order has no identity at all: the server and app codes are
        // not tried in its place.
        if (!Movimento.Cod_pedido.GetHasValue())
            return std::nullopt;
        identidade.Parametro = QStringLiteral("cod_pedido");
        identidade.Valor = Movimento.Cod_pedido.GetValue();
    } else {
        const QString servidor = plat::Apara(Movimento.Cod_movimento_servidor);
        // An unset app code reads as 0, which fails the test for 1 and up below.
        const int32_t app = Movimento.Cod_movimento_app.GetValueOrDefault();
        if (!servidor.isEmpty() && servidor != u"0") {
            identidade.Parametro = QStringLiteral("cod_movimento_servidor");
            identidade.Valor = servidor;
        } else if (app >= 1) {
            identidade.Parametro = QStringLiteral("cod_movimento_app");
            identidade.Valor = app;
        } else {
            return std::nullopt;
        }
    }
    // A sale's server code is its order's: two sales of one order are two
    // movements, told apart by the sale itself.
    if (plat::SameTextAscii(origem, u"PDV")) {
        // Without the sale the server code alone could match another sale of the same order, so no
        // identity is given rather than a looser one.
        if (!Movimento.Cod_venda.GetHasValue())
            return std::nullopt;
        identidade.CodVenda = Movimento.Cod_venda.GetValue();
    }
    return identidade;
}

// The class of the stores' advisory lock: no other advisory lock of the
// database shares its number (the order imports' are 0x45505444 and 0x45505351).
constexpr int32_t kTravaMovimento = 0x4550444D;

// 32 bits of the text's MD5: the same number on every machine.
int32_t Resumo(const QString& texto)
{
    // The first four bytes are read in a fixed byte order. Two texts that share these 32 bits only
    // make one store wait for the other: the number picks a lock and never decides which row is
    // updated.
    const QByteArray md5 = QCryptographicHash::hash(texto.toUtf8(), QCryptographicHash::Md5);
    return qFromBigEndian<qint32>(md5.constData());
}

// Needs the header's final id, so it runs after the header is written. A creation date already
// present is kept, and one reading of the clock serves the whole list, so its rows share the same
// update time.
template <typename Filho>
void PrepararFilhos(vt::TObjectList<Filho>* filhos, int32_t DashboardMovimentoID, int32_t Empresa_ID)
{
    if (!filhos)
        return;
    const TDateTime agora = vt::Now();
    for (Filho& f : *filhos) {
        f.Id = 0;
        f.Empresa_id = Empresa_ID;
        f.Dashboard_movimento_id = DashboardMovimentoID;
        if (f.Created_at.value == 0)
            f.Created_at = agora;
        f.Updated_at = agora;
    }
}

// A child that carried the header's former device, or none, follows the header.
template <typename Filho>
void SeguirDispositivo(vt::TObjectList<Filho>* filhos, const QString& anterior, const QString& novo)
{
    if (!filhos)
        return;
    for (Filho& f : *filhos) {
        // If the header had device A and now takes B, a child with A or a blank becomes B, while a
        // child with C keeps C. The child's text is trimmed here; the caller trims the former
        // device.
        const QString imei = plat::Apara(f.Imei);
        if (imei.isEmpty() || plat::SameTextAscii(imei, anterior))
            f.Imei = novo;
    }
}

} // namespace

// The three accessors build their object on the connection passed in. Salvar must give them its
// session's connection, or their writes would fall outside its transaction.
std::shared_ptr<vt::ivtDAO<TDashboardMovimento>> TController_DashboardMovimento::GetDaoMovimento(
    plat::TDBConnection& Conexao)
{
    return vt::TvtDAO<TDashboardMovimento>::New(&Conexao, false);
}

std::shared_ptr<vt::ivtDAO<TDashboardMovimentoItem>> TController_DashboardMovimento::GetDaoItem(
    plat::TDBConnection& Conexao)
{
    return vt::TvtDAO<TDashboardMovimentoItem>::New(&Conexao, false);
}

std::shared_ptr<vt::ivtDAO<TDashboardMovimentoPgto>> TController_DashboardMovimento::GetDaoPgto(
    plat::TDBConnection& Conexao)
{
    return vt::TvtDAO<TDashboardMovimentoPgto>::New(&Conexao, false);
}

// The payload is changed in place: dates, device, key, ids and queue columns. An exception does
// not restore those values in memory, even though the writes were meant as one unit.
void TController_DashboardMovimento::Salvar(TDashboardMovimentoPayload* Payload, int32_t Empresa_ID)
{
    if (!Payload)
        throw EMovimentoDashboardInvalido(QStringLiteral("Payload do dashboard nao informado"));
    TDashboardMovimento* movimento = Payload->Movimento();
    if (!movimento)
        throw EMovimentoDashboardInvalido(QStringLiteral("Cabecalho do movimento nao informado"));

    // Declared before the transaction unit, so it is destroyed after it: the unit still has an
    // open connection to finish on when an exception leaves this method.
    TSessaoDashboard sessao(vt::TConexaoLocal::Atual());
    plat::TDBConnection& conexao = sessao.Conexao();
    const bool persistirJson = BancoDashboardPersistirPayloadJson(conexao);
    // The header and its children go together, or nothing does.
    vt::TUnidadeConjunta unidade(conexao, vt::TUnidadeConjunta::TModo::Junta);

    // Must come before the comparison with the stored row, since PodeAtualizarSnapshot refuses an
    // undated movement when the stored one has a date.
    NormalizarDataSnapshot(movimento);
    // Another machine storing this movement now has looked it up and written it
    // by the time this one looks.
    TravarMovimento(conexao, movimento);
    const std::unique_ptr<TDashboardMovimento> existente = LocalizarExistente(conexao, Empresa_ID, movimento);
    // An older snapshot is not an error: nothing is written and the caller gets a normal return.
    // The commit ends the transaction, and with it the lock taken above.
    if (!PodeAtualizarSnapshot(existente.get(), movimento)) {
        unidade.Commit();
        return;
    }
    // Done before the document is serialised, so the JSON carries the key and device that are
    // going to be stored.
    ReaproveitarIdentidadeExistente(Payload, existente.get());
    // The document as built, before the outbox fills its own columns.
    QString payloadJson;
    if (persistirJson) {
        try {
            payloadJson = Payload->ToJSON();
        } catch (const std::exception& e) {
            // A failure to serialise reaches the caller as the same exception type as a missing
            // payload or header, and it comes before the first write.
            throw EMovimentoDashboardInvalido(plat::ErrorMessage(e));
        }
    }
    PrepararMovimento(movimento, existente.get(), payloadJson, Empresa_ID);
    GetDaoMovimento(conexao)->InsertOrUpdate(*movimento, Empresa_ID);
    // Read only now: a new header goes in with id 0, and the children need the id it has after the
    // insert.
    const int32_t id = movimento->Id;

    // The children are replaced as a set, not merged. If three items were stored and the new
    // payload has two, two remain. A new header has none to remove.
    if (existente && existente->Id > 0)
        RemoverFilhos(conexao, id, Empresa_ID);
    PrepararItens(Payload->Itens(), id, Empresa_ID);
    if (Payload->Itens() && !Payload->Itens()->IsEmpty())
        GetDaoItem(conexao)->Insert(true, *Payload->Itens(), Empresa_ID);
    PrepararPagamentos(Payload->Pagamentos(), id, Empresa_ID);
    if (Payload->Pagamentos() && !Payload->Pagamentos()->IsEmpty())
        GetDaoPgto(conexao)->Insert(true, *Payload->Pagamentos(), Empresa_ID);
    unidade.Commit();
}

std::unique_ptr<TDashboardMovimento> TController_DashboardMovimento::LocalizarPorChave(plat::TDBConnection& Conexao,
                                                                                      int32_t Empresa_ID,
                                                                                      const QString& ChaveIntegracao)
{
    // A blank key would match other rows stored without one, so it counts as nothing found and no
    // query is run.
    if (EmBranco(ChaveIntegracao))
        return nullptr;
    // This one flag decides both whether the company condition is in the text and whether its
    // parameter is bound; the two must agree. When it is false, the key is searched across
    // companies.
    const bool porEmpresa = BancoDashboardUsaEmpresaID(Conexao, Empresa_ID);
    plat::TDBQuery qry(&Conexao);
    qry.SetSQL(Selecao + QStringLiteral("chave_integracao = :chave_integracao ") +
               (porEmpresa ? FiltroEmpresa : QString()) + Ordem);
    qry.ParamByName(QStringLiteral("chave_integracao")) = ChaveIntegracao;
    if (porEmpresa)
        qry.ParamByName(QStringLiteral("empresa_id")) = Empresa_ID;
    return Localizar(qry);
}

std::unique_ptr<TDashboardMovimento> TController_DashboardMovimento::LocalizarPorIdentidade(
    plat::TDBConnection& Conexao, int32_t Empresa_ID, const TDashboardMovimento* Movimento)
{
    if (!Movimento)
        return nullptr;
    // Exactly one identity of the source record; without one nothing is looked up.
    const std::optional<TIdentidade> identidade = IdentidadeDe(*Movimento);
    if (!identidade)
        return nullptr;
    const bool porEmpresa = BancoDashboardUsaEmpresaID(Conexao, Empresa_ID);
    QString sql = Selecao + QStringLiteral("origem = :origem    and cnpj_emitente = :cnpj_emitente ") +
                  (porEmpresa ? FiltroEmpresa : QString());
    // The parameter's name is also the column's name, for example "and cod_pedido = :cod_pedido".
    // It comes from the fixed names in IdentidadeDe, while the value itself is bound.
    sql += QStringLiteral("   and ") + identidade->Parametro + QStringLiteral(" = :") + identidade->Parametro + u' ';
    if (identidade->CodVenda)
        sql += QStringLiteral("   and cod_venda = :cod_venda ");

    plat::TDBQuery qry(&Conexao);
    qry.SetSQL(sql + Ordem);
    qry.ParamByName(QStringLiteral("origem")) = Movimento->Origem;
    qry.ParamByName(QStringLiteral("cnpj_emitente")) = Movimento->Cnpj_emitente;
    if (porEmpresa)
        qry.ParamByName(QStringLiteral("empresa_id")) = Empresa_ID;
    qry.ParamByName(identidade->Parametro) = identidade->Valor;
    if (identidade->CodVenda)
        qry.ParamByName(QStringLiteral("cod_venda")) = *identidade->CodVenda;
    return Localizar(qry);
}

// Has to run inside the transaction and before the look-up. PostgreSQL holds this kind of lock
// until the transaction ends, so there is no unlock call, and a second store of the same movement
// waits at this point.
void TController_DashboardMovimento::TravarMovimento(plat::TDBConnection& Conexao,
                                                     const TDashboardMovimento* Movimento)
{
    if (!Movimento || !ProvedorContem(Conexao, QLatin1String("postgre")))
        return;
    // The key as the look-up compares it; without one, what the look-up by
    // identity compares.
    QString texto = Movimento->Chave_integracao;
    if (EmBranco(texto)) {
        const std::optional<TIdentidade> identidade = IdentidadeDe(*Movimento);
        if (!identidade)
            return;
        // These are the same values LocalizarPorIdentidade compares, so two movements that would
        // find the same row by identity ask for the same lock.
        QStringList partes{Movimento->Origem, Movimento->Cnpj_emitente, identidade->Parametro,
                           identidade->Valor.toString()};
        if (identidade->CodVenda)
            partes << QString::number(*identidade->CodVenda);
        // The separator keeps neighbouring parts from running together: "ab" and "c" differ from
        // "a" and "bc". The leading one sets an identity apart from an integration key with the
        // same characters.
        texto = u'\x1f' + partes.join(u'\x1f');
    }
    plat::TDBQuery trava(&Conexao);
    trava.SetSQL(QStringLiteral("select pg_advisory_xact_lock(:classe, :chave)"));
    trava.ParamByName(QStringLiteral("classe")) = kTravaMovimento;
    trava.ParamByName(QStringLiteral("chave")) = Resumo(texto);
    trava.Open();
}

std::unique_ptr<TDashboardMovimento> TController_DashboardMovimento::LocalizarExistente(
    plat::TDBConnection& Conexao, int32_t Empresa_ID, const TDashboardMovimento* Movimento)
{
    if (!Movimento)
        return nullptr;
    // The key is tried first because it is the direct match. The identity then catches a movement
    // stored under a different key, and ReaproveitarIdentidadeExistente makes the incoming one
    // adopt that stored key.
    if (auto porChave = LocalizarPorChave(Conexao, Empresa_ID, Movimento->Chave_integracao))
        return porChave;
    return LocalizarPorIdentidade(Conexao, Empresa_ID, Movimento);
}

TDateTime TController_DashboardMovimento::ObterDataComparacaoSnapshot(const TDashboardMovimento* Movimento)
{
    if (!Movimento)
        return TDateTime();
    // The first usable date in this order wins, not the latest. With no snapshot, a cancellation
    // date is taken even if the closing date is later.
    for (const vt::Nullable<TDateTime>* data : {&Movimento->Data_snapshot, &Movimento->Data_cancelamento,
                                                &Movimento->Data_fechamento, &Movimento->Data_abertura})
        if (ValorAcima(*data))
            return data->GetValue();
    if (Movimento->Updated_at.value > 0)
        return Movimento->Updated_at;
    if (Movimento->Created_at.value > 0)
        return Movimento->Created_at;
    return TDateTime();
}

// Calling it again changes nothing: once a snapshot date is set, it is the first one found.
// PrepararMovimento relies on this when it repeats the call after Salvar.
void TController_DashboardMovimento::NormalizarDataSnapshot(TDashboardMovimento* Movimento)
{
    if (!Movimento)
        return;
    const TDateTime data = ObterDataComparacaoSnapshot(Movimento);
    Movimento->Data_snapshot = data.value > 0 ? data : vt::Now();
}

bool TController_DashboardMovimento::PodeAtualizarSnapshot(const TDashboardMovimento* Existente,
                                                           const TDashboardMovimento* Movimento)
{
    if (!Existente || Existente->Id <= 0)
        return true;
    const TDateTime guardada = ObterDataComparacaoSnapshot(Existente);
    // A stored row with no usable date cannot be shown to be newer, so it is replaced.
    if (guardada.value <= 0)
        return true;
    const TDateTime nova = ObterDataComparacaoSnapshot(Movimento);
    if (nova.value <= 0)
        return false;
    // Equal dates are accepted, so the same snapshot can be stored again. A stored 10:00:00.500
    // gives way to an incoming 10:00:00.500 but not to 10:00:00.499.
    return EmMilissegundos(guardada) <= EmMilissegundos(nova);
}

void TController_DashboardMovimento::ReaproveitarIdentidadeExistente(TDashboardMovimentoPayload* Payload,
                                                                     const TDashboardMovimento* Existente)
{
    if (!Payload || !Payload->Movimento() || !Existente || Existente->Id <= 0)
        return;
    TDashboardMovimento& movimento = *Payload->Movimento();
    // Taken before the header's device is overwritten below, because the children are compared
    // with the former one.
    const QString anterior = plat::Apara(movimento.Imei);
    const QString guardado = plat::Apara(Existente->Imei);
    // When the stored row has no device, the incoming header and its children keep what they
    // brought.
    if (!guardado.isEmpty()) {
        movimento.Imei = guardado;
        SeguirDispositivo(Payload->Itens(), anterior, guardado);
        SeguirDispositivo(Payload->Pagamentos(), anterior, guardado);
    }
    if (!EmBranco(Existente->Chave_integracao))
        movimento.Chave_integracao = Existente->Chave_integracao;
}

void TController_DashboardMovimento::PrepararMovimento(TDashboardMovimento* Movimento,
                                                       const TDashboardMovimento* Existente,
                                                       const QString& PayloadJson, int32_t Empresa_ID)
{
    if (!Movimento)
        throw EMovimentoDashboardInvalido(QStringLiteral("Movimento do dashboard nao informado"));
    // Checked after the stored key has been adopted, so a movement that arrives without a key
    // passes if its identity led to a row that has one.
    if (EmBranco(Movimento->Chave_integracao))
        throw EMovimentoDashboardInvalido(QStringLiteral("Chave de integracao do dashboard nao informada"));
    NormalizarDataSnapshot(Movimento);

    Movimento->Empresa_id = Empresa_ID;
    // Empty on databases where Salvar does not serialise the document.
    Movimento->Payload_json = PayloadJson;
    // Saved again, a movement goes back to the queue whatever its state.
    Movimento->Status_fila = QStringLiteral("PENDENTE");
    Movimento->Tentativas = 0;
    Movimento->Ultima_tentativa_em = vt::Nullable<TDateTime>();
    Movimento->Proxima_tentativa_em = vt::Nullable<TDateTime>();
    Movimento->Enviado_em = vt::Nullable<TDateTime>();
    Movimento->Ultimo_erro.clear();

    const TDateTime agora = vt::Now();
    if (Existente && Existente->Id > 0) {
        // The stored id and creation date replace whatever the payload carried, so a repeated save
        // updates the same row and keeps the time it was first created.
        Movimento->Id = Existente->Id;
        Movimento->Created_at = Existente->Created_at;
    } else {
        Movimento->Id = 0;
        if (Movimento->Created_at.value == 0)
            Movimento->Created_at = agora;
    }
    Movimento->Updated_at = agora;
}

void TController_DashboardMovimento::PrepararItens(vt::TObjectList<TDashboardMovimentoItem>* Itens,
                                                   int32_t DashboardMovimentoID, int32_t Empresa_ID)
{
    PrepararFilhos(Itens, DashboardMovimentoID, Empresa_ID);
}

void TController_DashboardMovimento::PrepararPagamentos(vt::TObjectList<TDashboardMovimentoPgto>* Pagamentos,
                                                        int32_t DashboardMovimentoID, int32_t Empresa_ID)
{
    PrepararFilhos(Pagamentos, DashboardMovimentoID, Empresa_ID);
}

void TController_DashboardMovimento::RemoverFilhos(plat::TDBConnection& Conexao, int32_t DashboardMovimentoID,
                                                   int32_t Empresa_ID)
{
    const auto doMovimento = [&] {
        return vt::CamposValor(
            vt::CampoValor(QStringLiteral("dashboard_movimento_id"), DashboardMovimentoID, TCVWhere::twIgual));
    };
    // Both deletes use the connection Salvar works on, so they belong to the same unit as the
    // inserts that follow.
    GetDaoItem(Conexao)->Delete(doMovimento(), Empresa_ID);
    GetDaoPgto(Conexao)->Delete(doMovimento(), Empresa_ID);
}

// The connection is returned already open and belongs to the caller. If connecting fails, the
// exception passes on and the half-made object is freed.
std::unique_ptr<plat::TDBConnection> CriarConexaoDashboard(const plat::TConfiguracaoConexao& Base)
{
    auto conexao = std::make_unique<plat::TDBConnection>();
    conexao->AplicarConfiguracao(Base);
    conexao->Connect();
    return conexao;
}

// Company 3 on MySQL gives true; the same company on PostgreSQL gives false, and company 0 gives
// false on either. The look-ups use it to decide whether to filter by empresa_id.
bool BancoDashboardUsaEmpresaID(const plat::TConfiguracaoConexao& Conexao, int32_t Empresa_ID)
{
    return Empresa_ID > 0 && !ProvedorContem(Conexao, QLatin1String("postgre"));
}

bool BancoDashboardPersistirPayloadJson(const plat::TConfiguracaoConexao& Conexao)
{
    return ProvedorContem(Conexao, QLatin1String("postgre"));
}
