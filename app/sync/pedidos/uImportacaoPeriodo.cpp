/*
 * Turns a listing's parameters back into a filter, lists a period with one, and runs chosen orders
 * of that listing through the import or the local cancellation. The batch makes sure of the
 * order-origin table, saves the restart flags, walks the ids and puts the flags back on the normal
 * and the exceptional way out. For each id the shared listing query is moved first, because the
 * description, the state and the order itself are then read from its current row. Results go into
 * one summary and, through the report object, to the log.
 */
#include "uImportacaoPeriodo.h"

#include "DBComponents.h"
#include "uDMImportarPeriodo.h"
#include "uImportacaoTarune.h"
#include "uOrigemPedido.h"
#include "uPedidoPlataforma.h"

#include <QDateTime>

// Parameters are matched by name, so their order does not matter and an unknown one is skipped.
// Banco is not set here and keeps its default.
TFiltroPeriodo FiltroPeriodoDe(const TDMImportarPeriodo::TFiltro& parametros)
{
    TFiltroPeriodo f;
    for (const auto& [nome, valor] : parametros) {
        if (nome == QLatin1String("user_id"))
            f.UserId = valor.toInt();
        else if (nome == QLatin1String("data_ini"))
            f.Inicio = valor.toDateTime();
        else if (nome == QLatin1String("data_fim"))
            f.Fim = valor.toDateTime();
        else if (nome == QLatin1String("aberto"))
            f.Aberto = valor.toInt() != 0;
        else if (nome == QLatin1String("andamento"))
            f.Andamento = valor.toInt() != 0;
        else if (nome == QLatin1String("finalizado"))
            f.Finalizado = valor.toInt() != 0;
        else if (nome == QLatin1String("cancelado"))
            f.Cancelado = valor.toInt() != 0;
    }
    return f;
}

void ListarPeriodo(TDMImportarPeriodo& dados, const TFiltroPeriodo& f, const std::function<void(const QString&)>& etapa,
                   const std::function<bool()>& parar)
{
    dados.ListarPedidos(f.UserId, f.Banco, f.Inicio, f.Fim, f.Aberto, f.Andamento, f.Finalizado, f.Cancelado,
                        etapa, parar);
}

namespace {

// The restart flags of the daily numbers as the batch found them. The first
// delivery numbered clears its own flag; after the batch each flag is put
// back to its own earlier value, so a flag that was off stays off.
class TReinicioSequencias {
public:
    explicit TReinicioSequencias(plat::TDBConnection& local) : FLocal(local)
    {
        plat::TDBQuery q(&FLocal);
        q.SetSQL(QStringLiteral("select zerarsequenciadiaria, zerarsequenciadiariabalcao from configuracao "
                                "order by codconfiguracao limit 1"));
        q.Open();
        // Without a settings row both flags stay false, and Restaurar then writes nothing.
        if (q.IsEmpty())
            return;
        FEntrega = q.FieldByName(QStringLiteral("zerarsequenciadiaria")).AsBoolean();
        FBalcao = q.FieldByName(QStringLiteral("zerarsequenciadiariabalcao")).AsBoolean();
    }

    void Restaurar() const
    {
        // Numbering only clears a flag, so with both off beforehand there is nothing to put back.
        // With delivery on and counter off, the update below writes true and false.
        if (!FEntrega && !FBalcao)
            return;
        plat::TDBQuery q(&FLocal);
        q.SetSQL(QStringLiteral("update configuracao set zerarsequenciadiaria = :entrega, "
                                "zerarsequenciadiariabalcao = :balcao"));
        q.ParamByName(QStringLiteral("entrega")) = FEntrega;
        q.ParamByName(QStringLiteral("balcao")) = FBalcao;
        q.ExecSQL();
    }

private:
    plat::TDBConnection& FLocal;
    bool FEntrega = false, FBalcao = false;
};

// Moves the listing onto the row of `id`; false when it holds none.
bool IrParaPedido(plat::TDBQuery& lista, int32_t id)
{
    if (!lista.Active())
        return false;
    // The column is resolved once, then the rows are compared by value without moving the listing;
    // only a match changes its current row.
    const int campoId = lista.FieldByName(QStringLiteral("id")).Index();
    for (int linha = 0; linha < lista.RecordCount(); ++linha)
        if (lista.ValueAt(linha, campoId).toInt() == id) {
            lista.SetRecNo(linha);
            return true;
        }
    return false;
}

QString DescricaoPedido(plat::TDBQuery& lista, int32_t id)
{
    // Both texts go in a single arg call, so a percent sequence inside the order code is not taken
    // for a place marker.
    return QStringLiteral("pedido %1 (COD SITE %2, %3)")
        .arg(id)
        .arg(lista.FieldByName(QStringLiteral("codigo_pedido")).AsString(),
             lista.FieldByName(QStringLiteral("data")).AsDateTime().toString(QStringLiteral("dd/MM HH:mm")));
}

// One order through the per-order import or the cancellation; a failure of
// either is this order's error, never the batch's.
TResultadoImportacaoTarune ProcessarPedido(const TAmbienteImportacao& A, TSituacaoPedido situacao, int32_t id,
                                           TRelatorioPeriodo& relatorio)
{
    try {
        // Read from the listing's current row, so IrParaPedido must have succeeded for this id. It
        // stands inside the try so that an unreadable row also fails this order alone.
        const TPedidoPlataforma pedido = LerPedidoPlataforma(A.DM.QPedidosPeriodo);
        if (situacao == TSituacaoPedido::spCancelarLocal)
            return TImportacaoTarune::CancelarEntregaDoPedido(A, id, pedido.UserId, pedido.Status);
        return TImportacaoTarune::ImportarPedido(A, pedido);
    } catch (const std::exception& e) {
        TResultadoImportacaoTarune r;
        r.Situacao = TSituacaoImportacao::siErro;
        r.Mensagem = plat::ErrorMessage(e);
        // Only an exception of the database layer asks for a new platform connection. An siErro
        // that the import returns without throwing does not pass here.
        if (dynamic_cast<const plat::EDatabaseError*>(&e))
            relatorio.ReconectarNuvem();
        return r;
    }
}

// Each result raises exactly one counter, so the four counts add up to the orders handled.
void Contar(TResumoImportacaoPeriodo& resumo, const TResultadoImportacaoTarune& r, const QString& descricao,
            TRelatorioPeriodo& relatorio)
{
    switch (r.Situacao) {
    case TSituacaoImportacao::siImportado:
        ++resumo.Importados;
        // The delivery exists, so a message here, such as the platform flag not being written, is
        // a warning and the order still counts as imported.
        if (!r.Mensagem.isEmpty())
            relatorio.Log(QStringLiteral("%1 -> entrega %2, AVISO: %3").arg(descricao).arg(r.CodEntrega).arg(r.Mensagem));
        break;
    case TSituacaoImportacao::siCanceladoLocal:
        ++resumo.Cancelados;
        break;
    case TSituacaoImportacao::siErro:
        ++resumo.Erros;
        relatorio.Log(descricao + QStringLiteral(" -> ERRO: ") + r.Mensagem);
        break;
    case TSituacaoImportacao::siJaImportado:
    case TSituacaoImportacao::siCanceladoSite:
    case TSituacaoImportacao::siVendaJaTransmitida:
        ++resumo.Ignorados;
        // A delivery already in a sale counts as ignored, but its message reaches the log because
        // the operator has to cancel it by hand.
        if (!r.Mensagem.isEmpty())
            relatorio.Log(descricao + QStringLiteral(" -> ") + r.Mensagem);
        break;
    }
}

}  // namespace

