#include "uDMImportarPeriodo.h"

#include "vtConexaoLocal.h"

#include <algorithm>
#include <memory>

TDMImportarPeriodo* DMImportarPeriodo = nullptr;

// ---------------------------------------------------------------- the listing

namespace {

const char* const kSqlPedidosPeriodo =
    "select cast(p.bairro as char (41)) as bairro, cast(p.rua as char (41)) as rua, cast(p.nome as char (65)) as nome, "
    "p.id, p.user_id, p.codigo_pedido, data, p.data_chart, p.data_chart2, p.resumo_pedidos, p.forma_pagamento, "
    "f.codigo_orvalis as codigo_forma_pagamento_orvalis, p.valor_troco, p.opcao_delivery, p.valor_taxa, "
    "p.telefone_empresa, p.adicionais, p.sub_total, p.total, p.telefone, p.unidade, p.cidade, p.uf, "
    "cast(p.complemento as char (40)) as complemento, p.observacao, p.name_observacao_mesa, status, p.mes, p.ano, "
    "view, p.desconto, p.confirm_whatsapp, p.msg_delivery_false, p.cep, cast(p.email as char (100)) as email, "
    "p.taxa_pagamento, p.horario_delivery, p.enviado, p.pedido_codigo_sequencial from ws_pedidos p left join "
    "ws_formas_pagamento f on f.f_pagamento=p.forma_pagamento and f.user_id=:user_id where p.user_id = :user_id "
    "and p.data >= :data_ini and p.data < :data_fim and p.enviado = false and ( (:aberto = 1 and status = 'Aberto') "
    "or (:andamento = 1 and status = 'Em Andamento') or (:finalizado = 1 and status = 'Finalizado') or "
    "(:cancelado = 1 and status = 'Cancelado') ) order by p.data, p.id";

const char* const kSqlMarcarFiltrados =
    "update ws_pedidos set enviado = 1 where user_id = :user_id   and data >= :data_ini   and data <  :data_fim   "
    "and enviado = false   and (    (:aberto = 1     and status = 'Aberto')         or (:andamento = 1  and status "
    "= 'Em Andamento')         or (:finalizado = 1 and status = 'Finalizado')         or (:cancelado = 1  and "
    "status = 'Cancelado')       )";

const char* const kParametrosFiltro[] = {"user_id", "data_ini", "data_fim", "aberto",
                                         "andamento", "finalizado", "cancelado"};

bool Cancelado(const QString& status)
{
    return status.compare(QLatin1String("Cancelado"), Qt::CaseInsensitive) == 0;
}

}  // namespace

QString DescricaoSituacao(TSituacaoPedido ASituacao)
{
    switch (ASituacao) {
    case TSituacaoPedido::spPendente: return QStringLiteral("Pendente");
    case TSituacaoPedido::spJaImportado: return QStringLiteral("Já importado");
    case TSituacaoPedido::spCancelarLocal: return QStringLiteral("Cancelar no Orvalis");
    case TSituacaoPedido::spCanceladoSite: return QStringLiteral("Cancelado no site");
    }
    return QString();
}

TDMImportarPeriodo::TDMImportarPeriodo(plat::TDBConnection& nuvem) : FNuvem(nuvem)
{
    QPedidosPeriodo.SetConnection(&FNuvem);
    QPedidosPeriodo.SetSQL(QString::fromUtf8(kSqlPedidosPeriodo));
    QEntregasPorFaixaTarune.SetSQL(
        QStringLiteral("select codigopedidotarunedelivery, codentrega, status, codvenda from entrega where "
                       "codigopedidotarunedelivery between :id_min and :id_max"));
}

