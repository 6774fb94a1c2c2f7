#pragma once
// Certificates made for one test run with openssl: an authority, a server
// certificate it signed for 127.0.0.1, and a second authority that signed
// nothing of ours.
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testsupport {

class TestCertificates {
public:
    TestCertificates();

    QString Ca() const { return FDir.path() + "/ca.pem"; }
    QString OtherCa() const { return FDir.path() + "/outra-ca.pem"; }
    QString ServerCert() const { return FDir.path() + "/servidor.pem"; }
    QString ServerKey() const { return FDir.path() + "/servidor.key"; }
    // The options that make a MariaDB server offer TLS with them.
    QStringList MariaDbOptions() const;

private:
    void OpenSsl(const QStringList& args) const;
    QTemporaryDir FDir;
};

}
