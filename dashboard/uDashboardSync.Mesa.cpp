// A restaurant table's order as one dashboard movement: its header, its main
// items (add-ons folded into their parent's Acrescimo) and its payments.
#include "uDashboardSync.Payloads.h"

#include "Controller.Configuracao2.h"
#include "Controller.Mesa.h"
#include "DTO.Mesa.h"
#include "DTO.PagamentoParcial.h"
#include "DTO.Pedido.h"
#include "DTO.ProdutoPedido.h"
#include "TextoAscii.h"
#include "uDashboardSync.Extras.h"
#include "uDashboardSync.h"
#include "vtException.h"
#include "vtFormatSettings.h"

#include <map>

// Without a table code, an order code or the operation sync switched on, the call ends before
// anything is read. Past that point a failed build, such as an order that is not found, is logged
// under the context text and does not reach the caller.
void TDashboardSync::EnfileirarMesa(int32_t CodMesa, int32_t CodPedido, const QString& Operacao)
{
    if (CodMesa <= 0 || CodPedido <= 0 || !DashboardSyncHabilitadoOperacao())
        return;
    // Table 5, order 120 and operation "X" give "EnfileirarMesa 5/120 X".
    const QString contexto = QStringLiteral("EnfileirarMesa %1/%2 %3").arg(CodMesa).arg(CodPedido).arg(Operacao);
    // The lambda borrows the parameters by reference, so it has to run before this method returns.
    EnfileirarConstruidoDashboard(contexto, [&] { return ConstruirPayloadMesa(CodMesa, CodPedido, Operacao); });
}

// Each source has its own try block, so a session lookup that throws still leaves the
// configuration to be asked, and a failure there ends in 0. Callers can therefore build a movement
// without any register.
int32_t ObterCodCaixaAtual()
{
    int32_t codCaixa = 0;
    try {
        codCaixa = ObterCampoInteiroDataSet(QStringLiteral("QCaixa"), QStringLiteral("codcaixa"));
    } catch (...) {
        codCaixa = 0;
    }
    // A session that answers 0 is handled like one that failed: the configuration decides.
    if (codCaixa > 0)
        return codCaixa;
    try {
        return TController_Configuracao2::AppCodCaixa();
    } catch (...) {
        return 0;
    }
}

// A register recorded on a payment wins over the one in use now. Payments with registers 0, 3 and
// 7 give 3; a null or empty list, or one with no register above 0, goes to the current register.
int32_t ObterCodCaixaMesa(const vt::TObjectList<TPagamentoParcial>* Pagamentos)
{
    if (Pagamentos)
        for (const TPagamentoParcial& p : *Pagamentos)
            if (p.Codcaixa > 0)
                return p.Codcaixa;
    return ObterCodCaixaAtual();
}

// Payments are asked before items, and the first IMEI that is not blank is returned trimmed. The
// result becomes part of the movement's integration key, so changing the order of the sources
// changes the keys.
QString ObterImeiMesa(const vt::TObjectList<TPagamentoParcial>* Pagamentos,
                      const vt::TObjectList<TProdutoPedido>* Itens, int32_t CodCaixa)
{
    QString imei;
    if (Pagamentos)
        for (const TPagamentoParcial& p : *Pagamentos)
            if (!(imei = plat::Apara(p.Imei)).isEmpty())
                return imei;
    if (Itens)
        for (const TProdutoPedido& i : *Itens)
            if (!(imei = plat::Apara(i.Imei)).isEmpty())
                return imei;
    return ObterImeiFallback(CodCaixa);
}

// Order 57 with IMEI "CAIXA3" ends in ":CAIXA3:MESA:57". The three texts are filled in by a single
// arg call, so a percent sign inside one of them is not taken for a placeholder.
QString ConstruirChaveMesa(int32_t CodPedido, const QString& CnpjEmitente, const QString& Imei)
{
    return QStringLiteral("%1:%2:MESA:%3").arg(CnpjEmitente, Imei, QString::number(CodPedido));
}

// Cancellation is tested first, so an order both cancelled and closed reports CANCELADA.
QString ObterStatusMovimentoMesa(const TPedido& Pedido)
{
    if (Pedido.Cancelado)
        return QStringLiteral("CANCELADA");
    if (Pedido.Fechado)
        return QStringLiteral("FECHADA");
    return QStringLiteral("ABERTA");
}

// Matches the fragment in any letter case, so "Cancelado" and "CANCELADA" both count; an empty
// situation does not.
bool ItemMesaCancelado(const TProdutoPedido& Item)
{
    return TextoMaiusculo(Item.Situacao).contains(QLatin1String("CANCEL"));
}

namespace {

// The table's text when it holds more than blanks, else the order's.
const QString& DaMesaOuDoPedido(const QString& DaMesa, const QString& DoPedido)
{
    // Blanks matter only for the choice: the chosen text is returned untrimmed. It is a reference
    // to one of the arguments, which must outlive its use.
    return plat::Apara(DaMesa).isEmpty() ? DoPedido : DaMesa;
}

}  // namespace

