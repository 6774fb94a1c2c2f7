/*
 * Takes the larger of design size and layout need, for width and height separately.
 */
#include "TamanhoJanela.h"

#include <QLayout>
#include <QWidget>

namespace {

QSize TamanhoNecessario(QWidget* janela, const QSize& projeto)
{
    janela->ensurePolished();
    // Applies pending layout changes first, or the hints could be out of date.
    if (QLayout* l = janela->layout())
        l->activate();
    // A design of 400 x 300 with a hint of 450 x 280 gives 450 x 300.
    return projeto.expandedTo(janela->sizeHint()).expandedTo(janela->minimumSizeHint());
}

} // namespace

void AjustarTamanhoJanela(QWidget* janela, const QSize& projeto)
{
    const QSize tamanho = TamanhoNecessario(janela, projeto);
    janela->setMinimumSize(janela->sizeHint().expandedTo(janela->minimumSizeHint()));
    janela->resize(tamanho);
}

void FixarTamanhoJanela(QWidget* janela, const QSize& projeto)
{
    janela->setFixedSize(TamanhoNecessario(janela, projeto));
}
