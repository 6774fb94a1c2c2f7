// A delivery or counter sale as one dashboard movement: its header, its main
// items (add-ons folded into their parent's Acrescimo) and its payments.
#include "uDashboardSync.Payloads.h"

#include "Controller.Entrega.h"
#include "DTO.Entrega.h"
#include "DTO.PagamentoParcial.h"
#include "DTO.ProdutoEntrega.h"
#include "TextoAscii.h"
#include "uDashboardSync.Extras.h"
#include "uDashboardSync.h"
#include "vtException.h"

#include <map>

// Reads one delivery with its items and payments and turns them into a payload for the queue.
// ConstruirPayloadEntrega first derives the issuer, the origin and the IMEI, since all three go
// into the integration key. The header is filled next, because items and payments take the
// employee and the IMEI from it when they have none of their own. Status and closed flag come from
// the same small functions, so they agree. Nothing is read for a code of 0 or less or while the
// sync is off.
void TDashboardSync::EnfileirarEntrega(int32_t CodEntrega, const QString& Operacao)
{
    if (CodEntrega <= 0 || !DashboardSyncHabilitadoOperacao())
        return;
    const QString contexto = QStringLiteral("EnfileirarEntrega %1 %2").arg(CodEntrega).arg(Operacao);
    // Capturing by reference is fine here: the builder runs before this call returns.
    EnfileirarConstruidoDashboard(contexto, [&] { return ConstruirPayloadEntrega(CodEntrega, Operacao); });
}

// The order of the tests decides: a delivery with both IngressoApp and Ficha set is INGRESSO. Tipo
// counts only when no flag is set, and a blank or unknown Tipo ends as BALCAO.
QString ObterOrigemEntrega(const TEntrega& Entrega)
{
    if (Entrega.IngressoApp)
        return QStringLiteral("INGRESSO");
    if (Entrega.Ficha || Entrega.Fichaapp)
        return QStringLiteral("FICHA");
    if (TextoMaiusculo(Entrega.Tipo) == QLatin1String("ENTREGA"))
        return QStringLiteral("ENTREGA");
    return QStringLiteral("BALCAO");
}

// These two origins count as closed whatever the delivery's own Status or Fechada says.
bool OrigemEntregaSempreFechada(const QString& Origem)
{
    const QString o = TextoMaiusculo(Origem);
    return o == QLatin1String("FICHA") || o == QLatin1String("INGRESSO");
}

bool EntregaCanceladaDashboard(const TEntrega& Entrega)
{
    const QString s = TextoMaiusculo(Entrega.Status);
    return s == QLatin1String("CANCELADA") || s == QLatin1String("CANCELADO");
}

// A cancelled delivery counts as closed too, so the header can carry Cancelado and Fechado
// together. A FICHA with Status "ABERTA" is also closed.
bool EntregaFechadaDashboard(const TEntrega& Entrega, const QString& Origem)
{
    if (EntregaCanceladaDashboard(Entrega) || Entrega.Fechada || OrigemEntregaSempreFechada(Origem))
        return true;
    const QString s = TextoMaiusculo(Entrega.Status);
    return s == QLatin1String("FECHADA") || s == QLatin1String("FECHADO");
}

QString ObterStatusMovimentoEntrega(const TEntrega& Entrega, const QString& Origem)
{
    // Must be tested before the closed case: EntregaFechadaDashboard is also true for cancelled
    // deliveries and would report them as FECHADA.
    if (EntregaCanceladaDashboard(Entrega))
        return QStringLiteral("CANCELADA");
    if (EntregaFechadaDashboard(Entrega, Origem))
        return QStringLiteral("FECHADA");
    const QString s = TextoMaiusculo(Entrega.Status);
    // Other statuses pass through in upper case, "em preparo" as "EM PREPARO"; a blank one becomes
    // ABERTA.
    return s.isEmpty() ? QStringLiteral("ABERTA") : s;
}

// The delivery's own IMEI comes first, then the first item that has one, then the first payment,
// then the register's fallback. Either list may be null and is then skipped.
QString ObterImeiEntrega(const TEntrega& Entrega, const vt::TObjectList<TProdutoEntrega>* Itens,
                         const vt::TObjectList<TPagamentoParcial>* Pagamentos)
{
    QString imei = plat::Apara(Entrega.Imei);
    if (!imei.isEmpty())
        return imei;
    if (Itens)
        for (const TProdutoEntrega& i : *Itens)
            if (!(imei = plat::Apara(i.Imei)).isEmpty())
                return imei;
    if (Pagamentos)
        for (const TPagamentoParcial& p : *Pagamentos)
            if (!(imei = plat::Apara(p.Imei)).isEmpty())
                return imei;
    return ObterImeiFallback(Entrega.Codcaixa);
}

