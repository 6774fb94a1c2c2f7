#pragma once
// Entities for the JSON tests: the add-on record with the system's own mapping, and one
// entity with every kind of value; the option record is the real one.
#include "DTO.OpcoesItens.h"
#include "vtEntidade.h"

namespace jsontest {

class TAcrescimo : public vt::TvtEntidade {
    VT_ENTITY(TAcrescimo)
public:
    int32_t Codproduto = 0;
    QString Descricao;
    double Preco = 0;
    double Quantidade = 0;
    double Total = 0;
    bool Inativo = false;
    QString Tipo;
};

// Every value kind, lists and a nested entity. The constructor gives Nome a value, so
// tests can tell whether the real constructor ran.
class TTodos : public vt::TvtEntidade {
    VT_ENTITY(TTodos)
public:
    TTodos() { Nome = QStringLiteral("novo"); }

    int32_t Codigo = 0;
    int64_t Grande = 0;
    double Valor = 0;
    vt::Currency Preco;
    bool Ativo = false;
    QString Nome;
    QString Apelido;
    QString Funcionario;
    vt::TDate Dia;
    vt::TTime Hora;
    vt::TDateTime Momento;
    vt::Nullable<int32_t> NInt;
    vt::Nullable<int64_t> NGrande;
    vt::Nullable<double> NValor;
    vt::Nullable<vt::Currency> NPreco;
    vt::Nullable<bool> NBool;
    vt::Nullable<QString> NTexto;
    vt::Nullable<vt::TDate> NDia;
    vt::Nullable<vt::TTime> NHora;
    vt::Nullable<vt::TDateTime> NMomento;
    vt::TBlob Foto;
    vt::TObjectList<TAcrescimo> Acrescimos;
    vt::TObjectList<TOpcoesItens>* Opcoes = nullptr; // not owned
    TAcrescimo* Principal = nullptr;                 // not owned
    int32_t Versao = 3;                              // read-only: never written

    int32_t VersaoAtual() const { return Versao; }
};

} // namespace jsontest
