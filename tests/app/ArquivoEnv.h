#pragma once
// The env file `scripts/dbs.sh start` writes (NAME=value a line), as the
// demo's and the stop's tests read it.
#include <QFile>
#include <QMap>
#include <QString>

namespace testsupport {

inline QMap<QString, QString> LerArquivoEnv(const QString& arquivo)
{
    QMap<QString, QString> v;
    QFile f(arquivo);
    if (f.open(QIODevice::ReadOnly))
        for (const QString& linha : QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts))
            v.insert(linha.section(u'=', 0, 0), linha.section(u'=', 1));
    return v;
}

}  // namespace testsupport
