#include "Controller.Entrega.h"

#include "Controller.Cliente.h"
#include "Controller.Configuracao.h"
#include "Controller.ConfiguracaoUnica.h"
#include "Controller.ProdutoEntrega.h"
#include "DBComponents.h"
#include "DTO.ProdutoEntrega.h"
#include "LogErros.h"
#include "vtBancoUnificado.h"
#include "vtConexaoLocal.h"
#include "vtEstoque.h"
#include "vtPoolQuery.h"
#include "vtUnidadeConjunta.h"

#include <mutex>
#include <optional>

using vt::TCOType;
using vt::TCVWhere;

namespace {

std::mutex GFilaMutex;
std::shared_ptr<ivtFilaDashboardEntrega> GFila;

std::shared_ptr<ivtFilaDashboardEntrega> FilaDashboard()
{
    std::lock_guard<std::mutex> trava(GFilaMutex);
    return GFila;
}

// The classes of the two-key advisory locks: no other advisory lock of the
// database shares their numbers.
constexpr int32_t kTravaPedidoSite = 0x45505444;  // key: the platform order's id
constexpr int32_t kTravaSequencia = 0x45505351;   // key: 0, the shop's one numbering

void TravarNaTransacao(plat::TDBConnection& Conexao, int32_t Classe, int32_t Chave)
{
    const auto trava =
        vt::TvtPoolQuery::Alugar(&Conexao, QStringLiteral("select pg_advisory_xact_lock(:classe, :chave)"), false);
    trava->ParamByName(QStringLiteral("classe")) = Classe;
    trava->ParamByName(QStringLiteral("chave")) = Chave;
    trava->Open();
}

const QString Entrega_Tipo = QStringLiteral("ENTREGA");
const QString Status_Fechada = QStringLiteral("Fechada");
const QString Status_Cancelada = QStringLiteral("Cancelada");

// The delivery with the highest key among those that qualify (not the highest
// number); a renumbered delivery does not see its own row.
std::unique_ptr<TEntrega> UltimaEntrega(const QString* Tipo, int32_t CodEntrega)
{
    auto dao = TController_Entrega::GetDao();
    dao->Campos({QStringLiteral("sequenciadiariaentrega"), QStringLiteral("sequenciadiariabalcao")});
    if (Tipo)
        dao->AddWhere(QStringLiteral("tipo"), *Tipo, TCVWhere::twIgual);
    if (CodEntrega > 0)
        dao->AddWhere(QStringLiteral("codentrega"), CodEntrega, TCVWhere::twDiferente);
    return dao->Order(vt::CampoOrder(QStringLiteral("codentrega"), TCOType::tcoDecrescente, true)).Find(1).First();
}

void AtribuiSequencia(TEntrega& Entrega, bool Unificada, int32_t Nova)
{
    if (Unificada) {
        Entrega.Sequenciadiariaentrega = Nova;
        Entrega.Sequenciadiariabalcao = Nova;
    } else if (Entrega.Tipo == Entrega_Tipo) {
        Entrega.Sequenciadiariaentrega = Nova;
    } else {
        Entrega.Sequenciadiariabalcao = Nova;
    }
}

// A restart of the daily numbers spent by the unit that holds the numbering
// lock: cleared on the settings' rows, taken without waiting first.
void LimparReinicio()
{
    TController_Entrega::TravarConfiguracaoSemEsperar(vt::TConexaoLocal::Atual());
    TController_Configuracao::setZerarSequenciaDiaria(false);
}

bool PedeImpressao(const TEntrega& Entrega, bool Api)
{
    if (Entrega.IngressoApp)
        return false;
    if (Entrega.Fichaapp && Entrega.Status == Status_Fechada)
        return true;
    return Api && Entrega.Status != Status_Cancelada;
}

} // namespace

std::shared_ptr<vt::ivtDAO<TEntrega>> TController_Entrega::GetDao()
{
    return vt::TvtDAO<TEntrega>::New(&vt::TConexaoLocal::Atual(), true);
}

std::shared_ptr<vt::ivtDAO<TPagamentoParcial>> TController_Entrega::GetDaoPagamentoEntrega()
{
    return vt::TvtDAO<TPagamentoParcial>::New(&vt::TConexaoLocal::Atual(), true);
}

