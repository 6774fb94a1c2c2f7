#include "Controller.Cliente.h"

#include "Controller.Emitente.h"
#include "vtBancoUnificado.h"
#include "vtConexaoLocal.h"
#include "vtDAO.h"
#include "vtPoolQuery.h"
#include "vtUnidadeConjunta.h"

#include <QCryptographicHash>

namespace {

const QString ConsumidorFinal = QStringLiteral("Consumidor Final");

// The classes of the customers' two-key advisory locks: no other advisory lock
// of the database shares their numbers (the order imports' are 0x45505444 and
// 0x45505351, the dashboard's 0x4550444D).
constexpr int32_t kTravaTelefone = 0x45505446;         // key: ChaveTravaTelefone
constexpr int32_t kTravaConsumidorFinal = 0x45504346;  // key: 0, the shop's one final consumer

int64_t PrimeiroValor(plat::TDBQuery& q)
{
    q.Open();
    return q.IsEmpty() || q.Fields().front()->IsNull() ? 0 : q.Fields().front()->AsLargeInt();
}

// Looked up in cliente alone: a final consumer whose city row is missing is still the
// final consumer, and a row with a code below 1 is never taken (nor rewritten).
int32_t CodigoExistente(plat::TDBConnection& conn)
{
    plat::TDBQuery q(&conn);
    q.SetSQL(QStringLiteral("select codcliente from cliente where razaosocialnome = :nome and codcliente >= 1 limit 1"));
    q.ParamByName(QStringLiteral("nome")) = QVariant(ConsumidorFinal);
    return int32_t(PrimeiroValor(q));
}

// A code no row holds yet, so the upsert after it always inserts.
int32_t NovoCodigo(plat::TDBConnection& conn)
{
    plat::TDBQuery q(&conn);
    q.SetSQL(QStringLiteral("select nextval(pg_get_serial_sequence('cliente', 'codcliente'))"));
    return int32_t(PrimeiroValor(q));
}

} // namespace

int32_t TController_Cliente::GetConsumidorFinal()
{
    // The unified database has no final consumer of its own.
    if (vt::BancoUnificado())
        return 0;
    const QString prefixo = QStringLiteral("Erro ao Obter Consumidor Final - ");
    try {
        plat::TDBConnection& conn = vt::TConexaoLocal::Atual();
        if (const int32_t codigo = CodigoExistente(conn); codigo >= 1)
            return codigo;
        // None yet: only now the lock, so a shop that has one never queues on
        // it. A copy that waited for it looks again from a statement begun
        // after the wait, and finds the one the other inserted.
        vt::TUnidadeConjunta unidade;
        const auto trava = vt::TvtPoolQuery::Alugar(
            &conn, QStringLiteral("select pg_advisory_xact_lock(:classe, 0)"), false);
        trava->ParamByName(QStringLiteral("classe")) = kTravaConsumidorFinal;
        trava->Open();
        int32_t codigo = CodigoExistente(conn);
        if (codigo < 1) {
            TCliente cliente;
            cliente.Razaosocialnome = ConsumidorFinal;
            cliente.Codcidade = TController_Emitente::GetCidadeEmitente(0);
            cliente.Codcliente = NovoCodigo(conn);
            vt::TvtDAO<TCliente>::New(&conn, true)->InsertOrUpdate(cliente, 0);
            codigo = cliente.Codcliente;
        }
        unidade.Commit();
        return codigo;
    } catch (const plat::EConexaoPerdida& e) {
        throw plat::EConexaoPerdida(prefixo + e.message());
    } catch (const plat::EDatabaseError& e) {
        throw plat::EDatabaseError(prefixo + e.message(), e.SqlState());
    } catch (const std::exception& e) {
        throw vt::Exception(prefixo + plat::ErrorMessage(e));
    }
}

int32_t TController_Cliente::ChaveTravaTelefone(const QString& Telefone)
{
    const QByteArray md5 = QCryptographicHash::hash(Telefone.toUtf8(), QCryptographicHash::Md5);
    return int32_t((uint32_t(uint8_t(md5[0])) << 24) | (uint32_t(uint8_t(md5[1])) << 16) |
                   (uint32_t(uint8_t(md5[2])) << 8) | uint32_t(uint8_t(md5[3])));
}

QString TController_Cliente::SqlTentarTravarTelefone(const QString& Parametro)
{
    return QStringLiteral("pg_try_advisory_xact_lock(%1, cast(:%2 as integer))").arg(kTravaTelefone).arg(Parametro);
}

void TController_Cliente::TravarTelefone(plat::TDBConnection& Conexao, const QString& Telefone, int EsperaMs)
{
    // Each step runs only once the materialized row before it exists: the
    // session's wait read, the short one set, the lock, the wait given back.
    const auto trava = vt::TvtPoolQuery::Alugar(
        &Conexao,
        QStringLiteral("with antes as materialized (select current_setting('lock_timeout') as espera, "
                       "cast(cast(:curta as integer) as text) as curta), curta as materialized (select espera, "
                       "set_config('lock_timeout', case when cast(espera as interval) > interval '0' and cast(espera "
                       "as interval) < cast(curta as integer) * interval '1 millisecond' then espera else curta end, "
                       "true) from antes), telefone as materialized (select pg_advisory_xact_lock(:classe, cast(:chave "
                       "as integer)) from curta) select set_config('lock_timeout', espera, true) from curta, telefone"),
        false);
    trava->ParamByName(QStringLiteral("curta")) = EsperaMs;
    trava->ParamByName(QStringLiteral("classe")) = kTravaTelefone;
    trava->ParamByName(QStringLiteral("chave")) = ChaveTravaTelefone(Telefone);
    trava->Open();
}
