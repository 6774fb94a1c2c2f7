#include "TituloControle.h"

#include <QLabel>

void TTituloControle::SetObrigatorio(bool obrigatorio)
{
    if (!FTitulo)
        return;
    QFont f = FTitulo->font();
    f.setBold(obrigatorio);
    f.setUnderline(obrigatorio);
    FTitulo->setFont(f);
}

void TTituloControle::Entrar()
{
    if (!FTitulo)
        return;
    FFonteAntes = FTitulo->font();
    FEntrou = true;
    QFont f = FFonteAntes;
    f.setBold(true);
    FTitulo->setFont(f);
}

void TTituloControle::Sair()
{
    if (FTitulo && FEntrou)
        FTitulo->setFont(FFonteAntes);
    FEntrou = false;
}
