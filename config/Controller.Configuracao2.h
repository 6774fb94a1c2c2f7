#pragma once
// Single columns of the second settings table, read and written on the calling
// thread's connection. The table is read as a single row: a read takes the first row
// the database returns, a write changes every row.

#include "DTO.Configuracao2.h"
#include "vtDAO.h"

#include <memory>

class TController_Configuracao2 {
public:
    static std::shared_ptr<vt::ivtDAO<TConfiguracao2>> GetDao();

    // A copy of the first row with how the delivery platform's orders and
    // catalogue are handled read; null when the table is empty (no mode, no
    // switch is made up).
    static std::unique_ptr<TConfiguracao2> GetConfigDelivery();

    // The first row's column; an empty table raises "Argument out of range".
    static int32_t GetCodCaixaIntegracao();
    static bool GetIntegracaoEtapaEmRota();
    static bool GetIntegracaoSolicitarEntregador();
    static int32_t GetIntegracaoPainelRefreshSeg();
    static bool GetIntegracaoDescontoComoPagamento();
    static int32_t GetIntegracaoCodFormaDesconto();
    static bool GetIntegracaoImpressaoLocalIntegrador();
    static bool GetIntegracaoImpressaoLocalPainel();
    static int32_t GetIntegracao_Credito();
    static int32_t GetIntegracao_Debito();
    static int32_t Getintegracao_online();
    static QString GuiaProducaoPdv();
    static QString IdentificacaoAcrescimo();
    static bool NaoImportarAcrescimoEntrega();
    static bool NaoImprimirComprovanteTef();
    static bool PdvConfirmaImpressaoTef();
    static bool PdvGuiaRetirada();
    static bool PdvQrCodeTefNaTela();
    static int32_t PdvTamanhoFonteProdutoCupom();
    static bool PerguntarImprimirComprovanteTef();
    static QString Tef_Codigoloja();
    static QString Tef_Ip();
    static int32_t AppCodCaixa();
    static bool App_InformarTelefoneClienteAberturaMesa();
    static QString App_PastaImagens();
    static bool App_restaurante_nomeaberturamesa();
    static bool AtivaRegrasReforma();
    static QString CaminhoCopiaXmlNfce();
    static bool ConferenciaPdv();
    static QString Entrega_Impressora_Promissoria();

    // The first row's column, false on any failure (empty table, lost connection).
    static bool Pdv_Alerta_Tela_Cheia();
    static bool TefSmartpos();

    // The first row's column; an empty table gives false or 0.
    static bool Rest_QuebrarLinhaObsItens();
    static double CashbackPorcentagemMaxima();
    static int32_t CashbackValidade();
    static bool cashback_balcao();
    static bool cashback_entrega();
    static bool cashback_mesa();
    static bool cashback_pdv();
    static bool cashback_pedido();

    // Every column of the first row; initial values when the table is empty.
    static std::unique_ptr<TConfiguracao2> GetConfig2();
    // The first row's integer column named by ACampo (a plain identifier, or this
    // raises); 0 for a blank name, without a statement, and for a name that is no
    // property. An empty table raises "Argument out of range".
    static int32_t GetIntegracaoPorCampo(const QString& ACampo);

    // Writes to every row. A name that maps no column writes nothing.
    static void SetIntegracao(const QString& ACampo, int32_t ACodFormaPagamento);
    static void SetCodCaixaIntegracao(int32_t ACodCaixa);
    static void SetIntegracaoEtapaEmRota(bool AExibir);
    static void SetIntegracaoSolicitarEntregador(bool ASolicitar);
    static void SetIntegracaoPainelRefreshSeg(int32_t ASegundos);
    static void SetIntegracaoDescontoComoPagamento(bool AAtivo);
    // The integrator's printing flag when AOrigemIntegrador, else the panel's.
    static void SetIntegracaoImpressaoLocal(bool AOrigemIntegrador, bool ALocal);
    static void setTef_Codigoloja(const QString& aValue);
    static void setTef_Ip(const QString& aValue);

    // Stamps Config2 and its row (by codconfiguracao) with the current date and time;
    // true once the statement ran.
    static bool AtualizaUltimaExportacaoApi(TConfiguracao2& Config2);
};
