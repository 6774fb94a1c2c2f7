/*
 * Add keeps duplicates in arrival order; AsString scans from the front, so later ones stay hidden.
 */
#include "RestParams.h"

namespace plat {

void TRestParams::Add(const QString& name, const QString& value)
{
    FItens.append({name, value});
}

QString TRestParams::AsString(const QString& name) const
{
    for (const auto& item : FItens)
        if (item.first.compare(name, Qt::CaseInsensitive) == 0)
            return item.second;
    return QString();
}

}
