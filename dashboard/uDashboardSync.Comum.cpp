// The rules the three payload builders share: optional values, upper-casing,
// the session's employee, the issuer's document, the IMEI fallback and the
// dashboard payment row of a partial payment.
#include "uDashboardSync.Payloads.h"

#include "Controller.Dispositivos.h"
#include "Controller.Emitente.h"
#include "Controller.Funcionario.h"
#include "DTO.PagamentoParcial.h"
#include "TextoAscii.h"
#include "uDashboardSync.Extras.h"
#include "uDashboardSync.h"
#include "uFuncoesDocumentos.h"

#include <atomic>
#include <mutex>

namespace {

// Normalises values on their way into dashboard rows and wraps the lookups the builders depend on.
// The session object is the shared state: DefinirSessaoDashboard stores it under gSessaoLock, and
// ObterCampoInteiroDataSet reads it to find the logged-in employee. Failed lookups of the
// employee, the IMEI or the issuer give a default instead of raising, so one missing detail does
// not stop a movement. EnfileirarConstruidoDashboard joins the two ends: it runs a builder, passes
// the payload on and logs a standard exception from either step.
std::mutex gSessaoLock;
// Null until DefinirSessaoDashboard is called; readers then get 0 for each field.
std::shared_ptr<ivtSessaoDashboard> gSessao;

// Set while the issuer's document cannot be read, so an outage is logged once
// and not once per movement.
std::atomic<bool> gAvisoEmitente{false};

}  // namespace

void DefinirSessaoDashboard(std::shared_ptr<ivtSessaoDashboard> Sessao)
{
    const std::lock_guard<std::mutex> trava(gSessaoLock);
    gSessao = std::move(Sessao);
}

// Shifts only a to z, so accented letters stay as they are: "cartão" becomes "CARTãO". Compare the
// result with plain ASCII words only.
QString TextoMaiusculo(const QString& Valor)
{
    QString s = Valor;
    for (QChar& c : s)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    return plat::Apara(s);
}

// Zero and negative codes mean "none" and become null: 0 gives null, 7 gives 7.
vt::Nullable<int32_t> ValorIntOpcional(int32_t Valor)
{
    return Valor <= 0 ? vt::Nullable<int32_t>() : vt::Nullable<int32_t>(Valor);
}

vt::Nullable<vt::TDateTime> ValorDateTimeOpcional(vt::TDateTime Valor)
{
    return Valor.value <= 0 ? vt::Nullable<vt::TDateTime>() : vt::Nullable<vt::TDateTime>(Valor);
}

// Unlike ValorIntOpcional, a missing id is the text "0" and not null: -3 gives "0", 12 gives "12".
QString ValorStringId(int32_t Valor)
{
    return Valor <= 0 ? QStringLiteral("0") : QString::number(Valor);
}

// Takes the first run of digits and stops at the next other character: "3/12" gives 3. No digits,
// or a number too large for toInt, gives 0, which callers read as no instalment.
int32_t ObterNumeroParcela(const QString& Valor)
{
    QString digitos;
    for (const QChar c : Valor) {
        if (c >= u'0' && c <= u'9')
            digitos += c;
        else if (!digitos.isEmpty())
            break;
    }
    bool ok = false;
    const int32_t n = digitos.toInt(&ok);
    return ok ? n : 0;
}

int32_t ObterCampoInteiroDataSet(const QString& NomeComponente, const QString& NomeCampo)
{
    std::shared_ptr<ivtSessaoDashboard> sessao;
    {
        const std::lock_guard<std::mutex> trava(gSessaoLock);
        // The pointer is copied under the lock and used outside it: CampoInteiro may take its time
        // without holding up DefinirSessaoDashboard, and the copy keeps the session alive if it is
        // replaced meanwhile.
        sessao = gSessao;
    }
    return sessao ? sessao->CampoInteiro(NomeComponente, NomeCampo) : 0;
}

// A failure gives 0, the same as no session, so callers need only test for a code above 0.
int32_t ObterCodFuncionarioSessao()
{
    try {
        return ObterCampoInteiroDataSet(QStringLiteral("QFuncionario"), QStringLiteral("codfuncionario"));
    } catch (...) {
        return 0;
    }
}

QString ObterNomeFuncionario(int32_t CodFuncionario)
{
    if (CodFuncionario <= 0)
        return QString();
    try {
        return plat::Apara(TController_Funcionario::getNomeFuncionario(CodFuncionario));
    } catch (...) {
        return QString();
    }
}

QString ObterNomeFuncionarioSessao()
{
    return ObterNomeFuncionario(ObterCodFuncionarioSessao());
}

// The result is never empty, which matters because it can become part of the movement's key.
// Without a stored IMEI, register 5 gives "CAIXA5" and register 0 gives "SEM_IMEI".
QString ObterImeiFallback(int32_t CodCaixa)
{
    QString imei;
    if (CodCaixa > 0) {
        try {
            imei = plat::Apara(TController_Dispositivos::GetImeiTerminalRecebimento(CodCaixa));
        } catch (...) {
            imei.clear();
        }
    }
    if (imei.isEmpty())
        imei = CodCaixa <= 0 ? QStringLiteral("SEM_IMEI") : QStringLiteral("CAIXA") + QString::number(CodCaixa);
    return imei;
}

