#include "Controller.Cliente.h"

#include "Controller.Emitente.h"
#include "vtBancoUnificado.h"
#include "vtConexaoLocal.h"
#include "vtDAO.h"

namespace {

const QString ConsumidorFinal = QStringLiteral("Consumidor Final");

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
        TCliente cliente;
        cliente.Razaosocialnome = ConsumidorFinal;
        cliente.Codcidade = TController_Emitente::GetCidadeEmitente(0);
        cliente.Codcliente = NovoCodigo(conn);
        vt::TvtDAO<TCliente>::New(&conn, true)->InsertOrUpdate(cliente, 0);
        return cliente.Codcliente;
    } catch (const plat::EConexaoPerdida& e) {
        throw plat::EConexaoPerdida(prefixo + e.message());
    } catch (const std::exception& e) {
        throw vt::Exception(prefixo + plat::ErrorMessage(e));
    }
}
