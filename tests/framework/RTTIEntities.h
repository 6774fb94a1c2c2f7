#pragma once
// Entities for the mapper and statement tests: an order with a join on each side,
// result aliases, a key of two columns on MySQL and every flag; and one entity with a
// property of every value kind.
#include "vtEntidade.h"

namespace rttitest {

// No table and no key; Valor shares its name with TTodosTeste::Valor but not its type.
class TItemTeste : public vt::TvtEntidade {
    VT_ENTITY(TItemTeste)
public:
    int32_t Codigo = 0;
    QString Valor;
};

class TPedidoTeste : public vt::TvtEntidade {
    VT_ENTITY(TPedidoTeste)
public:
    int32_t Codpedido = 0;
    int32_t Empresa_id = 0;
    int32_t Codcliente = 0;
    QString Cliente;  // joined on PostgreSQL, read as "cliente"
    QString Vendedor; // joined on MySQL, read as "vendedor"
    QString Obs;
    double Valor = 0;
    bool Ativo = false;
    QString Apelido;
    vt::TObjectList<TItemTeste> Itens;
};

// The constructor gives every value property a value, so tests can tell which ones a
// read left alone.
class TTodosTeste : public vt::TvtEntidade {
    VT_ENTITY(TTodosTeste)
public:
    int32_t Codigo = -1;
    int32_t Chave = -1;
    int64_t Grande = -1;
    bool Logico = true;
    bool Falso = true;
    double Valor = -1;
    double Solto = -1;
    double Zero = -1;
    vt::Currency Preco = vt::Currency::fromDouble(-1);
    vt::TDate Dia = vt::TDate(-1);
    vt::TTime Hora = vt::TTime(0.5);
    vt::TDateTime Momento = vt::TDateTime(-1);
    QString Texto = QStringLiteral("inicial");
    QString Vazio = QStringLiteral("inicial");
    vt::Nullable<int32_t> NInt = 99;
    vt::Nullable<int64_t> NGrande = int64_t(99);
    vt::Nullable<double> NValor = 99.0;
    vt::Nullable<QString> NTexto = QStringLiteral("inicial");
    vt::Nullable<bool> NLogico = true;
    vt::Nullable<vt::TDate> NDia = vt::TDate(1);
    vt::Nullable<vt::TTime> NHora = vt::TTime(0.25);
    vt::Nullable<vt::TDateTime> NMomento = vt::TDateTime(1);
    vt::TBlob Foto;
};

} // namespace rttitest
