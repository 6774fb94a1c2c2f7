#pragma once
// Two process-wide values of the catalogue's API updates: the products closed
// for sale and a product forced through. Nothing in this program fills them;
// they live for the program run and are released once when it ends.
#include <QString>
#include <QStringList>

#include <memory>

extern std::unique_ptr<QStringList> FProdutosFechados;
extern QString FProdutoForcado;

// The end of the program run: frees the list (the variable left empty) and
// empties the text. Called by the program body after the message loop; a
// second call finds nothing to free.
void FinalizarAtualizacaoAPI();
