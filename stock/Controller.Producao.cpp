#include "Controller.Producao.h"

#include "vtConexaoLocal.h"
#include "vtPoolQuery.h"

using vt::TCVWhere;

std::shared_ptr<vt::ivtDAO<TProducao>> TController_Producao::GetDao()
{
    return vt::TvtDAO<TProducao>::New(&vt::TConexaoLocal::Atual(), true);
}

void TController_Producao::Salvar(TProducao& Producao)
{
    GetDao()->InsertOrUpdate(Producao, 0);
}

namespace {

// Foreign keys travel as NULL when 0, as the description marks them.
QVariant Chave(int32_t valor)
{
    return valor ? QVariant(valor) : QVariant(QMetaType(QMetaType::Int));
}

// No date is NULL.
QVariant Data(vt::TDate data)
{
    return data.value ? QVariant(vt::ToQDate(data.value)) : QVariant(QMetaType(QMetaType::QDate));
}

} // namespace

void TController_Producao::Inserir(TProducao& Producao)
{
    auto q = vt::TvtPoolQuery::Alugar(
        &vt::TConexaoLocal::Atual(),
        QStringLiteral("insert into producao (data, codprodutogerado, qtdproducao, status, naoalteraestoque, "
                       "codproducaomaquina, codpedidovenda, codvenda, custototal, datafim, elaboradopor, aprovadopor, "
                       "codloteproduto, codpedido, codentrega, codcompra, sequenciaitem, tipoentrada, codordemproducao) "
                       "values (:data, :codprodutogerado, :qtdproducao, :status, :naoalteraestoque, "
                       ":codproducaomaquina, :codpedidovenda, :codvenda, :custototal, :datafim, :elaboradopor, "
                       ":aprovadopor, :codloteproduto, :codpedido, :codentrega, :codcompra, :sequenciaitem, "
                       ":tipoentrada, :codordemproducao) returning codproducao"),
        false);
    q->ParamByName(QStringLiteral("data")) = Data(Producao.Data);
    q->ParamByName(QStringLiteral("codprodutogerado")) = Chave(Producao.Codprodutogerado);
    q->ParamByName(QStringLiteral("qtdproducao")) = Producao.Qtdproducao;
    q->ParamByName(QStringLiteral("status")) = Producao.Status;
    q->ParamByName(QStringLiteral("naoalteraestoque")) = Producao.Naoalteraestoque;
    q->ParamByName(QStringLiteral("codproducaomaquina")) = Chave(Producao.Codproducaomaquina);
    q->ParamByName(QStringLiteral("codpedidovenda")) = Chave(Producao.Codpedidovenda);
    q->ParamByName(QStringLiteral("codvenda")) = Chave(Producao.Codvenda);
    q->ParamByName(QStringLiteral("custototal")) = Producao.Custototal;
    q->ParamByName(QStringLiteral("datafim")) = Data(Producao.Datafim);
    q->ParamByName(QStringLiteral("elaboradopor")) = Producao.Elaboradopor;
    q->ParamByName(QStringLiteral("aprovadopor")) = Producao.Aprovadopor;
    q->ParamByName(QStringLiteral("codloteproduto")) = Producao.Codloteproduto;
    q->ParamByName(QStringLiteral("codpedido")) = Chave(Producao.Codpedido);
    q->ParamByName(QStringLiteral("codentrega")) = Chave(Producao.Codentrega);
    q->ParamByName(QStringLiteral("codcompra")) = Chave(Producao.Codcompra);
    q->ParamByName(QStringLiteral("sequenciaitem")) = Chave(Producao.Sequenciaitem);
    q->ParamByName(QStringLiteral("tipoentrada")) = Producao.TipoEntrada;
    q->ParamByName(QStringLiteral("codordemproducao")) = Chave(Producao.CodOrdemProducao);
    q->Open();
    Producao.Codproducao = q->Fields()[0]->AsInteger();
}

void TController_Producao::Delete(int32_t CodProducao)
{
    GetDao()->Delete(QStringLiteral("codproducao"), CodProducao, 0);
}

void TController_Producao::AtualizaStatus(int32_t CodProducao, const QString& Status)
{
    GetDao()->Update(vt::CamposValor(vt::CampoValor(QStringLiteral("status"), Status, TCVWhere::twIgual)),
                     vt::CamposValor(vt::CampoValor(QStringLiteral("codproducao"), CodProducao, TCVWhere::twIgual)));
}
