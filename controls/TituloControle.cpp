/*
 * Restyles a caption label through its font alone. Entrar saves the font before making it bold and
 * Sair puts the saved one back, so the underline of an obligatory field outlasts the focus. A
 * label that is unset or already deleted reads as null and is skipped.
 */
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
    // Without a preceding Entrar there is no saved font, and the label would get a default one.
    if (FTitulo && FEntrou)
        FTitulo->setFont(FFonteAntes);
    FEntrou = false;
}

void TTituloControle::FocoRecebido(const QFocusEvent* e, const std::function<void()>& aoEntrar)
{
    if (e->reason() == Qt::PopupFocusReason)
        return;
    Entrar();
    if (aoEntrar)
        aoEntrar();
}

void TTituloControle::FocoPerdido(const QFocusEvent* e, const std::function<void()>& aoSair)
{
    if (e->reason() == Qt::PopupFocusReason)
        return;
    Sair();
    if (aoSair)
        aoSair();
}
