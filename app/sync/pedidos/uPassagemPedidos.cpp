#include "uPassagemPedidos.h"

#include "uEstadoPedidos.h"
#include "uFormatos.h"
#include "uImportacaoTarune.h"
#include "uImportadorPedidos.h"
#include "uOrigemPedido.h"
#include "uRelatorioSync.h"

#include <QScopeGuard>
#include <QStringList>

void PassarPedidos(TImportadorPedidos& importador, plat::TDBConnection& nuvem, int userId,
                   const std::optional<TContaPlataforma>& conta, bool modoRestaurante, TRelatorioSync& relatorio,
                   TPassagemPedidos& passagem)
{
    // Another machine's dialog (or anything that writes the rows) may have
    // changed the mode or the switch since this copy last read them.
    passagem.Configuracoes = TConfiguracoesDelivery::Ler();
    const TConfiguracoesDelivery& configuracoes = passagem.Configuracoes;
    TSituacaoPedidos e;
    e.ConfiguracoesLidas = configuracoes.Lidas();
    e.LinhaFaltando = configuracoes.LinhaFaltando;
    if (e.ConfiguracoesLidas) {
        e.NaoAtualizarPedidos = configuracoes.Configuracao2->Delivery_Nao_Atualizar_Pedidos;
        e.ModoRestaurante = configuracoes.Configuracao2->Delivery_Usar_Restaurante;
        e.Conta = {configuracoes.Configuracao->Delivery_NomeBanco, configuracoes.Configuracao->Delivery_Usuario};
    }
    // The login holds for the account it was made for only: another one
    // stored meanwhile lists nothing of the old one.
    e.UserId = userId;
    e.ContaDoLogin = conta;
    if (!ImportarNaPassagem(e, modoRestaurante))
        return;
    const TConfigPedidos cfg = ConfigPedidosDe(configuracoes);
    // The database stored, which the login's account (when known) was just
    // found to be: the orders listed are its own.
    const QString banco = configuracoes.Configuracao->Delivery_NomeBanco;
    TPedidosPendentes lidos = LerPedidosPendentes(nuvem, userId);
    passagem.Linhas = std::move(lidos.Linhas);
    passagem.Leu = true;
    try {
        if (modoRestaurante)
            importador.ImportarPedidosRestaurante(lidos.Pedidos, cfg, userId, banco, relatorio);
        else
            importador.ImportarPedidosRetaguarda(lidos.Pedidos, userId, banco, relatorio);
    } catch (...) {
        passagem.PedidoParado = importador.PedidoInterrompido();
        throw;
    }
}

TConferenciaPulo ConferirPulo(TImportadorPedidos& importador, plat::TDBConnection& local, plat::TDBConnection& nuvem,
                              int pedidoId, int userId, const QString& banco)
{
    TConferenciaPulo c;
    c.Valido = TImportacaoTarune::ValidarItensPedido(local, nuvem, pedidoId, userId, c.Motivo);
    origempedido::Garantir(local, banco);
    const nomebanco::TBanco doServidor = nomebanco::DoServidor(nuvem, banco);
    c.Local = importador.PedidoNaLoja(pedidoId, doServidor);
    if (PuloNomeiaEntregasVivas(c.Local))
        c.EntregasVivas = pedidonaloja::EntregasVivas(local, doServidor, pedidoId);
    return c;
}

