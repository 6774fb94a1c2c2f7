#pragma once
// How a delivery, a table order and a point-of-sale sale become one dashboard
// movement each. The builders read through the stateless controllers on the
// calling thread's local connection (never on the engine's workers) and hand
// the finished payload to the engine (TDashboardSync::EnfileirarEntrega,
// EnfileirarMesa, EnfileirarVendaPdv).

#include "DTO.DashboardMovimento.h"
#include "vtDateTime.h"
#include "vtNullable.h"
#include "vtObjectList.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class TEntrega;
class TProdutoEntrega;
class TPagamentoParcial;
class TMesa;
class TPedido;
class TProdutoPedido;
class TVenda;
class TPgtoVenda;
class TProdutoVenda;
class TNFce;

// ---- What the session knows: the employee logged in and the register in use.

// Integer fields of the session's own records (the employee logged in, the
// cash register open), asked for by component and field name. The program
// body may register one; with none, every field answers 0, as a session
// without those records does.
class ivtSessaoDashboard {
public:
    virtual ~ivtSessaoDashboard() = default;
    // 0 when the record is absent, not open, has no such field or holds null.
    virtual int32_t CampoInteiro(const QString& Componente, const QString& Campo) = 0;
};
// The process's session; null removes it.
void DefinirSessaoDashboard(std::shared_ptr<ivtSessaoDashboard> Sessao);

// ---- Common rules of the three builders.

// A-Z upper-cased (every other character kept), then trimmed of blanks and
// control characters at both ends.
QString TextoMaiusculo(const QString& Valor);
// Null for 0 or less.
vt::Nullable<int32_t> ValorIntOpcional(int32_t Valor);
vt::Nullable<vt::TDateTime> ValorDateTimeOpcional(vt::TDateTime Valor);
// "0" for 0 or less, else the decimal digits.
QString ValorStringId(int32_t Valor);
// The first run of ASCII digits; 0 when there is none or it does not fit.
int32_t ObterNumeroParcela(const QString& Valor);

// The session's field; raises what the session raises.
int32_t ObterCampoInteiroDataSet(const QString& NomeComponente, const QString& NomeCampo);
// The employee logged in; 0 when there is none or the lookup fails.
int32_t ObterCodFuncionarioSessao();
// The employee's name, trimmed; empty for 0 or less or when the lookup fails.
QString ObterNomeFuncionario(int32_t CodFuncionario);
QString ObterNomeFuncionarioSessao();
// The IMEI reported for a register whose records carry none: its payment
// terminal's, else "CAIXA<n>"; "SEM_IMEI" without a register.
QString ObterImeiFallback(int32_t CodCaixa);
// The issuer's document, letters and digits only; empty when it cannot be read.
QString ObterCnpjEmitente();

// The extras text of a partial payment (compact, ASCII only).
QString CriarExtrasPagamento(const TPagamentoParcial& Pagamento);
// A dashboard payment row from a partial payment of a delivery or a table
// order. The employee logged in comes first; the movement's employee fills in.
void PopularPagamentoDashboard(const QString& OrigemImei, const TPagamentoParcial& OrigemPagamento,
                               TDashboardMovimentoPgto& DestinoPagamento,
                               const vt::Nullable<int32_t>& CodFuncionarioFallback, const QString& FuncionarioFallback);
// One payment row per partial payment, in list order, each falling back on
// the header's IMEI and employee.
void AdicionarPagamentosParciais(TDashboardMovimentoPayload& Payload,
                                 const vt::TObjectList<TPagamentoParcial>& Pagamentos, const QString& Imei);

// ---- Deliveries and counter sales.

// Raises "Entrega nao localizada para dashboard" for a delivery that is not there.
std::unique_ptr<TDashboardMovimentoPayload> ConstruirPayloadEntrega(int32_t CodEntrega, const QString& Operacao);
// "INGRESSO", "FICHA", "ENTREGA" or "BALCAO".
QString ObterOrigemEntrega(const TEntrega& Entrega);
bool OrigemEntregaSempreFechada(const QString& Origem);
bool EntregaCanceladaDashboard(const TEntrega& Entrega);
bool EntregaFechadaDashboard(const TEntrega& Entrega, const QString& Origem);
QString ObterStatusMovimentoEntrega(const TEntrega& Entrega, const QString& Origem);
// The delivery's IMEI, else its first item's, else its first payment's, else
// the register's fallback. A null list counts as one without an IMEI.
QString ObterImeiEntrega(const TEntrega& Entrega, const vt::TObjectList<TProdutoEntrega>* Itens,
                         const vt::TObjectList<TPagamentoParcial>* Pagamentos);
// "<cnpj>:<imei>:<origin>:<app order>:<delivery>".
QString ConstruirChaveEntrega(const TEntrega& Entrega, const QString& Origem, const QString& CnpjEmitente,
                              const QString& Imei);
QString CriarExtrasEntrega(const TEntrega& Entrega);
QString CriarExtrasItemEntrega(const TProdutoEntrega& Item);

