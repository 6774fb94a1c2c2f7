#pragma once
// The root of every failure the program raises: a Portuguese message kept as a
// QString, so no text is lost to a code page; what() gives it in UTF-8.
#include <QByteArray>
#include <QString>
#include <exception>

namespace plat {

class Exception : public std::exception {
public:
    explicit Exception(QString message);
    const QString& message() const noexcept { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

}