TPuloFeito PularPedido(TImportadorPedidos& importador, plat::TDBConnection& nuvem, const TPedidoPlataforma& pedido,
                       int userId, const QString& banco, TRelatorioSync& relatorio)
{
    TPuloFeito feito;
    {
        // The unit may wait a while for a document a till holds (up to the
        // session's limit): the orders' status line says which order waits,
        // and on what, before it waits; the skip's outcome replaces it.
        importador.AoEsperarRegistro = [&relatorio, codigo = pedido.CodigoPedido] {
            relatorio.SituacaoPedidos(QStringLiteral("Pulando o pedido ") + codigo +
                                      QStringLiteral(": registro em uso por outro programa (um caixa do Orvalis, por "
                                                     "exemplo); aguardando..."));
        };
        const auto esquecer = qScopeGuard([&importador] { importador.AoEsperarRegistro = nullptr; });
        feito.Local = importador.PularPedido(pedido.Id, userId, banco);
    }
    const QString pulado =
        QStringLiteral("Pedido %1 (id %2 na plataforma) pulado").arg(pedido.CodigoPedido).arg(pedido.Id);
    // Flagged, the order leaves every list: the log keeps what the box told,
    // and the failure's own words, which the box leaves out.
    if (const QString falha = FalhaDoPulo(feito.Local); !falha.isEmpty())
        relatorio.GravarErro(QStringLiteral("PularPedidoSelecionado"), pulado + QStringLiteral(". ") + falha +
                                                                           QStringLiteral(" Detalhe: ") +
                                                                           feito.Local.FalhaLocal);
    // The order is flagged: whatever befalls the list's read from here on,
    // what the skip did goes back to be told.
    try {
        if (importador.InjetarFalha)
            importador.InjetarFalha(QStringLiteral("lista"));
        feito.Linhas = LerPedidosPendentes(nuvem, userId).Linhas;
        feito.ListaLida = true;
    } catch (const std::exception& e) {
        feito.FalhaLista = plat::ErrorMessage(e);
    } catch (...) {
        feito.FalhaLista = QStringLiteral("Falha desconhecida");
    }
    if (!feito.ListaLida)
        relatorio.GravarErro(QStringLiteral("PularPedidoSelecionado"),
                             pulado + QStringLiteral("; a lista de pedidos pendentes não foi lida de novo: ") +
                                 feito.FalhaLista);
    return feito;
}

namespace {

// "1", "1 e 2", "1, 2 e 3".
QString ListaDeEntregas(const QList<int32_t>& entregas)
{
    QStringList nomes;
    for (int32_t e : entregas)
        nomes << QString::number(e);
    const QString ultima = nomes.isEmpty() ? QString() : nomes.takeLast();
    return nomes.isEmpty() ? ultima : nomes.join(QStringLiteral(", ")) + QStringLiteral(" e ") + ultima;
}

// Why a skip leaves deliveries of the order standing, "...; cancele a venda
// no Orvalis"; `vivas` holds every delivery that stays, when more than one
// does. The question tells in the future what the skip will not do, as a
// sentence of its own (`maiuscula`); the answer in the past what it did not
// do, inside the answer's sentence.
enum class TempoPulo { Futuro, Passado };
QString FraseEntregaNaVenda(const QList<int32_t>& vivas, int32_t entregaNaVenda, int32_t venda, TempoPulo tempo,
                            bool maiuscula)
{
    const bool futuro = tempo == TempoPulo::Futuro;
    QString f = vivas.size() > 1
                    ? QStringLiteral("as entregas %1 não %2 canceladas: a entrega %3 está na venda %4")
                          .arg(ListaDeEntregas(vivas), futuro ? QStringLiteral("serão") : QStringLiteral("foram"))
                          .arg(entregaNaVenda)
                          .arg(venda)
                    : QStringLiteral("a entrega %1 está na venda %2 e não %3 cancelada")
                          .arg(entregaNaVenda)
                          .arg(venda)
                          .arg(futuro ? QStringLiteral("será") : QStringLiteral("foi"));
    f += QStringLiteral("; cancele a venda no Orvalis");
    if (maiuscula)
        f[0] = f[0].toUpper();
    return f;
}

// "O Pedido nº X (Nome) já foi importado como ..." and what the skip will do
// to it; empty when the order has no local rows. `vivas`: every delivery
// that stays when a sale holds the skip back, when more than one does.
QString FraseImportado(const QString& pedido, const TPedidoNaLoja& l, const QList<int32_t>& vivas)
{
    if (!l.NaLoja())
        return QString();
    const QString entrega = QString::number(l.Codentrega), venda = QString::number(l.Codpedidovenda);
    // A delivery of the order in a sale keeps the skip from cancelling any.
    const QString cancelar =
        !l.EmVenda() ? QStringLiteral("A entrega ") + entrega + QStringLiteral(" será cancelada") +
                           (l.EstoqueADevolver ? QStringLiteral(" e o estoque dela devolvido") : QString())
                      : FraseEntregaNaVenda(vivas, l.EntregaNaVenda, l.VendaDaEntrega, TempoPulo::Futuro, true);
    QString f = pedido + QStringLiteral(" já foi importado como ");
    if (!l.TemPedidoVenda())
        return f + QStringLiteral("entrega ") + entrega +
               (l.EntregaCancelada() ? QStringLiteral(", já cancelada.") : QStringLiteral(". ") + cancelar + u'.');
    if (!l.TemEntrega())
        return f + QStringLiteral("pedido ") + venda + QStringLiteral(", que não será alterado.");
    if (l.EntregaCancelada())
        return f + QStringLiteral("entrega ") + entrega + QStringLiteral(", já cancelada, e como pedido ") + venda +
               QStringLiteral(", que não será alterado.");
    return f + QStringLiteral("entrega ") + entrega + QStringLiteral(" e como pedido ") + venda + QStringLiteral(". ") +
           cancelar + QStringLiteral("; o pedido ") + venda + QStringLiteral(" não será alterado.");
}

}  // namespace

