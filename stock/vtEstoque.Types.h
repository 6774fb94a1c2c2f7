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

inline const QStringList Producao_Ordem_Producao_Produto = {
    QStringLiteral("codordemproducaoproduto"), QStringLiteral("codordemproducao"), QStringLiteral("codproducao"),
    QStringLiteral("codproduto"),    QStringLiteral("produzido"),     QStringLiteral("baixouestoque"),
    QStringLiteral("voltouestoque"), QStringLiteral("produto"),
};
