/*
 * Gives back to a batch what a sale item had taken from it. ApagaLote cancels the allocation,
 * reads from that same statement the batch and quantity, and passes them to VoltaQTDLote, which
 * adds them to the batch. Each method works in its own unit, the second nested in the first, so
 * both changes stay only if the outer commit is reached.
 */
#include "uReceituario.h"

#include "DBComponents.h"
#include "LogErros.h"
#include "vtConexaoLocal.h"
#include "vtPoolQuery.h"
#include "vtUnidadeConjunta.h"

using vt::TUnidadeConjunta;

namespace {

void Registra(const QString& Funcao, const QString& Mensagem)
{
    try {
        plat::GravarErro(QStringLiteral("uReceituario"), QStringLiteral("loteprodutovendanf"), Funcao, Mensagem, false);
    } catch (...) {
        // A log that cannot be written must not turn an answered failure into a raised one.
    }
}

} // namespace

bool TReceituario::VoltaQTDLote(int32_t Codloteproduto, double Quantidade)
{
    try {
        TUnidadeConjunta unidade(TUnidadeConjunta::TModo::Propria);
        // The sum is made by the database, so a movement made meanwhile by another connection is
        // not overwritten: 10 in the batch and 3 returned make 13. The returning clause yields a
        // row only if the batch exists, which is how the result is known.
        const auto r = vt::TvtPoolQuery::Alugar(
            &vt::TConexaoLocal::Atual(),
            QStringLiteral("update loteproduto set quantidadelote = quantidadelote + :quantidade "
                           "where codloteproduto = :codloteproduto returning codloteproduto"),
            false);
        r->ParamByName(QStringLiteral("quantidade")) = Quantidade;
        r->ParamByName(QStringLiteral("codloteproduto")) = Codloteproduto;
        // Opened and not merely executed, because the update answers with rows.
        r->Open();
        const bool mudou = !r->IsEmpty();
        unidade.Commit();
        return mudou;
    } catch (const std::exception& e) {
        Registra(QStringLiteral("VoltaQTDLote"),
                 QStringLiteral("Lote %1: %2").arg(Codloteproduto).arg(plat::ErrorMessage(e)));
        return false;
    }
}

bool TReceituario::ApagaLote(int32_t CodLoteProdutoVendanf)
{
    try {
        TUnidadeConjunta unidade(TUnidadeConjunta::TModo::Propria);
        int32_t lote = 0;
        double quantidade = 0;
        {
            // Only an allocation in force: a second return finds nothing to give back.
            const auto r = vt::TvtPoolQuery::Alugar(
                &vt::TConexaoLocal::Atual(),
                QStringLiteral("update loteprodutovendanf set cancelado = true, voltouestoque = true "
                               "where codloteprodutovendanf = :codloteprodutovendanf and cancelado is not true "
                               "returning codloteproduto, qlote"),
                false);
            r->ParamByName(QStringLiteral("codloteprodutovendanf")) = CodLoteProdutoVendanf;
            r->Open();
            if (r->IsEmpty())
                return false;
            // Taken by position, in the order of the returning clause, and copied out before the
            // query leaves its scope.
            lote = r->Fields()[0]->AsInteger();
            quantidade = r->Fields()[1]->AsFloat();
        }
        // Its commit closes only the inner unit; the quantity is kept for good only along with the
        // cancellation.
        if (!VoltaQTDLote(lote, quantidade)) {
            // A cancelled allocation whose quantity went nowhere would leave the
            // batch short for good: the allocation stays in force.
            Registra(QStringLiteral("ApagaLote"),
                     QStringLiteral("Alocação %1: a quantidade não voltou ao lote %2; a alocação continua valendo")
                         .arg(CodLoteProdutoVendanf)
                         .arg(lote));
            // Leaving without the commit undoes the cancellation made above.
            return false;
        }
        unidade.Commit();
        return true;
    } catch (const std::exception& e) {
        Registra(QStringLiteral("ApagaLote"),
                 QStringLiteral("Alocação %1: %2").arg(CodLoteProdutoVendanf).arg(plat::ErrorMessage(e)));
        return false;
    }
}
