#pragma once
// Single columns of the shop's settings table, read and written on the calling
// thread's connection. The table is read as a single row: a read takes the first row
// the database returns, a write changes every row.

#include "DTO.Configuracao.h"
#include "vtDAO.h"

#include <memory>

// The two settings a restaurant item's stock exit may need.
struct TBaixaEstoqueRestaurante {
    bool Baixa = false;       // utilizarbaixaestoquerestaurante
    bool Composicao = false;  // utilizabaixaautomaticacomposicao
};

class TController_Configuracao {
public:
    static std::shared_ptr<vt::ivtDAO<TConfiguracao>> GetDao();

    // BaixaEstoqueRestaurante and BaixaComposicao in one read; an empty table raises
    // "Argument out of range".
    static TBaixaEstoqueRestaurante BaixaEstoqueRestauranteEComposicao();

    // The first row's column; an empty table raises "Argument out of range".
    static bool BaixaComposicao();
    static bool BaixaEstoqueRestaurante();
    static bool CalculaComissao();
    static QString CodigoFreteAutomatico();
    static double ComissaoPedido();
    static bool Fechamentoautomaticobalcao();
    static double Taxaentrega();
    static bool EmContingenciaForcada();
    static bool EstoqueNegativo();
    static bool GravarObsPedidoComandaMobile();
    static bool ImprimeGuiaTransfMesa();
    static bool ImprimirGuiaCancelamento();
    static QString InformacoesAdicionais();
    static QString InformacoesFisco();
    static bool MesaFuncionario();
    static bool PdvRecargaCelular();
    static bool PdvVisualizarImpressoes();
    static bool PermitirLancarItensMesaConta();
    static bool ProdBaixarDireto();
    static bool ProdutoAgrupadoTablet();
    static bool ReduzirIcmsBasePisCofins();
    static bool SequenciaUnificada();
    static bool TefIp();
    static bool UtilizarLocalizacaoRestaurante();
    static bool VenderReceitaProduto();
    static bool ZerarSequenciaDiaria();

    // Copies of the first row with only the columns of the NFC-e printout, or of the
    // product search, read; initial values when the table is empty.
    static std::unique_ptr<TConfiguracao> GetConfigDanfeNfce();
    static std::unique_ptr<TConfiguracao> getConfigLocalizaProduto();
    // The same with the delivery platform's settings and the daily-sequence
    // flags read; null when the table is empty (the platform is not run by
    // initial values).
    static std::unique_ptr<TConfiguracao> GetConfigDelivery();
    // The NFC-e logo of the first row, one character per byte (toLatin1 gives the
    // bytes back); empty when it is null or empty.
    static QString GetLogoDataString();

    // Writes to every row.
    static void SetContingenciaForcada(bool aValue);
    // Both daily-sequence flags (delivery and counter) in one statement.
    static void setZerarSequenciaDiaria(bool Zerar);
};