std::shared_ptr<vt::ivtDAO<TProdutoEntrega>> TController_Entrega::GetDaoProdutoEntrega()
{
    return vt::TvtDAO<TProdutoEntrega>::New(&vt::TConexaoLocal::Atual(), true);
}

void TController_Entrega::DefineSequencia(TEntrega& Entrega, bool _Salvar)
{
    // With the save, the cleared restart flag goes with the delivery it numbered:
    // a failed save must not leave the next delivery numbered from 1 again.
    std::optional<vt::TUnidadeConjunta> unidade;
    if (_Salvar)
        unidade.emplace();
    // Another machine may have numbered (and cleared the restart flag) since the
    // settings were read: both are read again under the lock.
    TravarSequencia(vt::TConexaoLocal::Atual());
    configuracaounica::Esquecer();
    const bool unificada = TController_Configuracao::SequenciaUnificada();
    const bool zerar = TController_Configuracao::ZerarSequenciaDiaria();

    int32_t ultima = 0;
    if (zerar)
        LimparReinicio();
    else if (unificada)
        ultima = GetUltimaSequenciaUnificada(Entrega.Codentrega);
    else
        ultima = GetUltimaSequencia(Entrega.Tipo, Entrega.Codentrega);
    AtribuiSequencia(Entrega, unificada, ultima + 1);

    if (_Salvar) {
        Salvar(Entrega, 0, false, true);
        unidade->Commit();
    }
}

void TController_Entrega::DefineSequenciaTravada(TEntrega& Entrega)
{
    DefineSequenciaTravada(Entrega, LerSequenciaTravada(Entrega.Tipo, Entrega.Codentrega));
}

TController_Entrega::TSequenciaLida TController_Entrega::LerSequenciaTravada(
    const QString& Tipo, int32_t CodEntrega, const configuracaounica::TLeituraExtra& Extra)
{
    // The last number of either way of numbering, so that one read serves
    // whichever the settings read with it ask for: both from the newest
    // delivery, read once through the key backwards, and only when it is of
    // the other type the newest of this type searched for (each asked apart,
    // a young table without statistics was read whole and sorted twice, under
    // the numbering lock).
    const QString coluna =
        Tipo == Entrega_Tipo ? QStringLiteral("sequenciadiariaentrega") : QStringLiteral("sequenciadiariabalcao");
    configuracaounica::TLeituraExtra leitura = Extra;
    leitura.Colunas =
        QStringLiteral("ultima.unificada as ultima_unificada, case when ultima.tipo = :tipo then ultima.do_tipo "
                       "else (select %1 from entrega where tipo = :tipo_busca and codentrega <> "
                       ":propria_tipo order by codentrega desc limit 1) end as ultima_tipo")
            .arg(coluna) +
        (Extra.Colunas.isEmpty() ? QString() : QStringLiteral(", ") + Extra.Colunas);
    TSequenciaLida lida;
    leitura.Juncoes = QStringLiteral(" left join lateral (select tipo, sequenciadiariabalcao as unificada, %1 as "
                                     "do_tipo from entrega where codentrega <> :propria_unificada order by codentrega "
                                     "desc limit 1) as ultima on true")
                          .arg(coluna) +
                      Extra.Juncoes;
    leitura.Parametros = [&](plat::TDBQuery& q) {
        q.ParamByName(QStringLiteral("propria_unificada")) = CodEntrega;
        q.ParamByName(QStringLiteral("tipo")) = Tipo;
        q.ParamByName(QStringLiteral("tipo_busca")) = Tipo;
        q.ParamByName(QStringLiteral("propria_tipo")) = CodEntrega;
        if (Extra.Parametros)
            Extra.Parametros(q);
    };
    leitura.Ler = [&](plat::TDBQuery& q) {
        lida.UltimaUnificada = q.FieldByName(QStringLiteral("ultima_unificada")).AsInteger();
        lida.UltimaDoTipo = q.FieldByName(QStringLiteral("ultima_tipo")).AsInteger();
        if (Extra.Ler)
            Extra.Ler(q);
    };
    const TValoresConfiguracao v = configuracaounica::LerCom(leitura);
    lida.Unificada = v.SequenciaUnificada;
    lida.Zerar = v.ZerarSequenciaDiaria;
    return lida;
}