QString PerguntaPulo(const TPedidoPlataforma& p, const TConferenciaPulo& c)
{
    // The name as the list shows it.
    const QString nome = NomeDoPedido(p.Nome).trimmed();
    const QString pedido = QStringLiteral("Pedido nº ") + p.CodigoPedido +
                           (nome.isEmpty() ? QString() : QStringLiteral(" (") + nome + u')');
    const QString importado = FraseImportado(QStringLiteral("O ") + pedido, c.Local, c.EntregasVivas);
    if (!c.Valido)
        return QStringLiteral("O ") + pedido + QStringLiteral(" possui o(s) seguinte(s) problema(s) nos itens:") +
               QStringLiteral("\r\n• ") + QString(c.Motivo).replace(QStringLiteral("; "), QStringLiteral("\r\n• ")) +
               QStringLiteral("\r\n\r\n") + (importado.isEmpty() ? QString() : importado + QStringLiteral("\r\n\r\n")) +
               QStringLiteral("Deseja pular este pedido e marcá-lo como enviado na nuvem para não ser mais importado?");
    if (importado.isEmpty())
        return QStringLiteral("Deseja realmente pular o ") + pedido + QStringLiteral(" e marcá-lo como enviado na nuvem?");
    return importado + QStringLiteral(" Deseja pular o pedido e marcá-lo como enviado na nuvem?");
}

QString ResultadoPulo(const QString& codigoPedido, const TPuloLocal& pulo)
{
    const TPedidoNaLoja& l = pulo.Encontrado;
    QStringList feito;
    if (pulo.Cancelou)
        feito << QStringLiteral("entrega %1 cancelada").arg(l.Codentrega) +
                     (pulo.DevolveuEstoque ? QStringLiteral(" e estoque devolvido") : QString());
    else if (l.TemEntrega() && l.EntregaCancelada() && pulo.FalhaLocal.isEmpty())
        feito << QStringLiteral("a entrega %1 já estava cancelada").arg(l.Codentrega);
    else if (l.TemEntrega() && l.EmVenda() && pulo.FalhaLocal.isEmpty())
        feito << FraseEntregaNaVenda(pulo.EntregasVivas, l.EntregaNaVenda, l.VendaDaEntrega, TempoPulo::Passado,
                                     false);
    if (l.TemPedidoVenda())
        feito << QStringLiteral("o pedido %1 continua no sistema").arg(l.Codpedidovenda);
    // The order is skipped either way; the operator must know when its
    // delivery still stands, and no success is told then.
    const QString falha = FalhaDoPulo(pulo);
    QString texto = QStringLiteral("Pedido nº ") + codigoPedido;
    if (!feito.isEmpty())
        texto += QStringLiteral(" pulado; ") + feito.join(QStringLiteral("; ")) + u'.';
    else
        texto += falha.isEmpty() ? QStringLiteral(" pulado com sucesso!") : QStringLiteral(" pulado.");
    if (!falha.isEmpty())
        texto += QStringLiteral("\r\n\r\n") + falha;
    return texto;
}