void TDMImportarPeriodo::ListarPedidos(int32_t AUserId, const QDateTime& ADataIni, const QDateTime& ADataFim,
                                       bool AAberto, bool AAndamento, bool AFinalizado, bool ACancelado,
                                       const std::function<void(const QString&)>& AEtapa)
{
    auto etapa = [&](const char* texto) {
        if (AEtapa)
            AEtapa(QString::fromUtf8(texto));
    };
    auto& q = QPedidosPeriodo;
    q.Close();
    q.ParamByName(QStringLiteral("user_id")) = AUserId;
    q.ParamByName(QStringLiteral("data_ini")) = ADataIni;
    q.ParamByName(QStringLiteral("data_fim")) = ADataFim;
    q.ParamByName(QStringLiteral("aberto")) = AAberto ? 1 : 0;
    q.ParamByName(QStringLiteral("andamento")) = AAndamento ? 1 : 0;
    q.ParamByName(QStringLiteral("finalizado")) = AFinalizado ? 1 : 0;
    q.ParamByName(QStringLiteral("cancelado")) = ACancelado ? 1 : 0;
    FEntregasLocais.clear();
    etapa("Consultando pedidos na nuvem...");
    q.Open();
    if (q.IsEmpty())
        return;
    etapa("Conferindo o que já foi importado...");
    // The rows are read in place: the cursor, and the grid with it, stays on
    // the first row.
    const int campoId = q.FieldByName(QStringLiteral("id")).Index();
    int32_t idMin = q.ValueAt(0, campoId).toInt(), idMax = idMin;
    for (int linha = 1; linha < q.RecordCount(); ++linha) {
        const int32_t id = q.ValueAt(linha, campoId).toInt();
        idMin = std::min(idMin, id);
        idMax = std::max(idMax, id);
    }
    auto& locais = QEntregasPorFaixaTarune;
    locais.SetConnection(&vt::TConexaoLocal::Atual());
    locais.ParamByName(QStringLiteral("id_min")) = idMin;
    locais.ParamByName(QStringLiteral("id_max")) = idMax;
    locais.Open();
    struct TFechar {
        plat::TDBQuery& Q;
        ~TFechar() { Q.Close(); }
    } fechar{locais};
    for (locais.First(); !locais.Eof(); locais.Next()) {
        TInfoEntregaLocal info;
        info.CodEntrega = locais.FieldByName(QStringLiteral("codentrega")).AsInteger();
        info.Status = locais.FieldByName(QStringLiteral("status")).AsString();
        info.CodVenda = locais.FieldByName(QStringLiteral("codvenda")).AsInteger();
        FEntregasLocais.insert(locais.FieldByName(QStringLiteral("codigopedidotarunedelivery")).AsInteger(), info);
    }
}

TSituacaoPedido TDMImportarPeriodo::SituacaoPedido(int32_t APedidoId, const QString& AStatusSite) const
{
    const bool temLocal = FEntregasLocais.contains(APedidoId);
    if (Cancelado(AStatusSite))
        return temLocal ? TSituacaoPedido::spCancelarLocal : TSituacaoPedido::spCanceladoSite;
    return temLocal ? TSituacaoPedido::spJaImportado : TSituacaoPedido::spPendente;
}

TSituacaoPedido TDMImportarPeriodo::SituacaoPedidoAtual()
{
    auto& q = QPedidosPeriodo;
    return SituacaoPedido(q.FieldByName(QStringLiteral("id")).AsInteger(),
                          q.FieldByName(QStringLiteral("status")).AsString());
}

QList<int32_t> TDMImportarPeriodo::IdsPendentes()
{
    QList<int32_t> ids;
    auto& q = QPedidosPeriodo;
    if (!q.Active() || q.IsEmpty())
        return ids;
    const int campoId = q.FieldByName(QStringLiteral("id")).Index();
    const int campoStatus = q.FieldByName(QStringLiteral("status")).Index();
    for (int linha = 0; linha < q.RecordCount(); ++linha) {
        const int32_t id = q.ValueAt(linha, campoId).toInt();
        const TSituacaoPedido s = SituacaoPedido(id, q.ValueAt(linha, campoStatus).toString());
        if (s == TSituacaoPedido::spPendente || s == TSituacaoPedido::spCancelarLocal)
            ids << id;
    }
    return ids;
}

QString TDMImportarPeriodo::SituacaoDaLinha(int ALinha)
{
    auto& q = QPedidosPeriodo;
    const plat::TDBField* id = q.FindField(QStringLiteral("id"));
    const plat::TDBField* status = q.FindField(QStringLiteral("status"));
    if (!q.Active() || !id || !status || ALinha < 0 || ALinha >= q.RecordCount())
        return QString();
    return DescricaoSituacao(
        SituacaoPedido(q.ValueAt(ALinha, id->Index()).toInt(), q.ValueAt(ALinha, status->Index()).toString()));
}

int TDMImportarPeriodo::MarcarFiltradosComoEnviados()
{
    if (!QPedidosPeriodo.Active())
        return 0;
    plat::TDBQuery marcar(&FNuvem);
    marcar.SetSQL(QString::fromUtf8(kSqlMarcarFiltrados));
    for (const char* nome : kParametrosFiltro) {
        const QString n = QString::fromLatin1(nome);
        marcar.ParamByName(n) = QPedidosPeriodo.ParamByName(n).Value;
    }
    return marcar.ExecSQL();
}