void TController_Entrega::DefineSequenciaTravada(TEntrega& Entrega, const TSequenciaLida& Lida)
{
    int32_t ultima = Lida.Unificada ? Lida.UltimaUnificada : Lida.UltimaDoTipo;
    if (Lida.Zerar) {
        LimparReinicio();
        ultima = 0;
    }
    AtribuiSequencia(Entrega, Lida.Unificada, ultima + 1);
}

void TController_Entrega::TravarPedidoSite(plat::TDBConnection& Conexao, int32_t PedidoId)
{
    TravarNaTransacao(Conexao, kTravaPedidoSite, PedidoId);
}

void TController_Entrega::TravarSequencia(plat::TDBConnection& Conexao)
{
    TravarNaTransacao(Conexao, kTravaSequencia, 0);
}

TController_Entrega::TTravaImportacao TController_Entrega::TravarPedidoSiteETelefoneDaImportacao(
    plat::TDBConnection& Conexao, int32_t PedidoId, int EsperaMs, const QString& Telefone)
{
    if (Telefone.isEmpty())
        return {TravarPedidoSiteDaImportacao(Conexao, PedidoId, EsperaMs), false};
    // As below, the telephone tried once the order's lock is granted: never
    // held while the order's is waited for.
    const auto trava = vt::TvtPoolQuery::Alugar(
        &Conexao,
        QStringLiteral("with pedido as materialized (select pg_advisory_xact_lock(:classe, :pedido)), antes as "
                       "materialized (select current_setting('lock_timeout') as espera, cast(cast(:curta as integer) "
                       "as text) as curta from pedido), telefone as materialized (select ") +
            TController_Cliente::SqlTentarTravarTelefone(QStringLiteral("telefone")) +
            QStringLiteral(" as travado from pedido) select espera, set_config('lock_timeout', case when cast(espera "
                           "as interval) > interval '0' and cast(espera as interval) < cast(curta as integer) * "
                           "interval '1 millisecond' then espera else curta end, true), travado from antes, telefone"),
        false);
    trava->ParamByName(QStringLiteral("classe")) = kTravaPedidoSite;
    trava->ParamByName(QStringLiteral("pedido")) = PedidoId;
    trava->ParamByName(QStringLiteral("curta")) = EsperaMs;
    trava->ParamByName(QStringLiteral("telefone")) = TController_Cliente::ChaveTravaTelefone(Telefone);
    trava->Open();
    return {trava->FieldByName(QStringLiteral("espera")).AsString(),
            trava->FieldByName(QStringLiteral("travado")).AsBoolean()};
}

QString TController_Entrega::TravarPedidoSiteDaImportacao(plat::TDBConnection& Conexao, int32_t PedidoId, int EsperaMs)
{
    // Each step runs only once the materialized row before it exists: the
    // order's lock granted under the session's wait, then that wait read,
    // then the short one set.
    const auto trava = vt::TvtPoolQuery::Alugar(
        &Conexao,
        QStringLiteral("with pedido as materialized (select pg_advisory_xact_lock(:classe, :pedido)), antes as "
                       "materialized (select current_setting('lock_timeout') as espera, cast(cast(:curta as integer) "
                       "as text) as curta from pedido) select espera, set_config('lock_timeout', case when "
                       "cast(espera as interval) > interval '0' and cast(espera as interval) < cast(curta as "
                       "integer) * interval '1 millisecond' then espera else curta end, true) from antes"),
        false);
    trava->ParamByName(QStringLiteral("classe")) = kTravaPedidoSite;
    trava->ParamByName(QStringLiteral("pedido")) = PedidoId;
    trava->ParamByName(QStringLiteral("curta")) = EsperaMs;
    trava->Open();
    return trava->FieldByName(QStringLiteral("espera")).AsString();
}

void TController_Entrega::TravarSequenciaDaImportacao(plat::TDBConnection& Conexao, const QString& Espera)
{
    // The lock asked for only once the materialized row giving the wait back
    // exists.
    const auto trava = vt::TvtPoolQuery::Alugar(
        &Conexao,
        QStringLiteral("with espera as materialized (select set_config('lock_timeout', :espera, true)) select "
                       "pg_advisory_xact_lock(:classe, 0) from espera"),
        false);
    trava->ParamByName(QStringLiteral("espera")) = Espera;
    trava->ParamByName(QStringLiteral("classe")) = kTravaSequencia;
    trava->Open();
}

