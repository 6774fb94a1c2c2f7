/*
 * Reads and writes single columns of the configuracao2 row through a dao on the calling thread's
 * connection. A getter names a column for the statement and the member that receives it; the
 * macros generate the plain ones, and the rest are written out because they treat failures, an
 * empty table or an open scope differently. IdentificacaoAcrescimo and Rest_QuebrarLinhaObsItens
 * answer from the thread's TConfiguracaoUnica read when there is one, while the other getters go
 * to the database on each call. The setters share GravaEmTodas, which drops that scoped read
 * before its UPDATE, so the next ask sees the new value.
 */
#include "Controller.Configuracao2.h"
#include "Controller.ConfiguracaoUnica.h"
#include "Controller.LinhaUnica.h"

#include "vtConexaoLocal.h"
#include "vtDateTime.h"
#include "vtRTTI.h"

using vt::TCVWhere;
// For the getters of Controller.LinhaUnica.h.
using TControlador = TController_Configuracao2;
using TLinha = TConfiguracao2;

namespace {

// Swallows every exception, the empty table's raise included, so the caller cannot tell a stored
// false from a read that failed. Fit only for switches where false is an acceptable answer in both
// cases.
bool PrimeiraLinhaOuFalso(const QString& coluna, bool TConfiguracao2::*campo)
{
    try {
        // The temporary dao lives to the end of this expression, and the value is returned by
        // copy, so nothing refers to the row afterwards.
        return linhaunica::PrimeiraLinha(*TController_Configuracao2::GetDao(), coluna, campo);
    } catch (...) {
        return false;
    }
}

// V is deduced from the argument, so an int32_t, a bool and a QString each reach CampoValor with
// their own type.
template <typename V>
void GravaEmTodas(const QString& coluna, const V& valor)
{
    // twIgual makes the pair an assignment here. The condition, codconfiguracao >= 0, is added by
    // linhaunica::GravaEmTodas.
    linhaunica::GravaEmTodas(*TController_Configuracao2::GetDao(),
                             vt::CamposValor(vt::CampoValor(coluna, valor, TCVWhere::twIgual)));
}

} // namespace

std::shared_ptr<vt::ivtDAO<TConfiguracao2>> TController_Configuracao2::GetDao()
{
    // Atual() is asked on each call, so the dao gets the connection of the thread that calls. Do
    // not keep a dao to use it from another thread.
    return vt::TvtDAO<TConfiguracao2>::New(&vt::TConexaoLocal::Atual(), true);
}

std::unique_ptr<TConfiguracao2> TController_Configuracao2::GetConfigDelivery()
{
    auto dao = GetDao();
    // A column that the delivery code needs must be in this list: one left out is not selected,
    // and its member would pass for a setting that was read.
    dao->Campos({QStringLiteral("codconfiguracao"), QStringLiteral("delivery_usar_restaurante"),
                 QStringLiteral("delivery_nao_atualizar_produtos"), QStringLiteral("delivery_nao_atualizar_pedidos"),
                 QStringLiteral("identificacaoacrescimo"), QStringLiteral("importaraberto"),
                 QStringLiteral("importaremandamento"), QStringLiteral("importarfinalizado"),
                 QStringLiteral("importardositeesalvarcomofechada"),
                 QStringLiteral("zerasequenciadiariadeliveryerestaurante"),
                 QStringLiteral("naoimprimirimportacaodelivery")})
        .Find(1);
    // Checked before First(), which on an empty table would hand out a copy holding initial values
    // instead of null.
    if (dao->Itens().IsEmpty())
        return nullptr;
    return dao->First();
}

// The string chooses what is selected and the last argument which member is returned, and nothing
// checks that they match: a wrong pair compiles and returns a member that was not loaded. The
// first line, for example, selects "codcaixaintegracao" and returns Codcaixaintegracao as
// GetCodCaixaIntegracao(). The member's value converts implicitly to the getter's type, so keep
// those two types equal as well.
EP_PRIMEIRA(int32_t, GetCodCaixaIntegracao, "codcaixaintegracao", Codcaixaintegracao)
EP_PRIMEIRA(bool, GetIntegracaoEtapaEmRota, "integracao_etapa_em_rota", Integracao_Etapa_Em_Rota)
EP_PRIMEIRA(bool, GetIntegracaoSolicitarEntregador, "integracao_solicitar_entregador", Integracao_Solicitar_Entregador)
EP_PRIMEIRA(int32_t, GetIntegracaoPainelRefreshSeg, "integracao_painel_refresh_seg", Integracao_Painel_Refresh_Seg)
EP_PRIMEIRA(bool, GetIntegracaoDescontoComoPagamento, "integracao_desconto_como_pagamento",
            Integracao_Desconto_Como_Pagamento)
EP_PRIMEIRA(int32_t, GetIntegracaoCodFormaDesconto, "integracao_codforma_desconto", Integracao_CodForma_Desconto)
EP_PRIMEIRA(bool, GetIntegracaoImpressaoLocalIntegrador, "integracao_impressao_local_integrador",
            Integracao_Impressao_Local_Integrador)
