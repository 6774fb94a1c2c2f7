#pragma once
// A window's size from its layout: at least its design size, and never less
// than what shows every control and caption at its own size hint (another
// font or screen than the one the design was drawn on needs more room).
#include <QSize>

class QWidget;

// A dialog: opens at that size and keeps it as its minimum; it may grow.
void AjustarTamanhoJanela(QWidget* janela, const QSize& projeto);
// A window of one fixed size: that same size, fixed.
void FixarTamanhoJanela(QWidget* janela, const QSize& projeto);
