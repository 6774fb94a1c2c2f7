#pragma once
// Read-only INI file with case-insensitive section and key names, as the
// settings files of this program have always been read.
#include <QHash>
#include <QString>

namespace plat {

class TIniFile {
public:
    explicit TIniFile(const QString& path);
    bool Exists() const { return FExists; }
    bool SectionExists(const QString& section) const;
    // The section names the key, even with an empty value.
    bool ValueExists(const QString& section, const QString& key) const;
    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    int ReadInteger(const QString& section, const QString& key, int def) const;

private:
    bool FExists = false;
    QHash<QString, QHash<QString, QString>> FValues;  // lower-case names
};

}