QString TResumoImportacaoPeriodo::Texto() const
{
    // Three imported and one failed, then stopped, reads "Importados 3 | cancelados 0 | ignorados
    // 0 | erros 1 | parado pelo operador".
    QString texto = QStringLiteral("Importados %1 | cancelados %2 | ignorados %3 | erros %4")
                        .arg(Importados)
                        .arg(Cancelados)
                        .arg(Ignorados)
                        .arg(Erros);
    if (Parado)
        texto += QStringLiteral(" | parado pelo operador");
    return texto;
}

TResumoImportacaoPeriodo ImportarPedidosDoPeriodo(const TAmbienteImportacao& A, const QList<int32_t>& ids,
                                                  TRelatorioPeriodo& relatorio)
{
    TResumoImportacaoPeriodo resumo;
    TDMImportarPeriodo& dm = A.DM;
    // Every order of the batch is looked up and recorded by its database.
    // "Parar" or "Sair" while that table is made ends the making between two
    // of its steps: a batch stopped before its first order.
    if (!origempedido::Garantir(
            A.Local, A.Banco, [&relatorio](const QString& texto) { relatorio.Etapa(texto); },
            [&relatorio] { return relatorio.Parar(); })) {
        // The restart flags have not been read yet, so this way out has nothing to restore.
        resumo.Parado = true;
        return resumo;
    }
    // Must be read before the first order is numbered: afterwards a flag may already be cleared,
    // and the cleared value would be the one put back.
    const TReinicioSequencias reinicio(dm.Conexao());
    auto& lista = dm.QPedidosPeriodo;
    const int total = int(ids.size());
    relatorio.Progresso(0, total);
    try {
        // Ids left after a stop enter no counter: five ids stopped after the second give counts
        // that add up to 2.
        for (int i = 0; i < total && !resumo.Parado; ++i) {
            const int32_t id = ids[i];
            relatorio.Etapa(QStringLiteral("Importando %1 de %2 (pedido %3)...").arg(i + 1).arg(total).arg(id));
            if (!IrParaPedido(lista, id)) {
                ++resumo.Erros;
                relatorio.Log(QStringLiteral("pedido %1 -> ERRO: não está mais na lista").arg(id));
            } else {
                const QString descricao = DescricaoPedido(lista, id);
                // Taken when the order's turn comes, not when the batch was chosen, so one that
                // needs nothing by then is only counted as ignored.
                const TSituacaoPedido situacao = dm.SituacaoPedidoAtual();
                if (situacao == TSituacaoPedido::spPendente || situacao == TSituacaoPedido::spCancelarLocal)
                    Contar(resumo, ProcessarPedido(A, situacao, id, relatorio), descricao, relatorio);
                else
                    ++resumo.Ignorados;
            }
            relatorio.Progresso(i + 1, total);
            // Asked after the last order too, so a stop requested there marks the summary as
            // stopped although every id was handled.
            resumo.Parado = relatorio.Parar();
        }
    } catch (...) {
        // Standard exceptions from an order's processing end in ProcessarPedido. What arrives
        // here, for instance from the report or from reading the row's state, ends the batch, and
        // the flags are put back before it goes on to the caller.
        reinicio.Restaurar();
        throw;
    }
    // A stop by the operator leaves the loop normally and passes here as well.
    reinicio.Restaurar();
    return resumo;
}
