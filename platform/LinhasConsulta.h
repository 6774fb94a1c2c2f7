#pragma once
// Rows a query read, and edits of rows, as values: a worker reads or writes
// them on its own session and the thread that owns a query only shows them.
// Apart from the query itself, so that what only carries them need not
// include the database components.
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace plat {

// The rows of an open query: its field names and types, the values row
// after row.
struct TLinhasConsulta {
    QStringList Campos;
    QList<QMetaType> Tipos;
    std::vector<QVariant> Valores;  // row after row
    int Quantidade = 0;
};

// The posted edits of rows read: the table, its key columns, and per row the
// columns changed with their values and the key as the row was read.
struct TEdicoesConsulta {
    QString Tabela;
    QStringList Chaves;
    struct TLinha {
        QStringList Campos;
        QList<QVariant> Valores;
        QList<QVariant> ValoresChave;  // as the row was read
    };
    QList<TLinha> Linhas;
};

}  // namespace plat
