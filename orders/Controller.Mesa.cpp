/*
 * Reads a restaurant table and, when asked, what hangs from it. GetMesa finds the table's row,
 * takes its Codpedido and passes that key to GetPedido, GetProdutos and GetPagamentos, which can
 * also be called on their own. The table, order and item reads get a DAO on the current
 * connection, add their conditions and take the rows out. GetMesa then links the results by plain
 * pointers, valid only while the returned TMesaLida lives.
 */
#include "Controller.Mesa.h"

#include "vtConexaoLocal.h"
#include "vtFormatSettings.h"

using vt::TCOType;
using vt::TCVWhere;

namespace {

// A table's name as the number it stands for, written plainly: a name that is no
// number stands for 0.
QString NomeComoNumero(const QString& nome)
{
    int32_t numero = 0;
    if (!vt::TryStrToInt(nome, numero))
        numero = 0;
    // Writing the parsed number back drops leading zeros: "007" parses to 7 and is searched as
    // "7".
    return QString::number(numero);
}

} // namespace

std::shared_ptr<vt::ivtDAO<TMesa>> TController_Mesa::GetDaoMesa()
{
    return vt::TvtDAO<TMesa>::New(&vt::TConexaoLocal::Atual(), true);
}

std::shared_ptr<vt::ivtDAO<TPedido>> TController_Mesa::GetDaoPedido()
{
    return vt::TvtDAO<TPedido>::New(&vt::TConexaoLocal::Atual(), true);
}

std::shared_ptr<vt::ivtDAO<TProdutoPedido>> TController_Mesa::GetDaoProdPedido()
{
    return vt::TvtDAO<TProdutoPedido>::New(&vt::TConexaoLocal::Atual(), true);
}

TMesaLida TController_Mesa::GetMesa(int32_t Codmesa, const QString& nome, bool Pedido, bool Produtos,
                                    bool Pagamentos, bool ExibeCancelados)
{
    auto dao = GetDaoMesa();
    // A code above 0 wins and nome is then ignored; with neither, no condition is added and First
    // takes whatever row comes first.
    if (Codmesa > 0)
        dao->AddWhere(QStringLiteral("codmesa"), Codmesa, TCVWhere::twIgual);
    else if (!nome.isEmpty())
        dao->AddWhere(QStringLiteral("nome"), NomeComoNumero(nome), TCVWhere::twIgual);

    TMesaLida lida;
    lida.Mesa = dao->Find(0).First();
    if (!Pedido)
        return lida;
    const int32_t codpedido = lida.Mesa->Codpedido;
    lida.Pedido = GetPedido(codpedido);
    // A plain pointer to the object lida owns: moving lida moves the ownership, not the object, so
    // the link survives the return.
    lida.Mesa->Pedido = lida.Pedido.get();
    if (Produtos) {
        // Add-on rows never come with a table; ExibeCancelados governs the items only.
        lida.Produtos = GetProdutos(codpedido, ExibeCancelados, false);
        lida.Pedido->Produtos = lida.Produtos.get();
    }
    if (Pagamentos) {
        // The fixed false keeps cancelled payments out even when ExibeCancelados is true.
        lida.Pagamentos = GetPagamentos(codpedido, false);
        lida.Pedido->Pagamentos = lida.Pagamentos.get();
    }
    return lida;
}

std::unique_ptr<TPedido> TController_Mesa::GetPedido(int32_t CodPedido)
{
    return GetDaoPedido()->AddWhere(QStringLiteral("codpedido"), CodPedido, TCVWhere::twIgual).Find(0).First();
}

std::unique_ptr<vt::TObjectList<TProdutoPedido>> TController_Mesa::GetProdutos(int32_t CodPedido,
                                                                              bool ExibeCancelados,
                                                                              bool ExibeAcrescimos)
{
    auto dao = GetDaoProdPedido();
    dao->AddWhere(QStringLiteral("codpedido"), CodPedido, TCVWhere::twIgual);
    // A main item has sequenciaacrescimo 0, so this condition drops the add-on rows.
    if (!ExibeAcrescimos)
        dao->AddWhere(QStringLiteral("sequenciaacrescimo"), 0, TCVWhere::twIgual);
    if (!ExibeCancelados)
        dao->AddWhere(QStringLiteral("situacao"), QStringLiteral("Válido"), TCVWhere::twIgual);
    return dao->Order(vt::CampoOrder(QStringLiteral("datahorainsercao"), TCOType::tcoCrescente, true))
        .Find(0)
        .ItensCopia();
}

std::unique_ptr<vt::TObjectList<TPagamentoParcial>> TController_Mesa::GetPagamentos(int32_t CodPedido,
                                                                                   bool ExibeCancelados)
{
    return GetPagamentosParciais(TDonoPagamento::dpPedido, CodPedido, ExibeCancelados);
}