QString CriarExtrasMesa(const TMesa& Mesa, const TPedido& Pedido)
{
    return TExtrasDashboard()
        .Numero("codmesa", Mesa.Codmesa)
        .Texto("nome_mesa", Mesa.Nome)
        .Texto("status_mesa", Mesa.Status)
        .Booleano("fecharmesa", Mesa.Fecharmesa)
        .Texto("nome_mesa_cliente", DaMesaOuDoPedido(Mesa.Nomecliente, Pedido.NomeMesaCliente))
        .Texto("nome_cliente2", DaMesaOuDoPedido(Mesa.NomeCliente2, Pedido.NomeCliente2))
        .Texto("telefone_cliente", DaMesaOuDoPedido(Mesa.TelefoneCliente, Pedido.TelefoneCliente))
        .Numero("numpessoas", Mesa.Numpessoas > 0 ? Mesa.Numpessoas : Pedido.Numpessoas)
        .Numero("qtdrodizio", Pedido.QtdRodizio)
        .Texto("localizacao", Pedido.Localizacao)
        .Json();
}

// The insertion time is the only optional member; the others are added even when 0 or empty.
QString CriarExtrasItemMesa(const TProdutoPedido& Item)
{
    TExtrasDashboard extras;
    extras.Numero("sequenciaapp", Item.Sequenciaapp)
        .Numero("sequenciaacrescimo", Item.Sequenciaacrescimo)
        .Texto("referencia", Item.Referencia)
        .Texto("prioridade", Item.Prioridade)
        .Numero("codmesaorigem", Item.Codmesaorigem)
        .Texto("motivocancelamento", Item.MotivoCancelamento);
    // An item without its insertion time carries no member for it.
    if (Item.Datahorainsercao.value > 0)
        extras.Texto("datahorainsercao", vt::FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"),
                                                            Item.Datahorainsercao.value,
                                                            vt::FormatSettings::regional()));
    return extras.Json();
}

namespace {

// The customer's name as the order and the table know it, the first that holds
// more than blanks; else the name the table was opened under, possibly empty.
QString ClienteMesa(const TMesa& Mesa, const TPedido& Pedido)
{
    // The list holds pointers so that no name is copied while searching; the winner is returned
    // untrimmed.
    for (const QString* nome : {&Pedido.RazaoSocialNome, &Mesa.NomeCliente2, &Pedido.NomeCliente2, &Mesa.Nomecliente})
        if (!plat::Apara(*nome).isEmpty())
            return *nome;
    return Pedido.NomeMesaCliente;
}

// Has to run before the items and payments are added, because they fall back on the IMEI and
// employee set here.
void PreencherCabecalho(TDashboardMovimento& m, const TMesa& mesa, const TPedido& pedido, int32_t CodMesa,
                        int32_t CodPedido, const QString& Operacao,
                        const vt::TObjectList<TPagamentoParcial>& pagamentos, int32_t CodCaixa, const QString& Cnpj,
                        const QString& Imei)
{
    m.Chave_integracao = ConstruirChaveMesa(CodPedido, Cnpj, Imei);
    m.Origem = QStringLiteral("MESA");
    m.Operacao = TextoMaiusculo(Operacao);
    m.Tipo = QStringLiteral("MESA");
    m.Status_movimento = ObterStatusMovimentoMesa(pedido);
    m.Cnpj_emitente = Cnpj;
    m.Imei = Imei;
    m.Cod_movimento_app = vt::Nullable<int32_t>();
    // Only the first payment is consulted, and the count check keeps the index valid when there
    // are no payments.
    m.Cod_movimento_acumulado = pagamentos.Count() > 0 ? ValorIntOpcional(pagamentos[0].Codmovimentoacumulado)
                                                       : vt::Nullable<int32_t>();
    m.Cod_caixa = ValorIntOpcional(CodCaixa);
    // The table's seller comes first, then the order's; if neither is above 0 the field stays
    // null.
    m.Cod_funcionario = ValorIntOpcional(mesa.CodVendedor > 0 ? mesa.CodVendedor : pedido.Codvendedor);
    m.Funcionario = plat::Apara(mesa.Garcom);
    m.Cod_cliente = ValorIntOpcional(pedido.CodCliente);
    m.Cliente = ClienteMesa(mesa, pedido);
    m.Cod_movimento_local = ValorStringId(pedido.CodPedido);
    m.Cod_movimento_servidor = m.Cod_movimento_local;
    m.Cod_venda = ValorIntOpcional(pedido.CodVenda);
    m.Cod_mesa = ValorIntOpcional(pedido.Codmesa > 0 ? pedido.Codmesa : CodMesa);
    m.Cod_pedido = ValorIntOpcional(pedido.CodPedido);
    m.Sequencia = vt::Nullable<int32_t>();
    m.Data_snapshot = ValorDateTimeOpcional(vt::Now());
    m.Data_abertura = ValorDateTimeOpcional(pedido.Datahoraabertura);
    m.Data_fechamento = ValorDateTimeOpcional(pedido.Datahorafechamento);
    // A cancelled order reports its closing time as the cancellation time too.
    m.Data_cancelamento =
        pedido.Cancelado ? ValorDateTimeOpcional(pedido.Datahorafechamento) : vt::Nullable<vt::TDateTime>();
    m.Total_produtos = pedido.Valortotalproduto;
    m.Taxa_entrega = 0.0;
    m.Acrescimo = pedido.Acrescimo;
    m.Desconto = pedido.Descontopedido;
    m.Total_geral = pedido.Valortotalnf;
    m.Troco = pedido.Troco;
    m.Cancelado = pedido.Cancelado;
    // A cancelled order also counts as closed here, although its status text stays CANCELADA.
    m.Fechado = pedido.Fechado || pedido.Cancelado;
    // The cancellation reason takes the place of the location only when the order is cancelled and
    // the reason is not blank.
    m.Observacoes = pedido.Cancelado && !plat::Apara(pedido.MotivoCancelamentoPedido).isEmpty()
                        ? pedido.MotivoCancelamentoPedido
                        : pedido.Localizacao;
    m.Extras = CriarExtrasMesa(mesa, pedido);
}

void PreencherItem(TDashboardMovimentoItem& d, const TProdutoPedido& i, const std::map<int32_t, double>& acrescimos,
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
    d.Desconto = i.Desconto;
    // Looked up by the item's own sequence, which its add-ons carry as Sequenciaacrescimo. Item 2
    // with a surcharge of 1.00 and add-ons of 3.00 and 2.50 reports 6.50, while Valor_total keeps
    // the item's own total.
    const auto a = acrescimos.find(i.Sequencia);
    d.Acrescimo = a == acrescimos.end() ? i.Acrescimo : i.Acrescimo + a->second;
    d.Observacao = i.Observacoes;
    d.Situacao = i.Situacao;
    d.Cancelado = ItemMesaCancelado(i);
    // An item without its own seller takes the header's; the name below falls back separately.
    d.Cod_funcionario = i.Codvendedor > 0 ? ValorIntOpcional(i.Codvendedor) : m.Cod_funcionario;
    const QString garcom = plat::Apara(i.Garcon);
    d.Funcionario = garcom.isEmpty() ? m.Funcionario : garcom;
    const QString imei = plat::Apara(i.Imei);
    d.Imei = imei.isEmpty() ? m.Imei : imei;
    d.Unidade = QString();
    d.Extras = CriarExtrasItemMesa(i);
}

}  // namespace

