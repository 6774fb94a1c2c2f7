#pragma once
// A check box bound to a Boolean field: shows it and writes a click into the
// query's cached edit.
#include "LigacaoCampo.h"

#include <QCheckBox>

class TDBCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit TDBCheckBox(const QString& texto, QWidget* parent = nullptr);
    void SetDataSource(plat::TDataSource* source, const QString& campo);
    const TLigacaoCampo& Ligacao() const { return FLigacao; }

private:
    TLigacaoCampo FLigacao;
};
