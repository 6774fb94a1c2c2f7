#include "ProcessoParado.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

namespace testsupport {

namespace {

// The state letter of /proc/<pid>/task/<tid>/stat: the field after the name,
// which is in parentheses and may hold spaces.
char Estado(const QString& statPath)
{
    QFile f(statPath);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray linha = f.readAll();
    const int fim = linha.lastIndexOf(')');
    return fim >= 0 && fim + 2 < linha.size() ? linha.at(fim + 2) : 0;
}

bool TodasParadas(pid_t pid)
{
    const QString tarefas = QStringLiteral("/proc/%1/task").arg(pid);
    const QStringList tids = QDir(tarefas).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (tids.isEmpty())
        return true;  // gone: nothing left to answer
    for (const QString& tid : tids) {
        const char e = Estado(tarefas + "/" + tid + "/stat");
        if (e != 'T' && e != 't' && e != 0)
            return false;
    }
    return true;
}

}

void EsperarParado(pid_t pid)
{
    QElapsedTimer t;
    t.start();
    while (!TodasParadas(pid) && t.elapsed() < 10000)
        QThread::msleep(5);
}

}
