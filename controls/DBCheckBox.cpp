#include "DBCheckBox.h"
#include "Application.h"

TDBCheckBox::TDBCheckBox(const QString& texto, QWidget* parent) : QCheckBox(texto, parent)
{
    // clicked comes only from the operator, never from showing the field.
    connect(this, &QCheckBox::clicked, this,
            [this](bool marcado) { plat::Protegido([this, marcado] { FLigacao.Gravar(marcado); })(); });
}

void TDBCheckBox::SetDataSource(plat::TDataSource* source, const QString& campo)
{
    FLigacao.Ligar(source, campo, [this](const QVariant& v) {
        setChecked(v.isValid() && !v.isNull() && v.toBool());
    });
}
