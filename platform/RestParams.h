#pragma once
// The parameter list a sync request arrives with: named texts, names compared without
// regard to case. Only what the sync pages read of it is here.
#include <QList>
#include <QPair>
#include <QString>

namespace plat {

class TRestParams {
public:
    void Add(const QString& name, const QString& value);
    // The text of the first parameter of that name; empty when there is none.
    QString AsString(const QString& name) const;

private:
    QList<QPair<QString, QString>> FItens;
};

}