// ---- Table orders.

// Raises "Pedido da mesa nao localizado para dashboard" for an order that is not there.
std::unique_ptr<TDashboardMovimentoPayload> ConstruirPayloadMesa(int32_t CodMesa, int32_t CodPedido,
                                                                 const QString& Operacao);
// The register open in the session, else the app sales' register; 0 when none.
int32_t ObterCodCaixaAtual();
// The first payment's register above 0, else the current one.
int32_t ObterCodCaixaMesa(const vt::TObjectList<TPagamentoParcial>* Pagamentos);
QString ObterImeiMesa(const vt::TObjectList<TPagamentoParcial>* Pagamentos,
                      const vt::TObjectList<TProdutoPedido>* Itens, int32_t CodCaixa);
// "<cnpj>:<imei>:MESA:<order>".
QString ConstruirChaveMesa(int32_t CodPedido, const QString& CnpjEmitente, const QString& Imei);
QString ObterStatusMovimentoMesa(const TPedido& Pedido);
bool ItemMesaCancelado(const TProdutoPedido& Item);
QString CriarExtrasMesa(const TMesa& Mesa, const TPedido& Pedido);
QString CriarExtrasItemMesa(const TProdutoPedido& Item);

// ---- Point-of-sale sales.

// Raises "Venda PDV nao localizada para dashboard" for a sale that is not there.
std::unique_ptr<TDashboardMovimentoPayload> ConstruirPayloadVendaPdv(int32_t CodVenda, const QString& Operacao,
                                                                     const QString& Tipo);
// A sale's payment as a dashboard payment row: the movement's employee first,
// the one logged in only fills gaps.
void PopularPagamentoDashboardPdv(const QString& OrigemImei, const TPgtoVenda& OrigemPagamento,
                                  TDashboardMovimentoPgto& DestinoPagamento,
                                  const vt::Nullable<int32_t>& CodFuncionarioFallback,
                                  const QString& FuncionarioFallback, bool Cancelado);
// NFce may be null: the sale has no fiscal record that could be read.
QString CriarExtrasVendaPdv(const TVenda& Venda, const TNFce* NFce, const QString& Tipo, const QString& NumeroCaixa,
                            const QString& Ecf);
QString CriarExtrasItemVendaPdv(const TProdutoVenda& Produto);
QString CriarExtrasPagamentoVendaPdv(const TPgtoVenda& Pagamento);

QString ObterNumeroCaixaVendaPdv(const TVenda& Venda);
QString ObterEcfVendaPdv(const TVenda& Venda);
QString ObterImeiVendaPdv(const TVenda& Venda, const vt::TObjectList<TPgtoVenda>* Pagamentos);
// The customer's name, else the sale's, else "Consumidor Final".
QString ObterClienteVendaPdv(const TVenda& Venda);
int32_t ObterCodPedidoVendaPdv(const TVenda& Venda);
int32_t ObterCodFuncionarioVendaPdv(const TVenda& Venda);
QString ObterNomeFuncionarioVendaPdv(const TVenda& Venda);
// The employee who opened the register's session; database errors raise.
bool CarregarFuncionarioMovimentoAcumulado(int32_t CodMovimentoAcumulado, int32_t& CodFuncionario,
                                           QString& NomeFuncionario);
// Change of the payments neither cancelled nor cancelled at the terminal.
double SomarTrocoPagamentosVendaPdv(const vt::TObjectList<TPgtoVenda>* Pagamentos);
// The day of DataVenda at the time HoraVenda; DataVenda as it is when the
// time cannot be read; 0 without a day.
vt::TDateTime CombinarDataHoraVendaPdv(vt::TDateTime DataVenda, const QString& HoraVenda);
vt::TDateTime ObterDataAberturaVendaPdv(const TVenda& Venda);
// NFce may be null.
vt::TDateTime ObterDataEventoVendaPdv(const TVenda& Venda, const TNFce* NFce);
QString ObterStatusFonteVendaPdv(const TVenda& Venda, const TNFce* NFce);
QString NormalizarStatusVendaPdv(const QString& Status);
bool StatusVendaPdvCancelado(const QString& Status);
bool StatusVendaPdvFechado(const QString& Status);
QString ObterStatusMovimentoVendaPdv(const QString& Operacao, const TVenda& Venda, const TNFce* NFce);
// Trimmed, each ":" made "-"; Fallback when empty.
QString NormalizarParteChaveVendaPdv(const QString& Valor, const QString& Fallback);
QString ConstruirChaveVendaPdv(const TVenda& Venda, const QString& CnpjEmitente, const QString& Imei);

// ---- The entries' common frame.

// Builds with Construir and queues the result under Contexto; a failure of
// either is logged under Contexto and goes no further.
void EnfileirarConstruidoDashboard(const QString& Contexto,
                                   const std::function<std::unique_ptr<TDashboardMovimentoPayload>()>& Construir);