// With no issuer, IMEI "CAIXA2", origin BALCAO, app order 0 and delivery 57 the key is
// ":CAIXA2:BALCAO:0:57". A change in any of the five parts gives another key, so the rules that
// derive origin and IMEI affect it too.
QString ConstruirChaveEntrega(const TEntrega& Entrega, const QString& Origem, const QString& CnpjEmitente,
                              const QString& Imei)
{
    // One arg call with all the values replaces the markers in a single pass, so a "%1" inside a
    // value is not expanded.
    return QStringLiteral("%1:%2:%3:%4:%5")
        .arg(CnpjEmitente, Imei, Origem, QString::number(Entrega.Codpedidoapp), QString::number(Entrega.Codentrega));
}

QString CriarExtrasEntrega(const TEntrega& Entrega)
{
    return TExtrasDashboard()
        .Numero("codentrega", Entrega.Codentrega)
        .Numero("codpedidoapp", Entrega.Codpedidoapp)
        .Numero("codmovimentoapp", Entrega.Codmovimentoapp)
        .Booleano("ficha", Entrega.Ficha)
        .Booleano("fichaapp", Entrega.Fichaapp)
        .Booleano("ingressoapp", Entrega.IngressoApp)
        .Texto("entregador", Entrega.Entregador.GetValueOrDefault())
        .Texto("endereco", Entrega.Endereco.GetValueOrDefault())
        .Json();
}

QString CriarExtrasItemEntrega(const TProdutoEntrega& Item)
{
    return TExtrasDashboard()
        .Numero("codapp", Item.Codapp)
        .Numero("codpedidoapp", Item.Codpedidoapp)
        .Numero("sequenciaapp", Item.Sequenciaapp)
        .Numero("sequenciaacrescimo", Item.Sequenciaacrescimo)
        .Numero("qtdficha", Item.QtdFicha.GetValueOrDefault())
        .Texto("statusentrega", Item.StatusEntrega)
        .Json();
}

