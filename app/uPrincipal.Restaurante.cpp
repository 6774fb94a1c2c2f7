// Order imports of the main window: the grid's list of pending orders is
// read once a pass, and the orders handed to the import service as values.
#include "UDM1.h"
#include "uImportadorPedidos.h"
#include "uRelatorioSync.h"
#include "uPrincipal.h"

namespace {

// The grid shows the pending orders as this pass read them.
QList<TPedidoPlataforma> AbrirListaDoGrid(int userId)
{
    auto& lista = DM1->QVerificar_ws_pedidos;
    lista.ParamByName(QStringLiteral("user_id")) = userId;
    lista.Open();
    return LerPedidosPlataforma(lista);
}

}  // namespace

QString TFPrincipal::FormatarTelefone(const QString& Telefone)
{
    return TImportacaoTarune::FormatarTelefone(Telefone);
}

TConfigPedidos TFPrincipal::ConfigPedidos()
{
    return ConfigPedidosDe(DM1->QConfiguracao, DM1->QConfiguracao2);
}

void TFPrincipal::ImportarPedidosRestaurante()
{
    FImportador->ImportarPedidosRestaurante(AbrirListaDoGrid(user_id), ConfigPedidos(), user_id, *FRelatorio);
}

void TFPrincipal::ImportarPedidosRetaguarda()
{
    FImportador->ImportarPedidosRetaguarda(AbrirListaDoGrid(user_id), user_id, *FRelatorio);
}

void TFPrincipal::AjustaPagamentoEntrega(int CodEntrega, int CodPagamentoOrvalis)
{
    FImportador->AjustaPagamentoEntrega(CodEntrega, CodPagamentoOrvalis);
}

void TFPrincipal::SequenciaDiariaEntrega(int CodEntrega)
{
    // The settings are read as they stand; this copy is never kept.
    FImportador->SequenciaDiariaEntrega(CodEntrega, ConfigPedidos());
}