EP_PRIMEIRA(bool, GetIntegracaoImpressaoLocalPainel, "integracao_impressao_local_painel",
            Integracao_Impressao_Local_Painel)
EP_PRIMEIRA(int32_t, GetIntegracao_Credito, "integracao_credito", Integracao_Credito)
EP_PRIMEIRA(int32_t, GetIntegracao_Debito, "integracao_debito", Integracao_Debito)
EP_PRIMEIRA(int32_t, Getintegracao_online, "integracao_online", Integracao_Online)
EP_PRIMEIRA(QString, GuiaProducaoPdv, "guiaproducaopdv", GuiaProducaoPdv)
EP_PRIMEIRA(bool, NaoImportarAcrescimoEntrega, "naoimportaracrescimoentrega", NaoImportarAcrescimoEntrega)
EP_PRIMEIRA(bool, NaoImprimirComprovanteTef, "naoimprimircomprovantetef", NaoImprimirComprovanteTef)
EP_PRIMEIRA(bool, PdvConfirmaImpressaoTef, "pdvconfirmaimpressaotef", PdvConfirmaImpressaoTef)
EP_PRIMEIRA(bool, PdvGuiaRetirada, "pdvguiaretirada", PdvGuiaRetirada)
EP_PRIMEIRA(bool, PdvQrCodeTefNaTela, "pdvqrcodetefnatela", PdvQrCodeTefNaTela)
EP_PRIMEIRA(int32_t, PdvTamanhoFonteProdutoCupom, "pdvtamanhofonteprodutocupom", PdvTamanhoFonteProdutoCupom)
EP_PRIMEIRA(bool, PerguntarImprimirComprovanteTef, "perguntarimprimircomprovantetef", PerguntarImprimirComprovanteTef)
EP_PRIMEIRA(QString, Tef_Codigoloja, "tef_codigoloja", Tef_Codigoloja)
EP_PRIMEIRA(QString, Tef_Ip, "tef_ip", Tef_Ip)
EP_PRIMEIRA(int32_t, AppCodCaixa, "app_codcaixa", App_Codcaixa)
EP_PRIMEIRA(bool, App_InformarTelefoneClienteAberturaMesa, "app_informartelefoneclienteaberturamesa",
            App_InformarTelefoneClienteAberturaMesa)
EP_PRIMEIRA(QString, App_PastaImagens, "app_pastaimagens", app_pastaimagens)
EP_PRIMEIRA(bool, App_restaurante_nomeaberturamesa, "app_restaurante_nomeaberturamesa",
            App_Restaurante_NomeAberturaMesa)
EP_PRIMEIRA(bool, AtivaRegrasReforma, "ativaregrasreforma", AtivaRegrasReforma)
EP_PRIMEIRA(QString, CaminhoCopiaXmlNfce, "caminhocopiaxmlnfce", CaminhoCopiaXmlNfce)
EP_PRIMEIRA(bool, ConferenciaPdv, "conferenciapdv", ConferenciaPdv)
EP_PRIMEIRA(QString, Entrega_Impressora_Promissoria, "entrega_impressora_promissoria", entrega_impressora_promissoria)

bool TController_Configuracao2::Pdv_Alerta_Tela_Cheia()
{
    return PrimeiraLinhaOuFalso(QStringLiteral("pdv_alerta_tela_cheia"), &TConfiguracao2::Pdv_Alerta_Tela_Cheia);
}

bool TController_Configuracao2::TefSmartpos()
{
    return PrimeiraLinhaOuFalso(QStringLiteral("tefsmartpos"), &TConfiguracao2::tefsmartpos);
}

// These read the member off First()'s copy, whereas EP_PRIMEIRA indexes Itens()[0]. Moving a line
// from one macro to the other changes what callers get from an empty table: a default or a raise.
EP_COPIA(double, CashbackPorcentagemMaxima, "cashbackporcentagemmaxima", CashbackPorcentagemMaxima)
EP_COPIA(int32_t, CashbackValidade, "cashbackvalidade", CashbackValidade)
EP_COPIA(bool, cashback_balcao, "cashback_balcao", Cashback_Balcao)
EP_COPIA(bool, cashback_entrega, "cashback_entrega", Cashback_Entrega)
EP_COPIA(bool, cashback_mesa, "cashback_mesa", Cashback_Mesa)
EP_COPIA(bool, cashback_pdv, "cashback_pdv", Cashback_Pdv)
EP_COPIA(bool, cashback_pedido, "cashback_pedido", Cashback_Pedido)

// Both answer from the thread's single read while one is open
// (Controller.ConfiguracaoUnica.h).
QString TController_Configuracao2::IdentificacaoAcrescimo()
{
    // Null here means only that no scope is open. With a scope and no configuracao2 row, Valores
    // raises by itself, as the direct read below does.
    if (const auto* v = configuracaounica::Valores(&TValoresConfiguracao::TemConfiguracao2))
        return v->IdentificacaoAcrescimo;
    return linhaunica::PrimeiraLinha(*GetDao(), QStringLiteral("identificacaoacrescimo"),
                                     &TConfiguracao2::IdentificacaoAcrescimo);
}

