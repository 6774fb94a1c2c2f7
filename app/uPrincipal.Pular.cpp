// Skipping a problem order: the worker checks its items and finds a local
// delivery written for it, the operator confirms, the worker cancels that
// delivery with its stock and flags the platform order as taken, and reads
// the pending list again for the grid.
#include "Clock.h"
#include "Prompt.h"
#include "UDM1.h"
#include "uFormatos.h"
#include "uImportacaoTarune.h"
#include "uImportadorPedidos.h"
#include "uPedidoPlataforma.h"
#include "uTrabalhadorSync.h"
#include "uTrabalhoAguardado.h"
#include "uPrincipal.h"

#include <QLabel>
#include <memory>

void TFPrincipal::PularPedidoSelecionado()
{
    if (!FLocalConectado || !FNuvemConectada) {
        plat::Prompt().ShowMessage(QStringLiteral("Conexão com a base local ou nuvem não está disponível."));
        return;
    }
    auto& lista = DM1->QVerificar_ws_pedidos;
    if (!lista.Active() || lista.IsEmpty() || lista.RecNo() < 0) {
        plat::Prompt().ShowMessage(QStringLiteral("Nenhum pedido selecionado na lista."));
        return;
    }
    if (FTrabalhador->Ocupado()) {
        plat::Prompt().ShowMessage(TextoTrabalhoEmAndamento());
        return;
    }
    // What the operator saw when choosing: a pass may move the list while
    // the question is open.
    const TPedidoPlataforma pedido = LerPedidoPlataforma(lista);
    const int userId = user_id;
    auto motivo = std::make_shared<QString>();
    auto valido = std::make_shared<bool>(false);
    auto codentrega = std::make_shared<int>(0);
    const bool iniciou = IniciarTrabalho(
        [pedido, userId, motivo, valido, codentrega](TAmbienteTrabalho& A, TRelatorioSync&) {
            *valido = TImportacaoTarune::ValidarItensPedido(A.Local(), A.Nuvem(), pedido.Id, userId, *motivo);
            // The question names the delivery the skip will cancel.
            *codentrega = A.Importador().EntregaDoPedido(pedido.Id);
        },
        [this, pedido, userId, motivo, valido, codentrega](const TResultadoTrabalho& r) {
            if (!r.Ok) {
                plat::Prompt().ShowMessage(QStringLiteral("Erro ao pular pedido: ") + r.Mensagem);
                return;
            }
            PerguntarEPular(pedido, userId, *valido, *motivo, *codentrega);
        });
    if (!iniciou)
        plat::Prompt().ShowMessage(TextoTrabalhoEmAndamento());
}

void TFPrincipal::PerguntarEPular(const TPedidoPlataforma& pedido, int userId, bool valido, const QString& motivo,
                                  int codentrega)
{
    const QString codigo = pedido.CodigoPedido;
    // The name as the list shows it.
    const QString nome = NomeDoPedido(pedido.Nome).trimmed();
    QString cliente = nome.isEmpty() ? QString() : QStringLiteral(" (") + nome + u')';
    if (codentrega > 0)
        cliente += QStringLiteral(", já importado como entrega %1,").arg(codentrega);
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

    auto falhaLocal = std::make_shared<QString>();
    auto linhas = std::make_shared<plat::TDBQuery::TLinhas>();
    auto leu = std::make_shared<bool>(false);
    const bool iniciou = IniciarTrabalho(
        [pedido, userId, falhaLocal, linhas, leu](TAmbienteTrabalho& A, TRelatorioSync&) {
            *falhaLocal = A.Importador().PularPedido(pedido.Id, userId);
            *linhas = LerPedidosPendentes(A.Nuvem(), userId).Linhas;
            *leu = true;
        },
        [this, codigo, falhaLocal, linhas, leu](const TResultadoTrabalho& r) {
            if (*leu)
                MostrarPedidosPendentes(*linhas, 0);
            if (!r.Ok) {
                plat::Prompt().ShowMessage(QStringLiteral("Erro ao pular pedido: ") + r.Mensagem);
                return;
            }
            Label2->setText(QStringLiteral("Pedido ") + codigo + QStringLiteral(" pulado em ") +
                            DataHoraPadrao(plat::Now()));
            QString aviso = QStringLiteral("Pedido nº ") + codigo + QStringLiteral(" pulado com sucesso!");
            // The order is skipped either way; the operator must know when its
            // delivery still stands.
            if (!falhaLocal->isEmpty())
                aviso += QStringLiteral("\r\n\r\nA entrega local não foi cancelada: ") + *falhaLocal;
            plat::Prompt().ShowMessage(aviso);
        });
    if (!iniciou)
        plat::Prompt().ShowMessage(TextoTrabalhoEmAndamento());
}
