/*
 * Answers the shop's settings from the local database, reading just the columns a caller needs.
 * Single-value getters are generated by macros: those made with EP_PRIMEIRA name one column and
 * one member, while the four made with EP_UNICA first look for values the thread already holds and
 * query only without them. The grouped getters select several columns in one read and hand the
 * caller an entity of its own. The setters pass their columns to a shared helper that writes them
 * to all rows.
 */
#include "Controller.Configuracao.h"
#include "Controller.ConfiguracaoUnica.h"
#include "Controller.LinhaUnica.h"

#include "DBComponents.h"
#include "vtConexaoLocal.h"

using vt::TCVWhere;
// For the getters of Controller.LinhaUnica.h.
using TControlador = TController_Configuracao;
using TLinha = TConfiguracao;

// Each getter asks for its own DAO, so the column list and rows of one do not mix with those of
// another. The connection is the one current at the time of the call, so a DAO should not be kept
// for use on another thread.
std::shared_ptr<vt::ivtDAO<TConfiguracao>> TController_Configuracao::GetDao()
{
    return vt::TvtDAO<TConfiguracao>::New(&vt::TConexaoLocal::Atual(), true);
}

// The arguments are the result type, the method as declared in the header, the column and the
// entity's member. The column is plain text the compiler cannot match against the member, so check
// the pair by hand: EmContingenciaForcada, for instance, goes with "contingenciaforcada" and
// ContingenciaForcada.
EP_PRIMEIRA(bool, CalculaComissao, "calculacomissao", Calculacomissao)
EP_PRIMEIRA(QString, CodigoFreteAutomatico, "codigofreteautomatico", CodigoFreteAutomatico)
EP_PRIMEIRA(double, ComissaoPedido, "comissaopedido", ComissaoPedido)
EP_PRIMEIRA(bool, Fechamentoautomaticobalcao, "fechamentoautomaticobalcao", Fechamentoautomaticobalcao)
EP_PRIMEIRA(double, Taxaentrega, "taxaentrega", Taxaentrega)
EP_PRIMEIRA(bool, EmContingenciaForcada, "contingenciaforcada", ContingenciaForcada)
EP_PRIMEIRA(bool, EstoqueNegativo, "estoquenegativo", EstoqueNegativo)
EP_PRIMEIRA(bool, GravarObsPedidoComandaMobile, "gravarobspedidocomandamobile", GravarObsPedidoComandaMobile)
EP_PRIMEIRA(bool, ImprimeGuiaTransfMesa, "imprimeguiatransfmesa", ImprimeGuiaTransfMesa)
EP_PRIMEIRA(bool, ImprimirGuiaCancelamento, "imprimirguiacancelamento", ImprimirGuiaCancelamento)
EP_PRIMEIRA(QString, InformacoesAdicionais, "informacoesadicionais", InformacoesAdicionais)
EP_PRIMEIRA(QString, InformacoesFisco, "informacoesfisco", InformacoesFisco)
EP_PRIMEIRA(bool, MesaFuncionario, "mesafuncionario", MesaFuncionario)
EP_PRIMEIRA(bool, PdvRecargaCelular, "pdvrecargacelular", PdvRecargaCelular)
EP_PRIMEIRA(bool, PdvVisualizarImpressoes, "pdvvisualizarimpressoes", PdvVisualizarImpressoes)
EP_PRIMEIRA(bool, PermitirLancarItensMesaConta, "permitirlancaritensmesaconta", PermitirLancarItensMesaConta)
EP_PRIMEIRA(bool, ProdBaixarDireto, "prodbaixardireto", ProdBaixarDireto)
EP_PRIMEIRA(bool, ProdutoAgrupadoTablet, "produtoagrupadotablet", ProdutoAgrupadoTablet)
EP_PRIMEIRA(bool, ReduzirIcmsBasePisCofins, "reduziricmsbasepiscofins", ReduzirIcmsBasePisCofins)
EP_PRIMEIRA(bool, TefIp, "tefip", TefIp)
EP_PRIMEIRA(bool, UtilizarLocalizacaoRestaurante, "utilizarlocalizacaorestaurante", Utilizarlocalizacaorestaurante)
EP_PRIMEIRA(bool, VenderReceitaProduto, "venderreceitaproduto", VenderReceitaProduto)

// The settings an order's writing reads again and again answer from the
// thread's single read while one is open (Controller.ConfiguracaoUnica.h).
#define EP_UNICA(Nome, coluna, Campo, Valor)                                                        \
    bool TController_Configuracao::Nome()                                                           \
    {                                                                                               \
        if (const auto* v = configuracaounica::Valores(&TValoresConfiguracao::TemConfiguracao))     \
            return v->Valor;                                                                        \
        return linhaunica::PrimeiraLinha(*GetDao(), QStringLiteral(coluna), &TConfiguracao::Campo); \
    }

EP_UNICA(BaixaComposicao, "utilizabaixaautomaticacomposicao", UtilizaBaixaAutomaticaComposicao, BaixaComposicao)
EP_UNICA(BaixaEstoqueRestaurante, "utilizarbaixaestoquerestaurante", UtilizarBaixaEstoqueRestaurante,
         BaixaEstoqueRestaurante)
EP_UNICA(SequenciaUnificada, "sequenciaunificada", SequenciaUnificada, SequenciaUnificada)
EP_UNICA(ZerarSequenciaDiaria, "zerarsequenciadiaria", ZerarSequenciaDiaria, ZerarSequenciaDiaria)

#undef EP_UNICA

