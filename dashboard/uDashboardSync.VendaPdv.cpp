// A point-of-sale sale as one dashboard movement: its header, every item
// (cancelled ones included) and every payment, with the sale's status taken
// from its NFC-e when it has one.
#include "uDashboardSync.Payloads.h"

#include "Controller.Caixa.h"
#include "Controller.NFce.h"
#include "Controller.PgtoVenda.h"
#include "Controller.ProdutoVenda.h"
#include "Controller.Venda.h"
#include "DTO.MovimentoAcumulado.h"
#include "DTO.NFce.h"
#include "DTO.PgtoVenda.h"
#include "DTO.ProdutoVenda.h"
#include "DTO.Venda.h"
#include "TextoAscii.h"
#include "uDashboardSync.Extras.h"
#include "uDashboardSync.h"
#include "vtConexaoLocal.h"
#include "vtDAO.h"
#include "vtException.h"
#include "vtFormatSettings.h"

#include <cmath>
#include <initializer_list>

// Turns one point-of-sale sale into a dashboard payload and hands its construction to the
// dashboard queue. ConstruirPayloadVendaPdv loads the sale, its items, its payments and its NFC-e
// record, then resolves the values they share once into TValoresVendaPdv. The header is filled
// first, because items and payments copy their employee from it. The small functions in between
// each settle one value through a chain of fallbacks, such as the employee, the IMEI, the dates,
// the status or the integration key. None of them keeps state between calls, so the result depends
// on the records read, the logged-in session and the clock.
void TDashboardSync::EnfileirarVendaPdv(int32_t CodVenda, const QString& Operacao, const QString& Tipo)
{
    // The code is tested first, so a zero or negative one never reaches the enabled check, which
    // outside a batch runs a query.
    if (CodVenda <= 0 || !DashboardSyncHabilitadoOperacao())
        return;
    // Operacao and Tipo go in through one arg call, which replaces %2 and %3 together; a percent
    // sign inside Operacao is therefore not taken for a marker.
    const QString contexto = QStringLiteral("EnfileirarVendaPdv %1 %2 %3").arg(CodVenda).arg(Operacao, Tipo);
    // The lambda holds the parameters by reference, so it can be run only until this method
    // returns; keeping it for later would need copies.
    EnfileirarConstruidoDashboard(contexto, [&] { return ConstruirPayloadVendaPdv(CodVenda, Operacao, Tipo); });
}