QString TController_Entrega::SqlEscritaESequenciaDaImportacao(const QString& Escrita)
{
    // Each step runs only once the one before it has: the write whole (its
    // rows counted), the wait given back, the lock.
    return QStringLiteral("with escrita as (%1), espera as materialized (select set_config('lock_timeout', :espera, "
                          "true) from (select count(*) from escrita) as escrita_feita), numeracao as materialized "
                          "(select pg_advisory_xact_lock(%2, 0) from espera) select escrita.* from numeracao left join "
                          "escrita on true")
        .arg(Escrita)
        .arg(kTravaSequencia);
}

void TController_Entrega::DevolverEspera(plat::TDBConnection& Conexao, const QString& Espera)
{
    const auto q =
        vt::TvtPoolQuery::Alugar(&Conexao, QStringLiteral("select set_config('lock_timeout', :espera, true)"), false);
    q->ParamByName(QStringLiteral("espera")) = Espera;
    q->Open();
}

void TController_Entrega::TravarConfiguracaoSemEsperar(plat::TDBConnection& Conexao)
{
    const auto q = vt::TvtPoolQuery::Alugar(
        &Conexao, QStringLiteral("select 1 from configuracao for no key update nowait"), false);
    plat::TravarRegistroNomeado(QStringLiteral("as configurações (reinício da numeração diária) estão em uso"),
                                [&] { q->Open(); });
}

int32_t TController_Entrega::GetUltimaSequencia(const QString& Tipo, int32_t CodEntrega)
{
    const auto ultima = UltimaEntrega(&Tipo, CodEntrega);
    return Tipo == Entrega_Tipo ? ultima->Sequenciadiariaentrega : ultima->Sequenciadiariabalcao;
}

int32_t TController_Entrega::GetUltimaSequenciaUnificada(int32_t CodEntrega)
{
    return UltimaEntrega(nullptr, CodEntrega)->Sequenciadiariabalcao;
}

void TController_Entrega::Salvar(TEntrega& Entrega, int32_t Emitente_ID, bool Api, bool EnviarProducao,
                                 TEstoqueDaCancelada Estoque)
{
    const bool unificado = BancoUnificado();
    // The row, its printing mark and its stock go together: a failed stock
    // return must not leave a cancelled delivery with half its stock back.
    // Inside a caller's unit of work the save is one of its steps.
    vt::TUnidadeConjunta unidade;
    auto dao = GetDao();
    if (Entrega.Codcliente == 0)
        Entrega.Codcliente = TController_Cliente::GetConsumidorFinal();
    if (unificado && Entrega.Natureza_Id <= 0)
        Entrega.Natureza_Id = GetNaturezaPadrao(Emitente_ID);
    dao->InsertOrUpdate(Entrega, Emitente_ID);

    if (!unificado && EnviarProducao && PedeImpressao(Entrega, Api))
        TController_ProdutoEntrega::EnviaParaImpressao(Entrega.Codentrega);
    if (!unificado && Entrega.Status == Status_Cancelada && Estoque == TEstoqueDaCancelada::Devolver)
        NewvtEstoque()->Saida()->VoltaOperacao(TTipoMovimentacao::tmEntrega, Entrega.Codentrega, false);

    // The dashboard hears of the delivery only once it is kept: after the
    // outermost commit, never when the save or its caller's work is undone.
    if (Api && (Entrega.Status == Status_Fechada || Entrega.Status == Status_Cancelada)) {
        const QString operacao =
            Entrega.Status == Status_Fechada ? QStringLiteral("FINALIZACAO") : QStringLiteral("CANCELAMENTO");
        unidade.AposConfirmar(
            [codentrega = Entrega.Codentrega, operacao] { EnfileirarEntregaDashboard(codentrega, operacao); });
    }
    unidade.Commit();
}