TBaixaEstoqueRestaurante TController_Configuracao::BaixaEstoqueRestauranteEComposicao()
{
    // Valores gives null when it has nothing to answer with, and the table is read instead. The
    // result is filled by position, stock exit first and composition second; both are bool, so
    // swapping them would still compile.
    if (const auto* v = configuracaounica::Valores(&TValoresConfiguracao::TemConfiguracao))
        return {v->BaixaEstoqueRestaurante, v->BaixaComposicao};
    auto dao = GetDao();
    // Both columns come from the same read, so the pair is consistent even if another session
    // changes the settings meanwhile; two separate getters could see one before the change and one
    // after.
    dao->Campos({QStringLiteral("utilizarbaixaestoquerestaurante"), QStringLiteral("utilizabaixaautomaticacomposicao")})
        .Find(1);
    // Indexing is what raises the error on an empty table. The reference points into the DAO's
    // list, so dao has to live until the two flags have been copied into the result.
    const TConfiguracao& linha = dao->Itens()[0];
    return {linha.UtilizarBaixaEstoqueRestaurante, linha.UtilizaBaixaAutomaticaComposicao};
}

// Only the eleven columns listed are read. The entity's other members are not the stored settings,
// so a caller that needs another one must add its column here first.
std::unique_ptr<TConfiguracao> TController_Configuracao::GetConfigDanfeNfce()
{
    auto dao = GetDao();
    dao->Campos({QStringLiteral("pdvexibirdescontoacrescimoitem"), QStringLiteral("pdvimprimiemumalinha"),
                 QStringLiteral("pdvvisualizarimpressoes"), QStringLiteral("rel_largura"),
                 QStringLiteral("rel_margemtopo"), QStringLiteral("rel_margemfundo"),
                 QStringLiteral("rel_margemesquerda"), QStringLiteral("rel_margemdireita"),
                 QStringLiteral("rel_danfcasasdecimais"), QStringLiteral("rel_larguralogo"),
                 QStringLiteral("rel_algutalogo")})
        .Find(1);
    // The unique_ptr hands the row to the caller, who can keep it after dao is gone.
    return dao->First();
}

// The same partial read for the product search: five columns, with the other members of the entity
// left unread.
std::unique_ptr<TConfiguracao> TController_Configuracao::getConfigLocalizaProduto()
{
    auto dao = GetDao();
    dao->Campos({QStringLiteral("exibircodalternativoa"), QStringLiteral("exibircodalternativob"),
                 QStringLiteral("exibircodalternativoc"), QStringLiteral("perquisarporreferencia"),
                 QStringLiteral("trocarcaractereespecialcodigobarra")})
        .Find(0);
    return dao->First();
}

std::unique_ptr<TConfiguracao> TController_Configuracao::GetConfigDelivery()
{
    auto dao = GetDao();
    // The two daily-sequence flags and the unified one come along with the platform's settings, so
    // a delivery pass gets them all from one read.
    dao->Campos({QStringLiteral("codconfiguracao"), QStringLiteral("delivery_tempoverificacao"),
                 QStringLiteral("delivery_tempoverificacaopedido"), QStringLiteral("delivery_nomebanco"),
                 QStringLiteral("delivery_usuario"), QStringLiteral("delivery_senha"),
                 QStringLiteral("delivery_tiporeserva"), QStringLiteral("delivery_qtdreserva"),
                 QStringLiteral("delivery_diassemmovimentacaonaoenviar"), QStringLiteral("sequenciaunificada"),
                 QStringLiteral("zerarsequenciadiaria"), QStringLiteral("zerarsequenciadiariabalcao")})
        .Find(1);
    // First would give an entity with initial values for an empty table, which a caller could not
    // tell from stored settings, so the empty case is caught before it.
    if (dao->Itens().IsEmpty())
        return nullptr;
    return dao->First();
}

QString TController_Configuracao::GetLogoDataString()
{
    plat::TDBQuery q(&vt::TConexaoLocal::Atual());
    // There is no where or order clause: the row used is the first one the database returns.
    q.SetSQL(QStringLiteral("select pdvlogodanfe from configuracao"));
    q.Open();
    if (q.IsEmpty())
        return QString();
    // A picture's bytes are no UTF-8: each byte becomes one character, losslessly.
    const QByteArray logo = q.FieldByName(QStringLiteral("pdvlogodanfe")).Value().toByteArray();
    // Latin-1 maps bytes 0 to 255 to the characters with the same numbers. The byte 0x89 that
    // opens a PNG becomes U+0089, while decoding it as UTF-8 would put a replacement character
    // there and lose it. A null column arrives as an empty array and gives an empty string.
    return logo.isEmpty() ? QString() : QString::fromLatin1(logo);
}

// Writes the column that EmContingenciaForcada reads.
void TController_Configuracao::SetContingenciaForcada(bool aValue)
{
    linhaunica::GravaEmTodas(*GetDao(), vt::CamposValor(vt::CampoValor(QStringLiteral("contingenciaforcada"), aValue,
                                                                        TCVWhere::twIgual)));
}

// The two flags are written together because ZerarSequenciaDiaria answers from the first column
// alone, while GetConfigDelivery loads both; writing just one would let the delivery and counter
// sequences follow different rules.
void TController_Configuracao::setZerarSequenciaDiaria(bool Zerar)
{
    linhaunica::GravaEmTodas(
        *GetDao(), vt::CamposValor(vt::CampoValor(QStringLiteral("zerarsequenciadiaria"), Zerar, TCVWhere::twIgual),
                                   vt::CampoValor(QStringLiteral("zerarsequenciadiariabalcao"), Zerar, TCVWhere::twIgual)));
}
