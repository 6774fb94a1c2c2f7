// Back-office mode: pending platform orders become sale orders (pedidovenda)
// with their items, exactly once. As in restaurant mode, the customer is
// written on its own, the order and its items commit together, and the
// platform flag follows the commit.
#include "Clock.h"
#include "MaskFormat.h"
#include "UDM1.h"
#include "uFormatos.h"
#include "uImportacaoTarune.h"
#include "uPrincipal.h"

namespace {

plat::TDBField& F(plat::TDBQuery& q, const char* nome)
{
    return q.FieldByName(QLatin1String(nome));
}

}  // namespace

void TFPrincipal::ImportarPedidosRetaguarda()
{
    FCache = {};
    auto& lista = DM1->QVerificar_ws_pedidos;
    lista.ParamByName(QStringLiteral("user_id")) = user_id;
    lista.Open();
    QSet<int> vistos;
    while (!lista.Eof()) {
        const int id = F(lista, "id").AsInteger();
        if (vistos.contains(id)) {
            lista.Next();
            continue;
        }
        vistos.insert(id);
        auto& pedido = DM1->QEnviarPedido;
        pedido.ParamByName(QStringLiteral("pedido_id")) = id;
        pedido.Open();
        FCodCidade = BuscarCidade(F(lista, "cidade").AsString(), F(lista, "uf").AsString());

        const QString status = F(lista, "status").AsString();
        if (!pedido.IsEmpty() && status == QLatin1String("Cancelado")) {
            // The local state first: a failure leaves the order pending.
            pedido.Edit();
            F(pedido, "status").SetValue(QStringLiteral("C"));
            pedido.ApplyUpdates();
            MarcarEnviado(id, true);
            lista.Next();
            return;  // one cancellation per pass
        }
        if (status == QLatin1String("Cancelado")) {
            MarcarEnviado(id, false);
            lista.Next();
            continue;
        }
        if (!pedido.IsEmpty()) {
            // Written by an earlier pass that could not flag it.
            MarcarEnviado(id, true);
            lista.Next();
            continue;
        }
        QString motivo;
        if (!TImportacaoTarune::ValidarItensPedido(id, user_id, motivo, &FCache.Produtos)) {
            MostrarItensInvalidos(F(lista, "codigo_pedido").AsString(), motivo);
            lista.Next();
            continue;
        }
        ImportarPedidoRetaguarda();
        PontoDeFalha(QStringLiteral("flag"));
        MarcarEnviado(id, true);
        lista.Next();
    }
}

