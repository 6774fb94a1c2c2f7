#pragma once
// The columns the item adapters read for the stock engine: only what a movement
// needs, so a stock read never carries an item's notes or prices.

#include <QStringList>

inline const QStringList Saida_Campos_ProdutoEntrega = {
    QStringLiteral("sequencia"),     QStringLiteral("codproduto"),    QStringLiteral("codentrega"),
    QStringLiteral("quantidade"),    QStringLiteral("baixouestoque"), QStringLiteral("codproducao"),
    QStringLiteral("quantidadeproduto"), QStringLiteral("codbaixar"), QStringLiteral("voltouestoque"),
};

inline const QStringList Saida_Campos_ProdutoPedido = {
    QStringLiteral("sequencia"),     QStringLiteral("codproduto"),    QStringLiteral("codpedido"),
    QStringLiteral("quantidade"),    QStringLiteral("baixouestoque"), QStringLiteral("codproducao"),
    QStringLiteral("quantidadeproduto"), QStringLiteral("codbaixar"), QStringLiteral("voltouestoque"),
};

// A sale item also names its fiscal operation (whose flag may keep stock still)
// and keeps the origin product's link quantity and its kind.
inline const QStringList Saida_Campos_ProdutoVenda = {
    QStringLiteral("sequencia"),     QStringLiteral("codproduto"),    QStringLiteral("codvenda"),
    QStringLiteral("codcfop"),       QStringLiteral("quantidade"),    QStringLiteral("baixouestoque"),
    QStringLiteral("codproducao"),   QStringLiteral("quantidadebaixar"), QStringLiteral("codbaixar"),
    QStringLiteral("voltouestoque"), QStringLiteral("quantidadeproduto"), QStringLiteral("codbaixarnoestoque"),
    QStringLiteral("tipoproduto"),
};

inline const QStringList Producao_Ordem_Producao_Produto = {
    QStringLiteral("codordemproducaoproduto"), QStringLiteral("codordemproducao"), QStringLiteral("codproducao"),
    QStringLiteral("codproduto"),    QStringLiteral("produzido"),     QStringLiteral("baixouestoque"),
    QStringLiteral("voltouestoque"), QStringLiteral("produto"),
};