QString ObterCnpjEmitente()
{
    QString cnpj;
    QString motivo;
    try {
        cnpj = TDocumento::LimparCnpjCPF(TController_Emitente::GetCnpjCPF());
        // An issuer without a document and a failed read both end with an empty text; motivo keeps
        // them apart for the log.
        if (cnpj.isEmpty())
            motivo = QStringLiteral("emitente sem CNPJ/CPF cadastrado");
    } catch (const std::exception& e) {
        cnpj.clear();
        motivo = QString::fromUtf8(e.what());
    } catch (...) {
        cnpj.clear();
        motivo = QStringLiteral("erro desconhecido");
    }
    // The movement still goes, keyed without the issuer; the shop is told once
    // that its movements carry no issuer until the document can be read again.
    if (cnpj.isEmpty()) {
        // exchange returns the earlier value, so of several threads failing together just one
        // logs. A later successful read clears the flag, and the next outage is logged again.
        if (!gAvisoEmitente.exchange(true))
            RegistrarFalhaDashboard(QStringLiteral("ObterCnpjEmitente"),
                                    QStringLiteral("CNPJ do emitente nao lido, movimentos enviados sem ele: ") + motivo);
    } else {
        gAvisoEmitente = false;
    }
    return cnpj;
}

QString CriarExtrasPagamento(const TPagamentoParcial& Pagamento)
{
    return TExtrasDashboard()
        .Numero("codpagamentoparcial", Pagamento.Codpagamentoparcial)
        .Numero("codapp", Pagamento.Codapp)
        .Numero("codmovimentoapp", Pagamento.Codmovimentoapp)
        .Numero("sequenciaapp", Pagamento.Sequenciaapp)
        .Texto("pay_tipo", Pagamento.Pay_tipo)
        .Texto("pay_cnpj", Pagamento.Pay_cnpj)
        .Texto("pay_cartao", Pagamento.Pay_cartao)
        .Texto("pay_atk", Pagamento.Pay_atk)
        .Texto("pix_psp", Pagamento.Pix_psp)
        .Texto("pix_chave", Pagamento.Pix_chave)
        .Texto("pix_pagador", Pagamento.Pix_pagador)
        .Texto("pix_pagador_documento", Pagamento.Pix_pagador_documento)
        .Texto("pix_endtoendid", Pagamento.Pix_endtoendid)
        .Texto("pix_txid", Pagamento.Pix_txid)
        .Json();
}

// Fills a row from one payment. OrigemImei and the two fallbacks come from the movement and are
// used only where the payment or the session has no value.
void PopularPagamentoDashboard(const QString& OrigemImei, const TPagamentoParcial& OrigemPagamento,
                               TDashboardMovimentoPgto& DestinoPagamento,
                               const vt::Nullable<int32_t>& CodFuncionarioFallback, const QString& FuncionarioFallback)
{
    const TPagamentoParcial& p = OrigemPagamento;
    TDashboardMovimentoPgto& d = DestinoPagamento;
    d.Sequencia = p.Codpagamentoparcial;
    d.Cod_forma_pagamento = p.Codformapagamento;
    d.Descricao_forma_pagamento = plat::Apara(p.Descformapgto);
    d.Valor_pago = p.Valorpago;
    d.Troco = p.Troco;
    d.Data_pagamento = ValorDateTimeOpcional(p.Datahorainsercao);
    d.Cancelado = p.Cancelado;
    const QString imei = plat::Apara(p.Imei);
    d.Imei = imei.isEmpty() ? OrigemImei : imei;
    // The code and the name fall back each on its own.
    const int32_t codSessao = ObterCodFuncionarioSessao();
    const QString nomeSessao = ObterNomeFuncionarioSessao();
    // The session's employee comes before the movement's: session code 8 wins over fallback 3,
    // while session code 0 leaves the 3.
    d.Cod_funcionario = codSessao > 0 ? vt::Nullable<int32_t>(codSessao) : CodFuncionarioFallback;
    d.Funcionario = nomeSessao.isEmpty() ? FuncionarioFallback : nomeSessao;
    d.Nome_pagador = p.Nomepagador;
    d.Nsu = p.Pay_nsu;
    d.Bandeira = p.Pay_bandeira;
    d.Tipo_operacao = p.Pay_tipo_operacao;
    d.Documento_vinculado = p.Pay_DocumentoVinculado;
    d.Tef = p.Tef;
    const int32_t parcela = ObterNumeroParcela(p.Pay_parcelas);
    // "3/12" is stored as 3; a text without digits is stored as null, not as instalment 0.
    d.Numero_parcela = parcela > 0 ? vt::Nullable<int32_t>(parcela) : vt::Nullable<int32_t>();
    d.Data_vencimento = vt::Nullable<vt::TDateTime>();
    d.Extras = CriarExtrasPagamento(p);
}

// Call it after the movement's header is filled: Cod_funcionario and Funcionario are read from
// there as fallbacks.
void AdicionarPagamentosParciais(TDashboardMovimentoPayload& Payload,
                                 const vt::TObjectList<TPagamentoParcial>& Pagamentos, const QString& Imei)
{
    const TDashboardMovimento& m = *Payload.Movimento();
    for (const TPagamentoParcial& p : Pagamentos) {
        auto novo = std::make_unique<TDashboardMovimentoPgto>();
        PopularPagamentoDashboard(Imei, p, *novo, m.Cod_funcionario, m.Funcionario);
        Payload.Pagamentos()->Add(std::move(novo));
    }
}

// Construir runs inside the try, so errors from building and from queueing are both logged under
// Contexto. Anything not derived from std::exception passes on to the caller.
void EnfileirarConstruidoDashboard(const QString& Contexto,
                                   const std::function<std::unique_ptr<TDashboardMovimentoPayload>()>& Construir)
{
    // The payload is ours until the engine takes it; a failure frees it here.
    try {
        std::unique_ptr<TDashboardMovimentoPayload> payload = Construir();
        EnfileirarMovimentoDashboard(payload, ObterEmpresaId(), Contexto);
    } catch (const std::exception& e) {
        RegistrarFalhaDashboard(Contexto, QString::fromUtf8(e.what()));
    }
}
