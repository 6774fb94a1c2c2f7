#pragma once
// What every road that brings a platform order into the local database uses
// before writing: the check that each item is linked to an existing local
// product, and the display form of a telephone number.
#include <QSet>
#include <QString>

// Only the characters "0" to "9", in order.
QString SomenteNumero(const QString& texto);

class TImportacaoTarune {
public:
    // True when the order has items on the platform and every item is linked
    // to an existing local product; otherwise False with the reasons, joined
    // by "; ", in AMotivo. Reads both databases, writes nothing.
    // A pass over many orders may hand in the set of local product codes it
    // has already found, so each is looked up once per pass.
    static bool ValidarItensPedido(int APedidoId, int AUserId, QString& AMotivo,
                                   QSet<int>* AProdutosExistentes = nullptr);
    static QString FormatarTelefone(const QString& ATelefone);
};