bool TController_Configuracao2::Rest_QuebrarLinhaObsItens()
{
    // Without a row, the copy's initial value.
    if (const TValoresConfiguracao* v = configuracaounica::Valores())
        return v->TemConfiguracao2 && v->Rest_QuebrarLinhaObsItens;
    // Reached only without an open scope. An empty table gives false on both paths, so the answer
    // does not depend on whether a scope is open.
    return linhaunica::CopiaDaPrimeira(*GetDao(), QStringLiteral("rest_quebrarlinhaobsitens"),
                                       &TConfiguracao2::Rest_QuebrarLinhaObsItens);
}

std::unique_ptr<TConfiguracao2> TController_Configuracao2::GetConfig2()
{
    auto dao = GetDao();
    // No Campos call, so the whole row is read. The copy belongs to the caller and outlives the
    // dao; unlike GetConfigDelivery's result, it does not reveal that the table was empty.
    dao->Find(1);
    return dao->First();
}

// ACampo is resolved twice: to a column name for the statement, and to a property that takes the
// value off the loaded row.
int32_t TController_Configuracao2::GetIntegracaoPorCampo(const QString& ACampo)
{
    // Trimming serves this test only; the name goes on as it was given.
    if (ACampo.trimmed().isEmpty())
        return 0;
    // The name goes into the statement: the mapper's column check refuses anything
    // but a mapped name or a plain identifier.
    const QString coluna = vt::TvtRTTIBase(TConfiguracao2::StaticClassInfo(), true).GetNomeCampo(ACampo);
    auto dao = GetDao();
    dao->Campos({coluna}).Find(1);
    // A reference into the dao's own list, so dao must stay alive until the value is taken. An
    // empty table raises here, before the property lookup, even for a name that is no property.
    const TConfiguracao2& linha = dao->Itens()[0];
    const vt::PropInfo* p = TConfiguracao2::StaticClassInfo().property(ACampo);
    return p ? p->getValue(linha).toInt32() : 0;
}

// The one setter whose column name comes from the caller. The open scope's values are dropped even
// when the name maps no column and nothing is written.
void TController_Configuracao2::SetIntegracao(const QString& ACampo, int32_t ACodFormaPagamento)
{
    GravaEmTodas(ACampo, ACodFormaPagamento);
}

void TController_Configuracao2::SetCodCaixaIntegracao(int32_t ACodCaixa)
{
    GravaEmTodas(QStringLiteral("codcaixaintegracao"), ACodCaixa);
}

void TController_Configuracao2::SetIntegracaoEtapaEmRota(bool AExibir)
{
    GravaEmTodas(QStringLiteral("integracao_etapa_em_rota"), AExibir);
}

void TController_Configuracao2::SetIntegracaoSolicitarEntregador(bool ASolicitar)
{
    GravaEmTodas(QStringLiteral("integracao_solicitar_entregador"), ASolicitar);
}

void TController_Configuracao2::SetIntegracaoPainelRefreshSeg(int32_t ASegundos)
{
    GravaEmTodas(QStringLiteral("integracao_painel_refresh_seg"), ASegundos);
}

void TController_Configuracao2::SetIntegracaoDescontoComoPagamento(bool AAtivo)
{
    GravaEmTodas(QStringLiteral("integracao_desconto_como_pagamento"), AAtivo);
}

void TController_Configuracao2::SetIntegracaoImpressaoLocal(bool AOrigemIntegrador, bool ALocal)
{
    // One flag is written and the other keeps its value: (true, false) stores false in
    // integracao_impressao_local_integrador and leaves the panel's column alone.
    GravaEmTodas(AOrigemIntegrador ? QStringLiteral("integracao_impressao_local_integrador")
                                   : QStringLiteral("integracao_impressao_local_painel"),
                 ALocal);
}

void TController_Configuracao2::setTef_Codigoloja(const QString& aValue)
{
    GravaEmTodas(QStringLiteral("tef_codigoloja"), aValue);
}

void TController_Configuracao2::setTef_Ip(const QString& aValue)
{
    GravaEmTodas(QStringLiteral("tef_ip"), aValue);
}

bool TController_Configuracao2::AtualizaUltimaExportacaoApi(TConfiguracao2& Config2)
{
    Config2.UltimaExportacaoImportacaoApi = vt::Now();
    // The row is found by Config2's key, so Config2 must come from a read that included
    // codconfiguracao, as GetConfigDelivery and GetConfig2 do. The scoped read does not hold this
    // column, so nothing has to be forgotten.
    GetDao()->Update(
        vt::CamposValor(vt::CampoValor(QStringLiteral("ultimaexportacaoimportacaoapi"), vt::Now(), TCVWhere::twIgual)),
        vt::CamposValor(vt::CampoValor(QStringLiteral("codconfiguracao"), Config2.CodConfiguracao, TCVWhere::twIgual)));
    return true;
}
