#pragma once
// Checks an entity's description against a live database: its table and every column
// it maps on that server's side exist, each with a type that holds the property and,
// for text, room for the declared FormatField size.
#include "DBComponents.h"
#include "vtEntidade.h"

#include <QSet>
#include <QStringList>

namespace desccheck {

// One line per fault on the connection's side (PostgreSQL or MySQL); empty when the
// mapping fits. Columns of joined tables and ignored sides are not checked.
QStringList Faltas(const vt::ClassInfo& info, plat::TDBConnection& conn);

// A header's path from the source root when it lies in one of the folders ("orders"),
// else empty.
QString PastaDoPrograma(const QString& header, const QStringList& pastas);
// "items/DTO.OpcoesItens.h TOpcoesItens" for each registered entity of the folders.
QSet<QString> Registradas(const QStringList& pastas);
// The same, read from the VT_ENTITY lines of the folders' headers.
QSet<QString> DeclaradasNasFontes(const QStringList& pastas);

} // namespace desccheck
