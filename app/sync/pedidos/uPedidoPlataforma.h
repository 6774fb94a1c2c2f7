#pragma once
// One pending platform order as the list statement returns it, read once into
// a value: the services work on this, never on the current row of a shared
// dataset.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <cstdint>

#include "DBComponents.h"

struct TPedidoPlataforma {
    int32_t Id = 0;
    int32_t UserId = 0;
    QString CodigoPedido;
    QString Status;
    QVariant Data;        // QDateTime, or null
    QVariant DataChart2;  // QDate, or null
    QString FormaPagamento;
    int32_t CodigoFormaPagamentoOrvalis = 0;  // 0 where the account maps none
    double ValorTroco = 0;
    QString OpcaoDelivery;
    double ValorTaxa = 0;
    double SubTotal = 0;
    double Total = 0;
    double TaxaPagamento = 0;
    int32_t Desconto = 0;
    QString Telefone;
    QString Unidade;           // the house number as text ("" when null)
    int32_t UnidadeNumero = 0; // and as a number (0 when null)
    QString Cidade, Uf, Cep, Rua, Bairro, Complemento, Email, Nome, Observacao;
    int32_t PedidoCodigoSequencial = 0;
};

// The account's pending orders: open, in progress, finished or cancelled,
// not yet taken. Parameter :user_id.
extern const char* const kSqlPedidosPendentes;
// The account's orders of [:data_ini, :data_fim) not yet taken, in the
// statuses whose switch (:aberto, :andamento, :finalizado, :cancelado) is 1,
// by date. Parameter :user_id too.
extern const char* const kSqlPedidosPeriodo;

// One of the four statuses the list selects, spelt as the rules compare it:
// the platform's selection ignores letter case and trailing blanks, so
// "ABERTO" and "Aberto " are "Aberto". Any other text comes back unchanged.
QString StatusDoPedido(const QString& status);

// The account's pending orders as one read of them gives them: the rows, for
// the window's list, and the orders as values, for a pass.
struct TPedidosPendentes {
    plat::TDBQuery::TLinhas Linhas;
    QList<TPedidoPlataforma> Pedidos;
};
// Reads them for the account `userId` on the platform session `nuvem`: the
// one place the list's statement runs.
TPedidosPendentes LerPedidosPendentes(plat::TDBConnection& nuvem, int userId);

// The current row of an open list query; U+0000 is taken out of its texts.
TPedidoPlataforma LerPedidoPlataforma(plat::TDBQuery& lista);
// Every row of an open list query, from the first.
QList<TPedidoPlataforma> LerPedidosPlataforma(plat::TDBQuery& lista);