std::unique_ptr<TDashboardMovimentoPayload> ConstruirPayloadMesa(int32_t CodMesa, int32_t CodPedido,
                                                                 const QString& Operacao)
{
    auto payload = std::make_unique<TDashboardMovimentoPayload>();
    // The table row alone; a table that is gone still names the movement by
    // the code it was asked for.
    std::unique_ptr<TMesa> mesa = TController_Mesa::GetMesa(CodMesa, QString(), false, false, false, true).Mesa;
    if (!mesa || mesa->Codmesa < 1) {
        mesa = std::make_unique<TMesa>();
        mesa->Codmesa = CodMesa;
        mesa->Nome = QString::number(CodMesa);
    }
    // Unlike the table, the order is required: without it the build stops here.
    const std::unique_ptr<TPedido> pedido = TController_Mesa::GetPedido(CodPedido);
    if (!pedido || pedido->CodPedido < 1)
        throw plat::Exception(QStringLiteral("Pedido da mesa nao localizado para dashboard"));
    const auto itens = TController_Mesa::GetProdutos(CodPedido, true, true);
    const auto pagamentos = TController_Mesa::GetPagamentos(CodPedido, true);

    // The register is settled before the IMEI, whose last fallback is derived from it.
    const int32_t codCaixa = ObterCodCaixaMesa(pagamentos.get());
    const QString cnpj = ObterCnpjEmitente();
    const QString imei = ObterImeiMesa(pagamentos.get(), itens.get(), codCaixa);

    TDashboardMovimento& m = *payload->Movimento();
    PreencherCabecalho(m, *mesa, *pedido, CodMesa, CodPedido, Operacao, *pagamentos, codCaixa, cnpj, imei);

    // An add-on row adds its total to its parent item; a cancelled one adds 0.
    std::map<int32_t, double> acrescimos;
    // This pass finishes all the sums before any item is written, so an add-on may stand before or
    // after its parent in the list.
    for (const TProdutoPedido& i : *itens)
        if (i.Sequenciaacrescimo >= 1)
            acrescimos[i.Sequenciaacrescimo] += ItemMesaCancelado(i) ? 0.0 : i.Valortotal;
    for (const TProdutoPedido& i : *itens) {
        // Add-ons get no row of their own, since their totals are already in the map.
        if (i.Sequenciaacrescimo > 0)
            continue;
        auto novo = std::make_unique<TDashboardMovimentoItem>();
        PreencherItem(*novo, i, acrescimos, m);
        payload->Itens()->Add(std::move(novo));
    }
    AdicionarPagamentosParciais(*payload, *pagamentos, imei);
    return payload;
}