void TFPrincipal::ImportarPedidoRetaguarda()
{
    auto& lista = DM1->QVerificar_ws_pedidos;
    // Nothing of the previous order carries over.
    codcliente = 0;
    const QString telefone = F(lista, "telefone").AsString();
    const QString alternativo = telefone.size() == 11 ? QString(telefone).remove(2, 1) : telefone;
    const QString nome = F(lista, "nome").AsString();

    auto& cliente = DM1->QVerificarCliente;
    bool encontrado = false;
    if (!telefone.trimmed().isEmpty()) {
        cliente.ParamByName(QStringLiteral("telefone")) = telefone;
        cliente.ParamByName(QStringLiteral("telefone2")) = alternativo;
        cliente.Open();
        encontrado = !cliente.IsEmpty();
    }
    if (encontrado) {
        cliente.First();
        codcliente = F(cliente, "codcliente").AsInteger();
        cliente.Edit();
        F(cliente, "observacao").SetValue(nome);
        cliente.Post();
        cliente.ApplyUpdates();
    } else {
        // Without the city the customer is still written, without one.
        auto& ins = DM1->QInsereCliente;
        ins.ParamByName(QStringLiteral("razaosocialnome")) =
            CortarTexto(QString(nome).replace(QStringLiteral("%20"), QStringLiteral(" ")), 65);
        ins.ParamByName(QStringLiteral("cep")) = CortarTexto(
            plat::FormatMaskText(QStringLiteral("99999-999;0;_"), SomenteNumero(F(lista, "cep").AsString())), 9);
        ins.ParamByName(QStringLiteral("logradouro")) = CortarTexto(F(lista, "rua").AsString(), 41);
        ins.ParamByName(QStringLiteral("numero")) = CortarTexto(QString::number(F(lista, "unidade").AsInteger()), 20);
        ins.ParamByName(QStringLiteral("complemento")) = CortarTexto(F(lista, "complemento").AsString(), 40);
        ins.ParamByName(QStringLiteral("bairro")) = CortarTexto(F(lista, "bairro").AsString(), 41);
        ins.ParamByName(QStringLiteral("telefone")) = CortarTexto(FormatarTelefone(telefone), 14);
        ins.ParamByName(QStringLiteral("email")) = CortarTexto(F(lista, "email").AsString(), 40);
        ins.ParamByName(QStringLiteral("datacadastro")) = plat::Now();
        ins.ParamByName(QStringLiteral("codcidade")) = FCodCidade;
        ins.Open();
        codcliente = F(ins, "codcliente").AsInteger();
        ins.Close();
    }
    PontoDeFalha(QStringLiteral("cliente"));

    auto& forma = DM1->QVerificaFormaPagamento;
    const QString nomeForma = F(lista, "forma_pagamento").AsString();
    forma.ParamByName(QStringLiteral("descricao")) = nomeForma;
    forma.Open();
    const QVariant codForma = forma.IsEmpty() ? QVariant() : QVariant(F(forma, "codformapagamento").AsInteger());
    forma.Close();

    const QString codigo = F(lista, "codigo_pedido").AsString();
    const QString observacao = F(lista, "observacao").AsString();
    QString obs = observacao == QStringLiteral("*Não informado*")
                      ? QStringLiteral("COD SITE: ") + codigo
                      : observacao + QStringLiteral(" COD SITE: ") + codigo;
    if (!codForma.isValid())
        obs += QStringLiteral(" - Forma de Pagamento: ") + nomeForma;
    const QVariant data = F(lista, "data").IsNull() ? QVariant() : QVariant(F(lista, "data").AsDateTime());
    const QVariant dia =
        F(lista, "data_chart2").IsNull() ? QVariant() : QVariant(F(lista, "data_chart2").AsDateTime().date());

    plat::TDBTransaction transacao(DM1->ZConnection1);
    auto& ins = DM1->QInserePedido;
    ins.ParamByName(QStringLiteral("codcliente")) = codcliente;
    ins.ParamByName(QStringLiteral("codcidade")) = FCodCidade.isValid() ? FCodCidade : QVariant(0);
    ins.ParamByName(QStringLiteral("codigopedidotarunedelivery")) = F(lista, "id").AsInteger();
    ins.ParamByName(QStringLiteral("codformapagamento")) = codForma;
    ins.ParamByName(QStringLiteral("datapedido")) = dia;
    ins.ParamByName(QStringLiteral("desconto")) = F(lista, "desconto").AsInteger();
    ins.ParamByName(QStringLiteral("valorfrete")) = 0;
    ins.ParamByName(QStringLiteral("acrescimo")) = F(lista, "valor_taxa").AsFloat() + F(lista, "taxa_pagamento").AsFloat();
    ins.ParamByName(QStringLiteral("observacao")) = obs;
    ins.ParamByName(QStringLiteral("valortotalpedido")) = F(lista, "total").AsFloat();
    ins.ParamByName(QStringLiteral("valortotalprodutos")) = F(lista, "sub_total").AsFloat();
    ins.ParamByName(QStringLiteral("tipo")) = QStringLiteral("P");
    ins.ParamByName(QStringLiteral("status")) = QStringLiteral("A");
    ins.ParamByName(QStringLiteral("clientecadastrado")) = QStringLiteral("S");
    ins.ParamByName(QStringLiteral("valortroco")) = F(lista, "total").AsFloat() - F(lista, "valor_troco").AsFloat();
    ins.ParamByName(QStringLiteral("datahorapedidovenda")) = data;
    ins.ParamByName(QStringLiteral("codvendedor")) = 1;
    ins.ParamByName(QStringLiteral("dataentrega")) = dia;
    ins.Open();
    const int codpedidovenda = F(ins, "codpedidovenda").AsInteger();
    ins.Close();
    PontoDeFalha(QStringLiteral("pedido"));

    auto& itens = DM1->Qws_pedidos_itens;
    itens.ParamByName(QStringLiteral("pedido_id")) = F(lista, "id").AsInteger();
    itens.Open();
    int numeroItem = 0;
    for (itens.First(); !itens.Eof(); itens.Next()) {
        auto& produto = DM1->QProdutoPorID;
        produto.ParamByName(QStringLiteral("id")) = F(itens, "ID_PRODUTO").AsInteger();
        produto.ParamByName(QStringLiteral("user_id")) = user_id;
        produto.Open();
        const int codproduto = produto.IsEmpty() ? 0 : F(produto, "codigo_orvalis").AsInteger();
        produto.Close();
        if (codproduto <= 0)
            continue;
        const double quantidade = F(itens, "QTDE").AsFloat();
        const double valor = F(itens, "VALOR").AsFloat();
        const QString obsItem = F(itens, "OBS").AsString();
        auto& item = DM1->QInsereProdutoPedido;
        item.ParamByName(QStringLiteral("codproduto")) = codproduto;
        item.ParamByName(QStringLiteral("codpedidovenda")) = codpedidovenda;
        item.ParamByName(QStringLiteral("quantidade")) = quantidade;
        item.ParamByName(QStringLiteral("valorunitario")) = quantidade != 0 ? valor / quantidade : valor;
        item.ParamByName(QStringLiteral("valortotal")) = valor;
        item.ParamByName(QStringLiteral("observacaoitem")) =
            obsItem == QStringLiteral("Não") ? QStringLiteral("") : obsItem;
        item.Open();
        item.Close();
        PontoDeFalha(QStringLiteral("item:%1").arg(++numeroItem));
    }
    itens.Close();
    transacao.Commit();
}
