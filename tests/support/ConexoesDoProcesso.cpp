/*
 * Finds a process's TCP connections in two passes over /proc: the links in its fd folder give the
 * inodes of its sockets, then the tcp and tcp6 tables are searched for rows with those inodes.
 * Matching by inode is needed because these tables list the connections of the whole network
 * namespace, not of one process.
 */
#include "ConexoesDoProcesso.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace testsupport {

QSet<int> ConexoesDoProcesso(pid_t pid, int porta)
{
    // The process's sockets, by inode ("socket:[123]").
    QSet<QByteArray> inodes;
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    for (const QString& fd : QDir(fds).entryList(QDir::NoDotAndDotDot | QDir::System | QDir::Files)) {
        const QString alvo = QFileInfo(fds + u'/' + fd).symLinkTarget();
        const QString nome = alvo.section(u'/', -1);
        // "socket:[123]" is 12 characters long, so mid(8, 3) leaves "123".
        if (nome.startsWith(QLatin1String("socket:[")))
            inodes.insert(nome.mid(8, nome.size() - 9).toLatin1());
    }
    QSet<int> portas;
    for (const char* tabela : {"tcp", "tcp6"}) {
        QFile f(QStringLiteral("/proc/%1/net/%2").arg(pid).arg(QLatin1String(tabela)));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        f.readLine();  // the titles
        while (!f.atEnd()) {
            // sl local_address rem_address st tx:rx tr:when retrnsmt uid timeout inode
            const QList<QByteArray> c = f.readLine().simplified().split(' ');
            if (c.size() < 10 || c[3] != "01" || !inodes.contains(c[9]))
                continue;
            // "0100007F:0CEA": the address, then the port, in hexadecimal.
            const auto porto = [](const QByteArray& endereco) {
                bool ok = false;
                const int p = endereco.mid(endereco.lastIndexOf(':') + 1).toInt(&ok, 16);
                return ok ? p : -1;
            };
            // Column 2 is the remote end: 0CEA is 3306, a match when porta is 3306.
            if (porto(c[2]) == porta)
                portas.insert(porto(c[1]));
        }
    }
    return portas;
}

}