namespace {

// Why the skip's local work failed, in terms the operator can act on: who
// held what, which side failed, or our own refusal as it names the item and
// product. `entregas`: what the failed step was about ("ela ou com o estoque
// dela", "as entregas do pedido").
QString MotivoDoPulo(const TPuloLocal& pulo, const QString& entregas)
{
    switch (pulo.Falha) {
    case TFalhaPulo::EmUso:
        return QStringLiteral(": outro programa (um caixa do Orvalis, por exemplo) estava com ") + entregas +
               QStringLiteral(" em uso");
    case TFalhaPulo::ConexaoPerdida:
        return QStringLiteral(": a conexão com o banco de dados local caiu");
    case TFalhaPulo::Recusa:
        return QStringLiteral(" (") + pulo.FalhaLocal + u')';
    case TFalhaPulo::Nenhuma:
    case TFalhaPulo::Outra:
        break;
    }
    return QStringLiteral(": o banco de dados local recusou a operação (o motivo está no log de erros)");
}

}  // namespace

QString FalhaDoPulo(const TPuloLocal& pulo)
{
    if (pulo.FalhaLocal.isEmpty())
        return QString();
    // No pass lists a flagged order again: only the till can end its
    // delivery, and trying the skip again would change nothing.
    if (const std::optional<int32_t> entrega = pulo.EntregaDeixada())
        return QStringLiteral("A entrega %1 não foi cancelada e continua ativa%2%3. O pedido já foi marcado como "
                              "enviado e não volta à lista: cancele a entrega %1 no Orvalis.")
            .arg(*entrega)
            .arg(pulo.Encontrado.EstoqueADevolver ? QStringLiteral(", com o estoque dela baixado") : QString(),
                 MotivoDoPulo(pulo, QStringLiteral("ela ou com o estoque dela")));
    return QStringLiteral("Não foi possível conferir a entrega local do pedido%1. O pedido já foi marcado como "
                          "enviado e não volta à lista: confira no Orvalis se uma entrega dele continua ativa e "
                          "cancele-a.")
        .arg(MotivoDoPulo(pulo, QStringLiteral("as entregas do pedido")));
}

QString RespostaPulo(const QString& codigoPedido, const TPuloFeito& feito)
{
    QString texto = ResultadoPulo(codigoPedido, feito.Local);
    // The list on screen still shows the order, flagged all the same.
    if (!feito.ListaLida)
        texto += QStringLiteral("\r\n\r\nA lista de pedidos não foi atualizada depois do pulo (o motivo está no log "
                                "de erros): o pedido nº %1 continua nela até a próxima leitura, mas já está marcado "
                                "como enviado.")
                     .arg(codigoPedido);
    return texto;
}

QString LinhaDoPulo(const QString& codigoPedido, const TPuloFeito* feito, const QString& falha,
                    const QDateTime& quando)
{
    const QString pedido = QStringLiteral("Pedido ") + codigoPedido;
    if (!feito)
        return pedido + QStringLiteral(" não foi pulado: ") + falha;
    if (const std::optional<int32_t> entrega = feito->Local.EntregaDeixada())
        return pedido + QStringLiteral(" pulado: cancele no Orvalis a entrega %1, que continua ativa").arg(*entrega);
    if (!FalhaDoPulo(feito->Local).isEmpty())
        return pedido + QStringLiteral(" pulado: confira no Orvalis se uma entrega dele continua ativa");
    return pedido + QStringLiteral(" pulado em ") + DataHoraPadrao(quando);
}
