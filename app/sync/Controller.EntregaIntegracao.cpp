#include "Controller.EntregaIntegracao.h"

#include "Controller.Entrega.h"
#include "DBComponents.h"
#include "vtConexaoLocal.h"
#include "vtPoolQuery.h"

using vt::TCVWhere;


std::shared_ptr<vt::ivtDAO<TEntrega>> TController_EntregaIntegracao::GetDaoEntrega()
{
    return vt::TvtDAO<TEntrega>::New(&vt::TConexaoLocal::Atual(), false);
}

std::shared_ptr<vt::ivtDAO<TPagamentoParcial>> TController_EntregaIntegracao::GetDaoPagamento()
{
    return vt::TvtDAO<TPagamentoParcial>::New(&vt::TConexaoLocal::Atual(), false);
}

int32_t TController_EntregaIntegracao::InserirEntrega(TEntrega& AEntrega)
{
    // The order keeps only the new key of its header.
    GetDaoEntrega()->InserirChave(AEntrega);
    return AEntrega.Codentrega;
}

void TController_EntregaIntegracao::InserirPagamento(TPagamentoParcial& APagamento)
{
    GetDaoPagamento()->InserirChave(APagamento);
}

void TController_EntregaIntegracao::FecharEntrega(int32_t ACodEntrega)
{
    if (ACodEntrega <= 0)
        return;
    GetDaoEntrega()->Update(
        vt::CamposValor(vt::CampoValor(QStringLiteral("status"), QStringLiteral("Fechada"), TCVWhere::twIgual),
                        vt::CampoValor(QStringLiteral("datahorafechamento"), vt::Now(), TCVWhere::twIgual)),
        vt::CamposValor(vt::CampoValor(QStringLiteral("codentrega"), ACodEntrega, TCVWhere::twIgual)));
}

void TController_EntregaIntegracao::AtualizarEtapa(int32_t ACodEntrega, const QString& AEtapa)
{
    if (ACodEntrega <= 0 || AEtapa.trimmed().isEmpty())
        return;
    GetDaoEntrega()->Update(
        vt::CamposValor(vt::CampoValor(QStringLiteral("etapa"), AEtapa, TCVWhere::twIgual),
                        vt::CampoValor(QStringLiteral("datahoraetapa"), vt::Now(), TCVWhere::twIgual)),
        vt::CamposValor(vt::CampoValor(QStringLiteral("codentrega"), ACodEntrega, TCVWhere::twIgual)));
}

void TController_EntregaIntegracao::CancelarEntrega(int32_t ACodEntrega)
{
    const auto entrega = TController_Entrega::Get(ACodEntrega);
    if (!entrega || entrega->Codentrega <= 0)
        return;
    entrega->Status = QStringLiteral("Cancelada");
    entrega->Etapa = QStringLiteral("CANCELADO");
    entrega->Datahoraetapa = vt::Now();
    // The save's own unit of work holds the status and the stock return together.
    TController_Entrega::Salvar(*entrega, 0, false, false);
}

void TController_EntregaIntegracao::CancelarPedidoVenda(int32_t ACodPedidoVenda)
{
    const auto q = vt::TvtPoolQuery::Alugar(
        &vt::TConexaoLocal::Atual(),
        QStringLiteral("update pedidovenda set status = 'C' where codpedidovenda = :codpedidovenda"), false);
    q->ParamByName(QStringLiteral("codpedidovenda")) = ACodPedidoVenda;
    q->ExecSQL();
}

TPedidoNaLoja TController_EntregaIntegracao::ReservarPedido(int32_t APedidoId)
{
    plat::TDBConnection& conn = vt::TConexaoLocal::Atual();
    // One statement for both locks; the look for the order comes after it,
    // so it sees what the session that held the order committed.
    TController_Entrega::TravarPedidoSiteESequencia(conn, APedidoId);
    return pedidonaloja::Consultar(conn, APedidoId);
}

TPedidoNaLoja TController_EntregaIntegracao::TravarPedido(int32_t APedidoId)
{
    plat::TDBConnection& conn = vt::TConexaoLocal::Atual();
    TController_Entrega::TravarPedidoSite(conn, APedidoId);
    return pedidonaloja::Consultar(conn, APedidoId);
}
