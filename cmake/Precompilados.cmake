# Headers that nearly every unit includes, parsed once for all of them: the
# standard library's and Qt's, which are most of a unit's parsing. Each list
# is precompiled by one target and reused by the others, so the build pays
# for one precompiled header a list, not one a target. The project's own
# headers stay out: they cost little to parse, would be rebuilt into the
# header on every change, and their warnings would go silent, as CMake marks
# what it precompiles as a system header.
set(EP_PCH_QT
  <algorithm> <atomic> <cstdint> <functional> <map> <memory> <optional> <stdexcept> <vector>
  <QDateTime> <QHash> <QList> <QMap> <QObject> <QSet> <QString> <QStringList> <QVariant>
  <QSqlDatabase> <QSqlQuery>)

# The test programs and their support add GoogleTest.
set(EP_PCH_TESTES ${EP_PCH_QT} <gtest/gtest.h>)