namespace {

// Writes the movement's header from the delivery. Origem, Cnpj and Imei arrive already derived, so
// the key and the separate fields hold the same values.
void PreencherCabecalho(TDashboardMovimento& m, const TEntrega& e, const QString& Operacao, const QString& Origem,
                        const QString& Cnpj, const QString& Imei)
{
    const bool cancelada = EntregaCanceladaDashboard(e);
    m.Chave_integracao = ConstruirChaveEntrega(e, Origem, Cnpj, Imei);
    m.Origem = Origem;
    m.Operacao = TextoMaiusculo(Operacao);
    m.Tipo = Origem;
    m.Status_movimento = ObterStatusMovimentoEntrega(e, Origem);
    m.Cnpj_emitente = Cnpj;
    m.Imei = Imei;
    m.Cod_movimento_app = e.Codpedidoapp;
    m.Cod_movimento_acumulado = ValorIntOpcional(e.Codmovimentoacumulado);
    m.Cod_caixa = ValorIntOpcional(e.Codcaixa);
    m.Cod_funcionario = ValorIntOpcional(e.CodFuncionario);
    m.Funcionario = e.Funcionario;
    m.Cod_cliente = ValorIntOpcional(e.Codcliente);
    m.Cliente = e.Cliente.GetValueOrDefault();
    m.Cod_movimento_local = ValorStringId(e.Codpedidoapp);
    m.Cod_movimento_servidor = ValorStringId(e.Codentrega);
    m.Cod_venda = ValorIntOpcional(e.CodVenda);
    m.Cod_mesa = vt::Nullable<int32_t>();
    m.Cod_pedido = vt::Nullable<int32_t>();
    m.Sequencia = e.Sequencia;
    // The time this payload is built, not the time the delivery was opened or closed.
    m.Data_snapshot = ValorDateTimeOpcional(vt::Now());
    m.Data_abertura = ValorDateTimeOpcional(e.Datahorasolicitacao);
    m.Data_fechamento = ValorDateTimeOpcional(e.Datahorafechamento);
    // A cancelled delivery has no time of its own for that here: its closing time is used, and
    // stays null if there is none.
    m.Data_cancelamento = cancelada ? ValorDateTimeOpcional(e.Datahorafechamento) : vt::Nullable<vt::TDateTime>();
    m.Total_produtos = e.Totalprodutos;
    m.Taxa_entrega = e.Taxaentrega;
    // The fee is included here and also stands alone in Taxa_entrega: a surcharge of 2 and a fee
    // of 5 give Taxa_entrega 5 and Acrescimo 7. Adding both fields would count the fee twice.
    m.Acrescimo = e.AcrescimoEntrega + e.Taxaentrega;
    m.Desconto = e.DescontoEntrega;
    m.Total_geral = e.Taxatotalgeral;
    m.Troco = e.Troco;
    m.Cancelado = cancelada;
    m.Fechado = EntregaFechadaDashboard(e, Origem);
    m.Observacoes = e.Observacoes;
    m.Extras = CriarExtrasEntrega(e);
}

// Needs m already filled, since the employee and the fallback IMEI come from it.
void PreencherItem(TDashboardMovimentoItem& d, const TProdutoEntrega& i, const std::map<int32_t, double>& acrescimos,
                   const TDashboardMovimento& m)
{
    d.Sequencia = i.Sequencia;
    d.Cod_produto = i.Codproduto;
    d.Cod_grupo = ValorIntOpcional(i.Codgrupo);
    d.Grupo = plat::Apara(i.Grupo);
    d.Descricao = i.Descricao;
    d.Quantidade = i.Quantidade;
    d.Valor_unitario = i.Valorunitario;
    d.Valor_total = i.Valortotal;
    d.Desconto = 0.0;
    // Looked up by the item's own Sequencia, which add-on rows name in Sequenciaacrescimo.
    // Valor_total stays the item's own total, without the add-ons.
    const auto a = acrescimos.find(i.Sequencia);
    d.Acrescimo = a == acrescimos.end() ? 0.0 : a->second;
    d.Observacao = i.Observacoes;
    d.Situacao = i.StatusEntrega;
    d.Cancelado = i.Cancelado;
    d.Cod_funcionario = m.Cod_funcionario;
    d.Funcionario = m.Funcionario;
    const QString imei = plat::Apara(i.Imei);
    d.Imei = imei.isEmpty() ? m.Imei : imei;
    d.Unidade = QString();
    d.Extras = CriarExtrasItemEntrega(i);
}

}  // namespace

std::unique_ptr<TDashboardMovimentoPayload> ConstruirPayloadEntrega(int32_t CodEntrega, const QString& Operacao)
{
    auto payload = std::make_unique<TDashboardMovimentoPayload>();
    const std::unique_ptr<TEntrega> entrega = TController_Entrega::Get(CodEntrega);
    // Raising here sends nothing: EnfileirarConstruidoDashboard catches it and logs it with the
    // delivery's code and operation.
    if (!entrega || entrega->Codentrega < 1)
        throw plat::Exception(QStringLiteral("Entrega nao localizada para dashboard"));
    const auto itens = TController_Entrega::GetProdutos(CodEntrega, true, true);
    const auto pagamentos = TController_Entrega::GetPagamentos(CodEntrega, true);

    const QString cnpj = ObterCnpjEmitente();
    const QString origem = ObterOrigemEntrega(*entrega);
    const QString imei = ObterImeiEntrega(*entrega, itens.get(), pagamentos.get());

    TDashboardMovimento& m = *payload->Movimento();
    PreencherCabecalho(m, *entrega, Operacao, origem, cnpj, imei);

    // An add-on row adds its total to its parent item; a cancelled one adds 0.
    std::map<int32_t, double> acrescimos;
    // A full pass before any item is built, so an add-on listed ahead of its parent still counts.
    // For item 1 with add-ons of 4 and 3, the second cancelled, acrescimos[1] is 4.
    for (const TProdutoEntrega& i : *itens)
        if (i.Sequenciaacrescimo >= 1)
            acrescimos[i.Sequenciaacrescimo] += i.Cancelado ? 0.0 : i.Valortotal;
    for (const TProdutoEntrega& i : *itens) {
        // Add-ons get no row of their own; their value is already in the parent's Acrescimo.
        if (i.Sequenciaacrescimo > 0)
            continue;
        auto novo = std::make_unique<TDashboardMovimentoItem>();
        PreencherItem(*novo, i, acrescimos, m);
        payload->Itens()->Add(std::move(novo));
    }
    AdicionarPagamentosParciais(*payload, *pagamentos, imei);
    return payload;
}
