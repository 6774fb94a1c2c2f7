#pragma once
// The link of an input control to one field of a data source's query: the
// control shows the field of the current row whenever the query opens, moves
// or changes, and what the operator types goes into the query's cached edit
// (the row is put into edit mode), written only when the query's edits are
// applied.
#include <QString>
#include <QVariant>
#include <functional>

namespace plat {
class TDataSource;
class TDBQuery;
}

class TLigacaoCampo {
public:
    TLigacaoCampo() = default;
    ~TLigacaoCampo();
    TLigacaoCampo(const TLigacaoCampo&) = delete;
    TLigacaoCampo& operator=(const TLigacaoCampo&) = delete;

    // mostrar is called with the field's value (an invalid QVariant when the
    // query is closed, empty or has no such field).
    void Ligar(plat::TDataSource* source, const QString& campo, std::function<void(const QVariant&)> mostrar);
    plat::TDataSource* DataSource() const { return FSource; }
    const QString& DataField() const { return FCampo; }

    QVariant Valor() const;
    // Into the current row's cached edit; nothing without an open row.
    void Gravar(const QVariant& valor);
    // A typed text: empty is null for a number field, and a number may be
    // typed with a decimal comma.
    void GravarTexto(const QString& texto);
    static QString Texto(const QVariant& valor);
    void Mostrar();

private:
    plat::TDBQuery* Query() const;
    void Desligar();

    plat::TDataSource* FSource = nullptr;
    plat::TDBQuery* FQuery = nullptr;
    int FListener = 0;
    QString FCampo;
    std::function<void(const QVariant&)> FMostrar;
    bool FGravando = false;
};
