/*
 * Loads the whole file into a map of sections in the constructor; the lookups read only that map
 * and lower-case the names they are given. A file that cannot be opened leaves the map empty, so
 * reads return their defaults.
 */
#include "IniFile.h"
#include <QFile>
#include <QTextStream>

namespace plat {

TIniFile::TIniFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    FExists = true;
    QTextStream in(&f);
    QString section;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = line.mid(1, line.size() - 2).trimmed().toLower();
            // Creates the entry, so a section without keys still exists.
            FValues[section];
            continue;
        }
        const int eq = line.indexOf(u'=');
        // Skips lines with no '=' or no name before it.
        if (eq <= 0)
            continue;
        // A repeated key keeps its last value, and only the first '=' splits: "Path = a=b" stores
        // "a=b" under "path".
        FValues[section].insert(line.left(eq).trimmed().toLower(), line.mid(eq + 1).trimmed());
    }
}

bool TIniFile::SectionExists(const QString& section) const
{
    return FValues.contains(section.toLower());
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const
{
    const auto s = FValues.constFind(section.toLower());
    return s != FValues.cend() && s->contains(key.toLower());
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& def) const
{
    const auto s = FValues.constFind(section.toLower());
    if (s == FValues.cend())
        return def;
    const auto v = s->constFind(key.toLower());
    return v == s->cend() ? def : *v;
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int def) const
{
    bool ok = false;
    // A missing, empty or non-numeric value fails the conversion and yields def.
    const int n = ReadString(section, key, QString()).toInt(&ok);
    return ok ? n : def;
}

}
