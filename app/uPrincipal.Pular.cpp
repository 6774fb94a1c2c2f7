// Skipping a problem order: the operator confirms, the import service flags
// the platform order as taken and cancels a local delivery written for it.
#include "Clock.h"
#include "Prompt.h"
#include "UDM1.h"
#include "uFormatos.h"
#include "uImportacaoTarune.h"
#include "uImportadorPedidos.h"
#include "uPrincipal.h"

#include <QLabel>

void TFPrincipal::PularPedidoSelecionado()
{
    if (!DM1->ZConnection1.Connected() || !DM1->DMConexaoNuvem.Connected()) {
        plat::Prompt().ShowMessage(QStringLiteral("Conexão com a base local ou nuvem não está disponível."));
        return;
    }
    auto& lista = DM1->QVerificar_ws_pedidos;
    if (!lista.Active() || lista.IsEmpty() || lista.RecNo() < 0) {
        plat::Prompt().ShowMessage(QStringLiteral("Nenhum pedido selecionado na lista."));
        return;
    }
    // What the operator saw when choosing: a tick may move the list while the
    // question is open.
    const TPedidoPlataforma pedido = LerPedidoPlataforma(lista);
    const QString codigo = pedido.CodigoPedido;
    const QString nome = pedido.Nome.trimmed();

    QString motivo;
    const bool valido =
        TImportacaoTarune::ValidarItensPedido(DM1->ZConnection1, DM1->DMConexaoNuvem, pedido.Id, user_id, motivo);
    const QString cliente = nome.isEmpty() ? QString() : QStringLiteral(" (") + nome + u')';
    QString pergunta;
    if (valido) {
        pergunta = QStringLiteral("Deseja realmente pular o Pedido nº ") + codigo + cliente +
                   QStringLiteral(" e marcá-lo como enviado na nuvem?");
    } else {
        pergunta = QStringLiteral("O Pedido nº ") + codigo + cliente +
                   QStringLiteral(" possui o(s) seguinte(s) problema(s) nos itens:") + QStringLiteral("\r\n• ") +
                   QString(motivo).replace(QStringLiteral("; "), QStringLiteral("\r\n• ")) + QStringLiteral("\r\n\r\n") +
                   QStringLiteral("Deseja pular este pedido e marcá-lo como enviado na nuvem para não ser mais importado?");
    }
    if (plat::Prompt().MessageBox(pergunta, QStringLiteral("Confirmação - Pular Pedido"), plat::TMsgIcon::Question,
                                  plat::TMsgButtons::YesNo) != plat::mrYes)
        return;

    try {
        const QString falhaLocal = FImportador->PularPedido(pedido.Id, user_id);
        lista.Refresh();
        Label2->setText(QStringLiteral("Pedido ") + codigo + QStringLiteral(" pulado em ") + DataHoraPadrao(plat::Now()));
        QString aviso = QStringLiteral("Pedido nº ") + codigo + QStringLiteral(" pulado com sucesso!");
        // The order is skipped either way; the operator must know when its
        // delivery still stands.
        if (!falhaLocal.isEmpty())
            aviso += QStringLiteral("\r\n\r\nA entrega local não foi cancelada: ") + falhaLocal;
        plat::Prompt().ShowMessage(aviso);
    } catch (const std::exception& e) {
        plat::Prompt().ShowMessage(QStringLiteral("Erro ao pular pedido: ") + plat::ErrorMessage(e));
    }
}