namespace {

// Equal under the locale's case-insensitive comparison, so that an accented
// small letter left by the ASCII upper-casing still matches its capital.
bool IgualSemCaixa(const QString& Valor, std::initializer_list<const char16_t*> Opcoes)
{
    for (const char16_t* o : Opcoes)
        if (QString::compare(Valor, QString::fromUtf16(o), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Local date and time with milliseconds and the local offset ("Z" when none).
QString DataHoraIso8601Local(vt::TDateTime Valor)
{
    const vt::DateTimeParts p = vt::DecodeDateTime(Valor.value);
    const QDateTime local(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second, p.msec));
    // The offset is the one in force on that date, not today's, so a sale made under daylight
    // saving time keeps its own offset.
    const int offset = local.offsetFromUtc();
    QString zona = QStringLiteral("Z");
    if (offset != 0) {
        // The sign is written apart, so the minutes must be positive here. An offset of -12600
        // seconds gives 210 minutes, then 3 and 30, and the text "-03:30".
        const int minutos = std::abs(offset) / 60;
        zona = QStringLiteral("%1%2:%3")
                   .arg(QChar(offset < 0 ? u'-' : u'+'))
                   .arg(minutos / 60, 2, 10, QLatin1Char('0'))
                   .arg(minutos % 60, 2, 10, QLatin1Char('0'));
    }
    // Each part is padded with zeros to a fixed width: 7 milliseconds are written as "007", since
    // ".7" would read as 700.
    return QStringLiteral("%1-%2-%3T%4:%5:%6.%7")
               .arg(p.year, 4, 10, QLatin1Char('0'))
               .arg(p.month, 2, 10, QLatin1Char('0'))
               .arg(p.day, 2, 10, QLatin1Char('0'))
               .arg(p.hour, 2, 10, QLatin1Char('0'))
               .arg(p.minute, 2, 10, QLatin1Char('0'))
               .arg(p.second, 2, 10, QLatin1Char('0'))
               .arg(p.msec, 3, 10, QLatin1Char('0')) +
           zona;
}

// A time of day alone in the regional settings; a text with a date is no time.
bool LerHoraRegional(const QString& Texto, double& Hora)
{
    const vt::FormatSettings fs = vt::FormatSettings::regional();
    const QString t = plat::Apara(Texto);
    double valor = 0;
    // The separator is looked for before parsing, because the parser also accepts a date with a
    // time and would return a value with whole days in it.
    if (t.isEmpty() || t.contains(fs.DateSeparator) || !vt::TryStrToDateTime(t, valor, fs))
        return false;
    // A time is a fraction of a day, so "14:30" gives about 0.604. A value of 1 or more would move
    // the date it is added to.
    if (valor < 0 || valor >= 1)
        return false;
    // Written only on success; on false the caller's variable keeps what it had.
    Hora = valor;
    return true;
}

}  // namespace

// Falls back to the sale's ECF when it has no register code, when the lookup fails or when the
// number found is blank. The result also becomes part of the integration key of a sale without a
// UUID.
QString ObterNumeroCaixaVendaPdv(const TVenda& Venda)
{
    QString numero;
    if (Venda.CodCaixa > 0) {
        try {
            numero = plat::Apara(TController_Caixa::GetNumeroCaixa(Venda.CodCaixa));
        } catch (...) {
            // A failed lookup counts as no number, so it does not stop the whole movement from
            // being built.
            numero.clear();
        }
    }
    return numero.isEmpty() ? ObterEcfVendaPdv(Venda) : numero;
}

QString ObterEcfVendaPdv(const TVenda& Venda)
{
    return plat::Apara(Venda.Ecf.GetValueOrDefault());
}

// Takes the first non-blank IMEI in list order, without looking at whether that payment was
// cancelled. A null list is treated like an empty one and leads to the register's fallback. The
// value goes into the integration key, so changing this order changes the keys.
QString ObterImeiVendaPdv(const TVenda& Venda, const vt::TObjectList<TPgtoVenda>* Pagamentos)
{
    if (Pagamentos)
        for (const TPgtoVenda& p : *Pagamentos)
            if (QString imei = plat::Apara(p.Imei); !imei.isEmpty())
                return imei;
    return ObterImeiFallback(Venda.CodCaixa);
}

// Never blank: a sale with neither name filled gets the fixed consumer text.
QString ObterClienteVendaPdv(const TVenda& Venda)
{
    QString nome = plat::Apara(Venda.Cli_RazaoSocialNome);
    if (nome.isEmpty())
        nome = plat::Apara(Venda.Nome);
    return nome.isEmpty() ? QStringLiteral("Consumidor Final") : nome;
}

int32_t ObterCodPedidoVendaPdv(const TVenda& Venda)
{
    return Venda.CodPedidoVenda > 0 ? Venda.CodPedidoVenda : Venda.CodPedido;
}

// The order is the sale's operator, the employee of its accumulated movement, the logged-in
// employee and last the seller. The seller's code is returned unchecked, so the result can still
// be zero.
int32_t ObterCodFuncionarioVendaPdv(const TVenda& Venda)
{
    if (Venda.CodOperador > 0)
        return Venda.CodOperador;
    int32_t cod = 0;
    QString nome;
    // The code is tested as well as the result, because the loader also returns true when it found
    // only a name.
    if (CarregarFuncionarioMovimentoAcumulado(Venda.CodMovimentoAcumulado, cod, nome) && cod > 0)
        return cod;
    const int32_t sessao = ObterCodFuncionarioSessao();
    return sessao > 0 ? sessao : Venda.Codvendedor;
}

QString ObterNomeFuncionarioVendaPdv(const TVenda& Venda)
{
    // Runs the whole choice of employee again, so the name belongs to the same code that
    // ObterCodFuncionarioVendaPdv gives.
    return ObterNomeFuncionario(ObterCodFuncionarioVendaPdv(Venda));
}

bool CarregarFuncionarioMovimentoAcumulado(int32_t CodMovimentoAcumulado, int32_t& CodFuncionario,
                                           QString& NomeFuncionario)
{
    // Both outputs are cleared before the first return, so a caller that gets false never reads
    // values left from an earlier call.
    CodFuncionario = 0;
    NomeFuncionario.clear();
    if (CodMovimentoAcumulado <= 0)
        return false;
    const std::unique_ptr<TMovimentoAcumulado> abertura =
        vt::TvtDAO<TMovimentoAcumulado>::New(&vt::TConexaoLocal::Atual(), true)
            ->Campos({QStringLiteral("codmovimentoacumulado"), QStringLiteral("codfuncionario"),
                      QStringLiteral("nome")})
            .AddWhere(QStringLiteral("codmovimentoacumulado"), CodMovimentoAcumulado, vt::TCVWhere::twIgual)
            .Find(1)
            .First();
    // A missing record and one without a positive code are both treated as not found.
    if (!abertura || abertura->Codmovimentoacumulado <= 0)
        return false;
    CodFuncionario = abertura->Codfuncionario;
    NomeFuncionario = plat::Apara(abertura->Nome);
    // One of the two is enough: true with a zero code and a name is possible, and callers that
    // need the code must test it.
    return CodFuncionario > 0 || !NomeFuncionario.isEmpty();
}

// Adds the change of payments cancelled neither in the sale nor on the POS: 5.00 and 2.00, with
// the second cancelled, give 5.00. A null list gives zero.
double SomarTrocoPagamentosVendaPdv(const vt::TObjectList<TPgtoVenda>* Pagamentos)
{
    double troco = 0;
    if (Pagamentos)
        for (const TPgtoVenda& p : *Pagamentos)
            if (!p.Cancelado && !p.CanceladoPos)
                troco += p.Troco;
    return troco;
}

// Replaces the time in the date with the one in the text. The date 45000.25 with "12:00" gives
// 45000.5; with a blank or unreadable text it stays 45000.25. A date of zero or less gives an
// empty value, whatever the time says.
vt::TDateTime CombinarDataHoraVendaPdv(vt::TDateTime DataVenda, const QString& HoraVenda)
{
    if (DataVenda.value <= 0)
        return vt::TDateTime();
    double hora = 0;
    if (!LerHoraRegional(HoraVenda, hora))
        return DataVenda;
    // The fraction is cut off first, or a date that already carries a time would have two times
    // added together.
    return vt::TDateTime(std::trunc(DataVenda.value) + hora);
}

// Uses the issue date and time, and the exit date and time only when there is no issue date. The
// result is zero when neither is set, and callers test for that.
vt::TDateTime ObterDataAberturaVendaPdv(const TVenda& Venda)
{
    const vt::TDateTime emissao = CombinarDataHoraVendaPdv(vt::TDateTime(Venda.Dataemisao.value), Venda.Horaemissao);
    if (emissao.value > 0)
        return emissao;
    return CombinarDataHoraVendaPdv(vt::TDateTime(Venda.Datasaida.GetValueOrDefault().value),
                                    Venda.Horasaida.GetValueOrDefault());
}

// Prefers the NFC-e receipt time, then its contingency time, then the sale's opening. With none of
// them the current time is returned, so unlike the opening date this one is never empty.
vt::TDateTime ObterDataEventoVendaPdv(const TVenda& Venda, const TNFce* NFce)
{
    if (NFce) {
        if (NFce->Dhrecibo.value > 0)
            return NFce->Dhrecibo;
        if (NFce->Cont_dhcont.value > 0)
            return NFce->Cont_dhcont;
    }
    const vt::TDateTime abertura = ObterDataAberturaVendaPdv(Venda);
    return abertura.value > 0 ? abertura : vt::Now();
}

// A blank status does not end the search: an NFC-e record with an empty status gives way to the
// sale's Dfe_Status, and that to Situacao. The text is only trimmed here; NormalizarStatusVendaPdv
// settles its spelling.
QString ObterStatusFonteVendaPdv(const TVenda& Venda, const TNFce* NFce)
{
    if (NFce)
        if (QString s = plat::Apara(NFce->Status); !s.isEmpty())
            return s;
    if (QString s = plat::Apara(Venda.Dfe_Status); !s.isEmpty())
        return s;
    return plat::Apara(Venda.Situacao);
}

QString NormalizarStatusVendaPdv(const QString& Status)
{
    // An accented small letter may survive this step: "Contingência" becomes "CONTINGêNCIA", and
    // the case-insensitive comparison below still finds its row.
    const QString u = TextoMaiusculo(Status);
    if (u.isEmpty())
        return QString();
    // The first row that matches gives the status as this system writes it.
    struct Regra {
        // Up to two spellings, with and without the accent; a null pointer marks an unused place
        // and is skipped in the loop.
        const char16_t* iguais[2];
        const char16_t* resultado;
    };
    // Whole texts are compared, not beginnings, so "CONTINGÊNCIA INUT." does not stop at the
    // shorter "CONTINGÊNCIA" row above it.
    static const Regra regras[] = {
        {{u"FECHADO", nullptr}, u"Fechado"},
        {{u"CONTINGÊNCIA", u"CONTINGENCIA"}, u"Contingência"},
        {{u"TRANSMITIDA", nullptr}, u"Transmitida"},
        {{u"CANCELADA", nullptr}, u"Cancelada"},
        {{u"CANCELADO", nullptr}, u"Cancelado"},
        {{u"CONTINGÊNCIA INUT.", u"CONTINGENCIA INUT."}, u"Contingência Inut."},
        {{u"INUTILIZADA", nullptr}, u"Inutilizada"},
    };
    for (const Regra& r : regras)
        for (const char16_t* igual : r.iguais)
            if (igual && IgualSemCaixa(u, {igual}))
                return QString::fromUtf16(r.resultado);
    // An unknown status passes through trimmed, in its own letters. The tests below then count it
    // as neither closed nor cancelled, so a new status needs a row here and a place in those
    // lists.
    return plat::Apara(Status);
}

// Voided numbers count as cancelled too, both "Inutilizada" and "Contingência Inut.".
bool StatusVendaPdvCancelado(const QString& Status)
{
    return IgualSemCaixa(TextoMaiusculo(NormalizarStatusVendaPdv(Status)),
                         {u"CANCELADA", u"CANCELADO", u"CONTINGÊNCIA INUT.", u"CONTINGENCIA INUT.", u"INUTILIZADA"});
}

// Every cancelled status is also a closed one, so the header never shows a cancelled movement that
// is still open.
bool StatusVendaPdvFechado(const QString& Status)
{
    return IgualSemCaixa(TextoMaiusculo(NormalizarStatusVendaPdv(Status)),
                         {u"FECHADO", u"CONTINGÊNCIA", u"CONTINGENCIA", u"TRANSMITIDA"}) ||
           StatusVendaPdvCancelado(Status);
}

// A status found in the records wins. The operation and the contingency flag decide only when all
// the sources are blank, and "Fechado" is the last resort, so the result is never blank.
QString ObterStatusMovimentoVendaPdv(const QString& Operacao, const TVenda& Venda, const TNFce* NFce)
{
    const QString status = NormalizarStatusVendaPdv(ObterStatusFonteVendaPdv(Venda, NFce));
    if (!status.isEmpty())
        return status;
    if (TextoMaiusculo(Operacao) == QLatin1String("CANCELAMENTO"))
        return QStringLiteral("Cancelado");
    if (Venda.VendaEmContigencia)
        return QStringLiteral("Contingência");
    return QStringLiteral("Fechado");
}

// The colon separates the parts of the key, so one inside a value would shift the parts after it:
// "12:34" becomes "12-34". A blank value gives the fallback, which keeps the number of parts
// fixed.
QString NormalizarParteChaveVendaPdv(const QString& Valor, const QString& Fallback)
{
    QString parte = plat::Apara(Valor);
    parte.replace(u':', u'-');
    return parte.isEmpty() ? Fallback : parte;
}

QString ConstruirChaveVendaPdv(const TVenda& Venda, const QString& CnpjEmitente, const QString& Imei)
{
    // A sale with a UUID needs nothing else to tell it apart, so its key does not depend on the
    // register, the date or the sequence.
    if (!plat::Apara(Venda.Dashboard_uuid).isEmpty())
        return QStringLiteral("%1:%2:PDV:%3")
            .arg(CnpjEmitente, Imei, NormalizarParteChaveVendaPdv(Venda.Dashboard_uuid, QStringLiteral("SEM_UUID")));
    // The opening date is used and not the event date, which can fall back to the current time and
    // would give the same sale a new key at each build.
    const vt::TDateTime abertura = ObterDataAberturaVendaPdv(Venda);
    // In this format "nn" stands for minutes: 5 March 2024, 14:07:09, gives "20240305140709". The
    // fixed settings keep the regional ones out of the key.
    const QString data = abertura.value > 0
                             ? vt::FormatDateTime(QStringLiteral("yyyymmddhhnnss"), abertura.value,
                                                  vt::FormatSettings::fixed())
                             : QStringLiteral("SEM_DATA");
    // Without a UUID the sale is identified by register, opening time, accumulated movement and
    // daily sequence. A zero code is written as "0", so its place in the key is kept.
    return QStringLiteral("%1:%2:PDV:%3:%4:%5:%6")
        .arg(CnpjEmitente, Imei,
             NormalizarParteChaveVendaPdv(ObterNumeroCaixaVendaPdv(Venda), QStringLiteral("SEM_CAIXA")), data,
             QString::number(Venda.CodMovimentoAcumulado), QString::number(Venda.SequenciaDiaria));
}

QString CriarExtrasVendaPdv(const TVenda& Venda, const TNFce* NFce, const QString& Tipo, const QString& NumeroCaixa,
                            const QString& Ecf)
{
    TExtrasDashboard extras;
    extras.Texto("tipo_documento_final", Tipo)
        .Texto("numero_caixa", NumeroCaixa)
        .Texto("ecf", Ecf)
        .Texto("dashboard_uuid", Venda.Dashboard_uuid)
        .Numero("codpedido", Venda.CodPedido)
        .Numero("codpedidovenda", Venda.CodPedidoVenda)
        .Numero("codoperador", Venda.CodOperador)
        .Numero("numeronf", Venda.Numeronf)
        .Numero("numeronfmodelo0", Venda.NumeroNfModelo0.GetValueOrDefault())
        .Texto("modelo", Venda.Modelo)
        .Texto("serie", Venda.serie)
        .Texto("dfe_status", Venda.Dfe_Status)
        .Booleano("contingencia", Venda.VendaEmContigencia)
        .Decimal("valor_frete", Venda.Valorfrete)
        .Decimal("valor_seguro", Venda.Valorseguro)
        .Texto("pagopor", Venda.Pagopor)
        .Texto("presenca_comprador", Venda.Presencacomprador)
        .Booleano("troco_solidario", Venda.TrocoSolidario)
        .Texto("cliente_documento", Venda.CnpjCpf)
        .Texto("informacao_fisco", Venda.Informacaocomplementarfisco)
        .Texto("justificativa_cancelamento", Venda.JustificativaCancelamento);
    if (NFce)
        extras.Texto("nfce_status", NFce->Status)
            .Texto("nfce_cstat", NFce->Cstat)
            .Texto("nfce_xmotivo", NFce->Xmotivo)
            .Texto("nfce_chave", NFce->Chnfe)
            .Texto("nfce_protocolo", NFce->Nprot);
    return extras.Json();
}

QString CriarExtrasItemVendaPdv(const TProdutoVenda& Produto)
{
    return TExtrasDashboard()
        .Numero("codprodutovenda", Produto.CodProdutoVenda)
        .Numero("nitemnfe", Produto.nItemNfe)
        .Numero("codbaixar", Produto.CodBaixar)
        .Decimal("quantidadebaixar", Produto.QuantidadeBaixar)
        .Numero("sequenciaapp", Produto.Sequenciaapp.GetValueOrDefault())
        .Numero("sequenciapedido", Produto.SequenciaPedido)
        .Numero("sequenciaentrega", Produto.SequenciaEntrega)
        .Texto("imei", Produto.Imei.GetValueOrDefault())
        .Json();
}

QString CriarExtrasPagamentoVendaPdv(const TPgtoVenda& Pagamento)
{
    TExtrasDashboard extras;
    extras.Numero("codpgtomovimentoecf", Pagamento.Codpgtomovimentoecf)
        .Texto("ecf", Pagamento.Ecf)
        .Numero("codcaixa", Pagamento.Codcaixa)
        .Texto("status", Pagamento.Status)
        .Booleano("prazo", Pagamento.Prazo)
        .Booleano("cheque", Pagamento.Cheque)
        .Booleano("guiacheque", Pagamento.Guiacheque)
        .Booleano("cartaopos", Pagamento.Cartaopos)
        .Booleano("pixpsp", Pagamento.PixPsp)
        .Texto("pay_tipo", Pagamento.pay_tipo)
        .Texto("pay_cnpj", Pagamento.pay_cnpj)
        .Texto("pay_cartao", Pagamento.pay_cartao)
        .Texto("pay_atk", Pagamento.pay_atk)
        .Texto("pay_aid", Pagamento.pay_aid)
        .Texto("pay_ns", Pagamento.pay_ns)
        .Texto("pay_operacao", Pagamento.pay_operacao)
        .Texto("pix_psp", Pagamento.pix_psp)
        .Texto("pix_chave", Pagamento.pix_chave)
        .Texto("pix_pagador", Pagamento.pix_pagador)
        .Texto("pix_pagador_documento", Pagamento.pix_pagador_documento)
        .Texto("pix_endtoendid", Pagamento.pix_endtoendid)
        .Texto("pix_txid", Pagamento.pix_txid)
        .Texto("respostasipag", Pagamento.RespostaSipag)
        .Booleano("canceladopos", Pagamento.CanceladoPos);
    const vt::TDateTime cancelamento = Pagamento.CanceladoPos_Data.GetValueOrDefault();
    // An unset date is zero, which would be written as a day in 1899; the member is left out
    // instead.
    if (cancelamento.value > 0)
        extras.Texto("canceladopos_data", DataHoraIso8601Local(cancelamento));
    return extras.Json();
}

// Expects a newly made destination. The employee fields are assigned only when a value is found,
// so anything already in them would remain and keep the session's employee out.
void PopularPagamentoDashboardPdv(const QString& OrigemImei, const TPgtoVenda& OrigemPagamento,
                                  TDashboardMovimentoPgto& DestinoPagamento,
                                  const vt::Nullable<int32_t>& CodFuncionarioFallback,
                                  const QString& FuncionarioFallback, bool Cancelado)
{
    const TPgtoVenda& p = OrigemPagamento;
    TDashboardMovimentoPgto& d = DestinoPagamento;
    d.Sequencia = p.Codpgtomovimentoecf;
    d.Cod_forma_pagamento = p.Codformapagamento;
    // The payment's own description comes first, and the NFC-e name of the payment method only
    // when that one is blank.
    QString forma = plat::Apara(p.FormaPagamento);
    if (forma.isEmpty())
        forma = plat::Apara(p.NomePagamentoNfce);
    d.Descricao_forma_pagamento = forma;
    d.Valor_pago = p.Valorpago;
    d.Troco = p.Troco;
    d.Data_pagamento = ValorDateTimeOpcional(p.Datahora);
    // A cancelled sale cancels all its payments; a payment cancelled alone, in the sale or on the
    // POS, does not cancel the sale.
    d.Cancelado = Cancelado || p.Cancelado || p.CanceladoPos;
    const QString imei = plat::Apara(p.Imei);
    d.Imei = imei.isEmpty() ? OrigemImei : imei;
    // The sale's own employee first; the one logged in only fills what is missing.
    const int32_t codSessao = ObterCodFuncionarioSessao();
    const QString nomeSessao = ObterNomeFuncionarioSessao();
    if (CodFuncionarioFallback.GetHasValue() && CodFuncionarioFallback.GetValue() > 0)
        d.Cod_funcionario = CodFuncionarioFallback;
    if (!plat::Apara(FuncionarioFallback).isEmpty())
        d.Funcionario = FuncionarioFallback;
    // Runs after the sale's employee was assigned, so it sees whether a code is still missing.
    // With code 7 from the sale and 3 from the session the payment gets 7; with no code from the
    // sale it gets 3.
    if (!(d.Cod_funcionario.GetHasValue() && d.Cod_funcionario.GetValue() > 0) && codSessao > 0)
        d.Cod_funcionario = codSessao;
    if (plat::Apara(d.Funcionario).isEmpty() && !plat::Apara(nomeSessao).isEmpty())
        d.Funcionario = plat::Apara(nomeSessao);
    d.Nome_pagador = p.pix_pagador;
    // The terminal's number is preferred and the general one fills in for it; the operation type
    // below is chosen between two fields in the same way.
    d.Nsu = plat::Apara(p.pay_nsu).isEmpty() ? p.Nsu : p.pay_nsu;
    d.Bandeira = p.pay_bandeira;
    d.Tipo_operacao = plat::Apara(p.Pay_tipo_operacao).isEmpty() ? p.pay_operacao : p.Pay_tipo_operacao;
    d.Documento_vinculado = p.pay_documentovinculado;
    d.Tef = p.Tef;
    const int32_t parcela = ObterNumeroParcela(p.pay_parcelas);
    // Zero or less means no instalment number was found, and is sent as null so that it is not
    // taken for instalment zero.
    d.Numero_parcela = parcela > 0 ? vt::Nullable<int32_t>(parcela) : vt::Nullable<int32_t>();
    d.Data_vencimento = vt::Nullable<vt::TDateTime>();
    d.Extras = CriarExtrasPagamentoVendaPdv(p);
}

namespace {

// The values of the sale that the header, its items and its payments share.
struct TValoresVendaPdv {
    QString Cnpj;
    QString Imei;
    QString NumeroCaixa;
    QString Ecf;
    QString Tipo;
    // Already normalized, and never blank. Cancelado below is derived from it, so the two must be
    // set together and in that order.
    QString Status;
    bool Cancelado = false;
    int32_t CodFuncionario = 0;
    QString NomeFuncionario;
    // May be zero when the sale has no usable date, while Evento always holds one.
    vt::TDateTime Abertura;
    vt::TDateTime Evento;
};

void PreencherCabecalho(TDashboardMovimento& m, const TVenda& v, const TNFce* nfce,
                        const vt::TObjectList<TPgtoVenda>* pagamentos, const QString& Operacao,
                        const TValoresVendaPdv& x)
{
    const int32_t codPedido = ObterCodPedidoVendaPdv(v);
    // Built from the same CNPJ and IMEI that the header carries, so the key and those fields
    // agree.
    m.Chave_integracao = ConstruirChaveVendaPdv(v, x.Cnpj, x.Imei);
    m.Origem = QStringLiteral("PDV");
    m.Operacao = TextoMaiusculo(Operacao);
    m.Tipo = x.Tipo;
    m.Status_movimento = x.Status;
    m.Cnpj_emitente = x.Cnpj;
    m.Imei = x.Imei;
    m.Cod_movimento_app = ValorIntOpcional(v.Codvenda);
    m.Cod_movimento_acumulado = ValorIntOpcional(v.CodMovimentoAcumulado);
    m.Cod_caixa = ValorIntOpcional(v.CodCaixa);
    m.Ecf = x.Ecf;
    m.Cod_funcionario = ValorIntOpcional(x.CodFuncionario);
    m.Funcionario = x.NomeFuncionario;
    m.Cod_cliente = ValorIntOpcional(v.Codcliente);
    m.Cliente = ObterClienteVendaPdv(v);
    m.Cod_movimento_local = ValorStringId(v.Codvenda);
    m.Cod_movimento_servidor = ValorStringId(codPedido);
    m.Cod_venda = ValorIntOpcional(v.Codvenda);
    m.Cod_mesa = vt::Nullable<int32_t>();
    m.Cod_pedido = ValorIntOpcional(codPedido);
    m.Sequencia = ValorIntOpcional(v.SequenciaDiaria);
    m.Data_snapshot = ValorDateTimeOpcional(vt::Now());
    m.Data_abertura = ValorDateTimeOpcional(x.Abertura);
    m.Data_fechamento = ValorDateTimeOpcional(x.Evento);
    // A cancelled sale has the same instant as its closing and its cancellation; for any other the
    // cancellation stays null.
    m.Data_cancelamento = x.Cancelado ? ValorDateTimeOpcional(x.Evento) : vt::Nullable<vt::TDateTime>();
    m.Total_produtos = v.Valortotalproduto;
    m.Taxa_entrega = v.Valorfrete;
    m.Acrescimo = v.AcrescimoTotal();
    m.Desconto = v.DescontoTotal();
    m.Total_geral = v.Valortotalnf;
    // Only each payment's own cancellation counts here; the sale's does not bring the change to
    // zero.
    m.Troco = SomarTrocoPagamentosVendaPdv(pagamentos);
    m.Cancelado = x.Cancelado;
    m.Fechado = StatusVendaPdvFechado(x.Status);
    // The reason for cancelling takes the place of the additional information only when the sale
    // is cancelled and a reason was written. A reason left in a sale that is not cancelled is
    // ignored here, though the extras still carry it.
    m.Observacoes = x.Cancelado && !plat::Apara(v.JustificativaCancelamento).isEmpty()
                        ? v.JustificativaCancelamento
                        : v.Informacaocomplementaradicional;
    m.Extras = CriarExtrasVendaPdv(v, nfce, x.Tipo, x.NumeroCaixa, x.Ecf);
}

// Reads the employee and the IMEI from the header, which must be filled before the first item.
void PreencherItem(TDashboardMovimentoItem& d, const TProdutoVenda& i, const TDashboardMovimento& m,
                   bool MovimentoCancelado)
{
    // Set before Situacao, which is derived from it further down, so the flag and the text agree.
    d.Cancelado = MovimentoCancelado || i.StatusAtualizado;
    d.Sequencia = i.Sequencia;
    d.Cod_produto = i.Codproduto;
    d.Cod_grupo = ValorIntOpcional(i.Codgrupo);
    d.Grupo = plat::Apara(i.Grupo);
    d.Descricao = i.Descricao;
    d.Quantidade = i.Quantidade;
    d.Valor_unitario = i.UnitarioNFE();
    d.Valor_total = i.TotalNFE();
    d.Desconto = i.DescontoTotal();
    d.Acrescimo = i.AcrescimoTotal();
    d.Observacao = i.InfAdProd;
    d.Situacao = d.Cancelado.GetValueOrDefault() ? QStringLiteral("CANCELADO") : QStringLiteral("ATIVO");
    d.Cod_funcionario = m.Cod_funcionario;
    d.Funcionario = m.Funcionario;
    const QString imei = plat::Apara(i.Imei.GetValueOrDefault());
    // The item's own IMEI, when it has one, tells more than the movement's, which only fills a
    // blank.
    d.Imei = imei.isEmpty() ? m.Imei : imei;
    d.Unidade = i.UnidadeMedidaVenda;
    d.Extras = CriarExtrasItemVendaPdv(i);
}

}  // namespace

std::unique_ptr<TDashboardMovimentoPayload> ConstruirPayloadVendaPdv(int32_t CodVenda, const QString& Operacao,
                                                                     const QString& Tipo)
{
    auto payload = std::make_unique<TDashboardMovimentoPayload>();
    const std::unique_ptr<TVenda> venda = TController_Venda::GetVenda(CodVenda);
    // A sale that cannot be found ends the build with an exception, so no payload without a sale
    // reaches the caller; what was already allocated is freed by its owner.
    if (!venda || venda->Codvenda < 1)
        throw plat::Exception(QStringLiteral("Venda PDV nao localizada para dashboard"));
    const auto itens = TController_ProdutoVenda::GetProdutos(CodVenda, true);
    const auto pagamentos = TController_PgtoVenda::GetPagamentos(CodVenda, true);
    // No fiscal record that can be read is not the same as an empty one: the
    // status then comes from the sale and the extras carry no NFC-e members.
    std::unique_ptr<TNFce> nfce;
    try {
        nfce = TController_NFce::Get(CodVenda);
    } catch (...) {
        nfce.reset();
    }

    TValoresVendaPdv x;
    x.Cnpj = ObterCnpjEmitente();
    x.Imei = ObterImeiVendaPdv(*venda, pagamentos.get());
    x.NumeroCaixa = ObterNumeroCaixaVendaPdv(*venda);
    x.Ecf = ObterEcfVendaPdv(*venda);
    x.Tipo = TextoMaiusculo(Tipo);
    // The default goes into the shared values, so the header's type and the extras'
    // tipo_documento_final show the same text.
    if (x.Tipo.isEmpty())
        x.Tipo = QStringLiteral("PDV");
    // Must come before the next line, which derives the cancelled flag from this status. That flag
    // then reaches the header, every item and every payment.
    x.Status = ObterStatusMovimentoVendaPdv(Operacao, *venda, nfce.get());
    x.Cancelado = StatusVendaPdvCancelado(x.Status);
    x.CodFuncionario = ObterCodFuncionarioVendaPdv(*venda);
    x.NomeFuncionario = ObterNomeFuncionarioVendaPdv(*venda);
    x.Abertura = ObterDataAberturaVendaPdv(*venda);
    x.Evento = ObterDataEventoVendaPdv(*venda, nfce.get());

    // A reference into the payload, which stays the owner; filling it here fills what is returned.
    TDashboardMovimento& m = *payload->Movimento();
    // Has to run before both loops: they take the employee from the header, and with an empty one
    // the payments would fall back to the logged-in employee.
    PreencherCabecalho(m, *venda, nfce.get(), pagamentos.get(), Operacao, x);
    for (const TProdutoVenda& i : *itens) {
        auto novo = std::make_unique<TDashboardMovimentoItem>();
        PreencherItem(*novo, i, m, x.Cancelado);
        // The list takes over the item, and novo is empty afterwards, so the item must be complete
        // before this step.
        payload->Itens()->Add(std::move(novo));
    }
    for (const TPgtoVenda& p : *pagamentos) {
        auto novo = std::make_unique<TDashboardMovimentoPgto>();
        // The header's employee is passed as the payment's first choice, and the sale's IMEI is
        // used where the payment has none.
        PopularPagamentoDashboardPdv(x.Imei, p, *novo, m.Cod_funcionario, m.Funcionario, x.Cancelado);
        payload->Pagamentos()->Add(std::move(novo));
    }
    return payload;
}
