#pragma once
// Checks an entity's description against a live database: its table and every column
// it maps on that server's side exist, each with a type that holds the property and,
// for text, room for the declared FormatField size.
#include "DBComponents.h"
#include "vtEntidade.h"

#include <QStringList>

namespace desccheck {

// One line per fault on the connection's side (PostgreSQL or MySQL); empty when the
// mapping fits. Columns of joined tables and ignored sides are not checked.
QStringList Faltas(const vt::ClassInfo& info, plat::TDBConnection& conn);

} // namespace desccheck
