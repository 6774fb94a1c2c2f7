/*
 * Runs one timer pass over an account's pending orders, and the check and the act of skipping one.
 * The pass fills `passagem` as it goes: in restaurant mode the settings first, then the listed
 * rows, then, on a failed import, the order it stopped on. A caller that gets an exception
 * therefore still has what was reached.
 */
#include "uPassagemPedidos.h"

#include "uAgendador.h"
#include "uImportacaoTarune.h"
#include "uImportadorPedidos.h"

void PassarPedidos(TImportadorPedidos& importador, plat::TDBConnection& nuvem, const TConfiguracoesDelivery& atuais,
                   int userId, bool modoRestaurante, TRelatorioSync& relatorio, TPassagemPedidos& passagem)
{
    TConfiguracoesDelivery configuracoes = atuais;
    if (modoRestaurante) {
        configuracoes = TConfiguracoesDelivery::Ler();
        passagem.Configuracoes = configuracoes;
        TEstadoTick e;
        e.ConfiguracoesLidas = true;
        e.NaoAtualizarPedidos = configuracoes.Configuracao2->Delivery_Nao_Atualizar_Pedidos;
        e.ModoRestaurante = configuracoes.Configuracao2->Delivery_Usar_Restaurante;
        e.UserId = userId;
        // A refusal ends the pass before anything is listed: Leu and Linhas stay untouched, but
        // the settings just read are already in `passagem`.
        if (!ImportarNaPassagem(e, true))
            return;
    }
    const TConfigPedidos cfg = ConfigPedidosDe(configuracoes);
    TPedidosPendentes lidos = LerPedidosPendentes(nuvem, userId);
    passagem.Linhas = std::move(lidos.Linhas);
    passagem.Leu = true;
    try {
        if (modoRestaurante)
            importador.ImportarPedidosRestaurante(lidos.Pedidos, cfg, userId, relatorio);
        else
            importador.ImportarPedidosRetaguarda(lidos.Pedidos, userId, relatorio);
    } catch (...) {
        // Set only for a failure inside the import; one while listing passes by with Leu not yet
        // set.
        passagem.PedidoParado = importador.PedidoInterrompido();
        throw;
    }
}

TConferenciaPulo ConferirPulo(TImportadorPedidos& importador, plat::TDBConnection& local, plat::TDBConnection& nuvem,
                              int pedidoId, int userId)
{
    TConferenciaPulo c;
    c.Valido = TImportacaoTarune::ValidarItensPedido(local, nuvem, pedidoId, userId, c.Motivo);
    c.Codentrega = importador.EntregaDoPedido(pedidoId);
    return c;
}

TPuloFeito PularPedido(TImportadorPedidos& importador, plat::TDBConnection& nuvem, int pedidoId, int userId)
{
    TPuloFeito feito;
    feito.FalhaLocal = importador.PularPedido(pedidoId, userId);
    // Read after the skip, so the rows reflect the flag; when the skip throws, this read is not
    // reached.
    feito.Linhas = LerPedidosPendentes(nuvem, userId).Linhas;
    return feito;
}
