/*
 * Holds one row of configuracao as plain public members, with no logic of its own. Each number
 * starts at 0, each bool at false and each QString empty, so an object that was never filled looks
 * like a shop with everything switched off. Code that must tell the two apart has to check that a
 * row was read, as TConfiguracoesDelivery does with its null pointers.
 */
#pragma once
// The shop's settings table (configuracao), read as a single row.

#include "vtEntidade.h"

#include <cstdint>

class TConfiguracao : public vt::TvtEntidade {
    VT_ENTITY(TConfiguracao)
public:
    int32_t Empresa_id = 0;
    // Writes meant for all rows filter on codconfiguracao >= 0, so a row with a negative key would
    // be left out of them.
    int32_t CodConfiguracao = 0;
    bool Cancelamentotablet = false;
    bool Calculacomissao = false;
    bool Utilizarlocalizacaorestaurante = false;
    bool Localizacaoobrigatoria = false;
    int32_t Limitelocalizacao = 0;
    bool Utilizarentregatablet = false;
    bool Perguntaenviaproducao = false;
    bool Permitegarcomalterarmesa = false;
    double Taxaentrega = 0;
    bool Tipomesa = false;
    bool Informaqtdpessoasmesa = false;
    bool Fechamentoautomaticobalcao = false;
    bool Utilizarmultiplosprecospedidovenda = false;
    bool Alteracaoprecobalcao = false;
    bool Exibirestoquedispositivo = false;
    bool Clienteporvendedor = false;
    bool Alterarprecoprodutodispositivo = false;
    bool Utilizarvalormaxdescontoporvendedorapppedido = false;
    bool Ultilizarestoquenegativodispositovos = false;
    bool AbreMesaRapida = false;
    bool RestCancelarMesaComSenha = false;
    bool MotivoCancelamentoObrigatorio = false;
    bool ContingenciaForcada = false;
    // This switch and UtilizaBaixaAutomaticaComposicao are also read by the single statement of
    // Controller.ConfiguracaoUnica.cpp, which spells out the column names itself. Renaming a
    // column means changing it there too. A TBaixaFixada pins the scope's copies of these two, not
    // these members.
    bool UtilizarBaixaEstoqueRestaurante = false;
    bool UtilizaBaixaAutomaticaComposicao = false;
    bool EstoqueNegativo = false;
    bool ProdBaixarDireto = false;
    bool PdvVisualizarImpressoes = false;
    bool PdvExibirDescontoAcrescimoItem = false;
    bool PdvImprimiEmUmaLinha = false;
    bool ReduzirIcmsBasePisCofins = false;
    int32_t Rel_DanfCasasDecimais = 0;
    bool VenderReceitaProduto = false;
    double ComissaoPedido = 0;
    bool ImprimirGuiaCancelamento = false;
    bool PermitirLancarItensMesaConta = false;
    bool MesaFuncionario = false;
    bool GravarObsPedidoComandaMobile = false;
    bool ImprimeGuiaTransfMesa = false;
    bool TefIp = false;
    bool PdvRecargaCelular = false;
    QString CodigoFreteAutomatico;
    QString InformacoesAdicionais;
    QString InformacoesFisco;
    bool ProdutoAgrupadoTablet = false;
    bool ExibirCodAlternativoA = false;
    bool ExibirCodAlternativoB = false;
    bool ExibirCodAlternativoC = false;
    bool PerquisarPorReferencia = false;
    bool TrocarCaractereEspecialCodigobarra = false;
    bool InsereLivroCaixaPedidoBalcao = false;
    bool BaixarPedidoImportadoLc = false;
    int32_t Rel_largura = 0;
    int32_t Rel_margemtopo = 0;
    int32_t Rel_margemfundo = 0;
    int32_t Rel_margemesquerda = 0;
    int32_t Rel_margemdireita = 0;
    int32_t Rel_LarguraLogo = 0;
    int32_t Rel_AlgutaLogo = 0;
    // Also part of that single statement, together with ZerarSequenciaDiaria;
    // Zerarsequenciadiariabalcao is not.
    bool SequenciaUnificada = false;
    bool ZerarSequenciaDiaria = false;
    bool Zerarsequenciadiariabalcao = false;
    bool UtilizarCampo1 = false;
    bool UtilizarCampo2 = false;
    QString NomeCampo1;
    QString NomeCampo2;
    bool PdvUtilizaDescontoCodBarras = false;
    bool pdvcodbarrabalancapreco = false;
    bool pdvcodbarrabalancaseisdigitospreco = false;
    // The delivery platform's settings of the shop.
    int32_t Delivery_TempoVerificacao = 0;        // ms between catalogue exports
    // In milliseconds: 30000 is half a minute.
    int32_t Delivery_TempoVerificacaoPedido = 0;  // ms between order passes
    QString Delivery_NomeBanco;
    QString Delivery_Usuario;
    QString Delivery_Senha;
    QString Delivery_TipoReserva;  // "VALOR" or "PORCENTAGEM"
    double Delivery_QtdReserva = 0;
    int32_t Delivery_DiasSemMovimentacaoNaoEnviar = 0;
};