int32_t TController_Entrega::GetNaturezaPadrao(int32_t Emitente_ID)
{
    if (!BancoUnificado() || Emitente_ID <= 0)
        return 0;
    int32_t resultado = 0;
    try {
        // A failed read is logged and the save goes on: in a savepoint of its
        // own, so the failure never aborts the caller's transaction.
        vt::TUnidadeConjunta leitura(vt::TUnidadeConjunta::TModo::Propria);
        plat::TDBQuery qry(&vt::TConexaoLocal::Atual());
        qry.SetSQL(QStringLiteral("select min(id) as id from natureza_operacaos  where empresa_id = :empresa_id"));
        qry.ParamByName(QStringLiteral("empresa_id")) = Emitente_ID;
        qry.Open();
        if (!qry.IsEmpty() && !qry.Fields()[0]->IsNull())
            resultado = qry.Fields()[0]->AsInteger();
        leitura.Commit();
        if (resultado <= 0)
            plat::GravarErro(QStringLiteral("GetNaturezaPadrao"),
                             QStringLiteral("Empresa ") + QString::number(Emitente_ID) +
                                 QStringLiteral(" NAO tem natureza de operacao ") +
                                 QStringLiteral("cadastrada em natureza_operacaos. Cadastre uma para a venda gravar."),
                             false);
    } catch (const std::exception& e) {
        plat::GravarErro(QStringLiteral("GetNaturezaPadrao"),
                         QStringLiteral("Empresa ") + QString::number(Emitente_ID) + QStringLiteral(": ") +
                             plat::ErrorMessage(e),
                         false);
        return 0;
    }
    return resultado;
}

std::unique_ptr<TEntrega> TController_Entrega::Get(int32_t CodEntrega)
{
    return GetDao()->AddWhere(QStringLiteral("codentrega"), CodEntrega, TCVWhere::twIgual).Find(0).First();
}

std::unique_ptr<vt::TObjectList<TPagamentoParcial>> TController_Entrega::GetPagamentos(int32_t CodEntrega,
                                                                                      bool ExibeCancelados)
{
    return GetPagamentosParciais(TDonoPagamento::dpEntrega, CodEntrega, ExibeCancelados);
}

std::unique_ptr<vt::TObjectList<TProdutoEntrega>> TController_Entrega::GetProdutos(int32_t CodEntrega,
                                                                                   bool ExibeCancelados,
                                                                                   bool ExibeAcrescimos)
{
    auto dao = GetDaoProdutoEntrega();
    dao->AddWhere(QStringLiteral("codentrega"), CodEntrega, TCVWhere::twIgual);
    if (!ExibeAcrescimos)
        dao->AddWhere(QStringLiteral("sequenciaacrescimo"), 0, TCVWhere::twIgual);
    if (!ExibeCancelados)
        dao->AddWhere(QStringLiteral("cancelado"), false, TCVWhere::twIgual);
    return dao->Order(vt::CampoOrder(QStringLiteral("sequencia"), TCOType::tcoCrescente, true)).Find(0).ItensCopia();
}

bool TController_Entrega::BancoUnificado()
{
    return vt::BancoUnificado();
}

void TController_Entrega::DefineBancoUnificado(bool Unificado)
{
    vt::DefineBancoUnificado(Unificado);
}

void TController_Entrega::DefineFilaDashboard(std::shared_ptr<ivtFilaDashboardEntrega> Fila)
{
    std::lock_guard<std::mutex> trava(GFilaMutex);
    GFila = std::move(Fila);
}

void EnfileirarEntregaDashboard(int32_t CodEntrega, const QString& Operacao)
{
    if (CodEntrega <= 0)
        return;
    const auto fila = FilaDashboard();
    if (!fila)
        return;
    try {
        fila->EnfileirarEntregaDashboard(CodEntrega, Operacao);
    } catch (const std::exception& e) {
        plat::GravarErro(QStringLiteral("EnfileirarEntregaDashboard"),
                         QStringLiteral("Entrega ") + QString::number(CodEntrega) + QStringLiteral(" (") + Operacao +
                             QStringLiteral("): ") + plat::ErrorMessage(e),
                         false);
    } catch (...) {
        plat::GravarErro(QStringLiteral("EnfileirarEntregaDashboard"),
                         QStringLiteral("Entrega ") + QString::number(CodEntrega) + QStringLiteral(" (") + Operacao +
                             QStringLiteral("): erro desconhecido"),
                         false);
    }
}
