#include "AppFixture.h"
#include "uModulos.h"
#include "uAppPaths.h"
#include "uPrincipal.h"
#include "uSessaoPrograma.h"

#include <QFile>
#include <QTest>

namespace testsupport {

void AppFixture::SetUp()
{
    Folder = std::make_unique<QTemporaryDir>();
    SetProgramFolder(Folder->path());
    // The single-instance lock lives in the runtime folder: one per test.
    qputenv("XDG_RUNTIME_DIR", Folder->path().toUtf8());
    Http = std::make_unique<tools::HttpStandIn>();
    Prompts = std::make_unique<ScriptedPrompt>();
    ConfigurePg(LocalConn, PgName());
    LocalConn.Connect();
    ConfigureMy(PlatformConn, MyName());
    PlatformConn.Connect();
    Local("delete from configuracao");
    Local("delete from configuracao2");
    Local(QStringLiteral("insert into configuracao (codconfiguracao, delivery_nomebanco, delivery_usuario, delivery_senha) "
                         "values (1, '%1', 'loja', 'segredo')").arg(MyName()));
    Local("insert into configuracao2 (codconfiguracao) values (1)");
}

void AppFixture::TearDown()
{
    DestroyModules();
    Prompts.reset();
    Http.reset();
    SetProgramFolder(QString());
    Folder.reset();
}

void AppFixture::WriteArquivoIni(const QString& content)
{
    QFile f(Folder->path() + "/arquivo.ini");
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(content.toUtf8());
}

void AppFixture::WriteAmbientesIni(const QString& content)
{
    QFile f(Folder->path() + "/ambientes.ini");
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(content.toUtf8());
}

QString AppFixture::DefaultAmbientes() const
{
    const auto& s = Servers();
    QString out = QStringLiteral("[local]\nsenha=%1\nporta=%2\n\n[nuvem]\nservidor=%3\nporta=%4\nusuario=%5\nsenha=%6\nbanco=%7\n\n")
                      .arg(s.PgPassword).arg(s.PgPort).arg(s.MyHost).arg(s.MyPort).arg(s.MyUser, s.MyPassword, MyName());
    for (const char* preset : {"ruderovaroraze", "vantrel_com", "orvalis11"})
        out += QStringLiteral("[%1]\nurl=%2/api\nservidor=%3\nporta=%4\nusuario=%5\nsenha=%6\n\n")
                   .arg(QLatin1String(preset), Http->BaseUrl(), s.MyHost)
                   .arg(s.MyPort)
                   .arg(s.MyUser, s.MyPassword);
    return out;
}

void AppFixture::CreateModules()
{
    Modulos = std::make_unique<TModulos>(true);
}

void AppFixture::DestroyModules()
{
    Modulos.reset();
    Sessao.reset();
}

void AppFixture::Local(const QString& sql)
{
    LocalConn.ExecSQL(sql);
}

void AppFixture::Platform(const QString& sql)
{
    PlatformConn.ExecSQL(sql);
}

QVariant AppFixture::LocalValue(const QString& sql)
{
    plat::TDBQuery q(&LocalConn);
    q.SetSQL(sql);
    q.Open();
    return q.IsEmpty() ? QVariant() : q.Fields()[0]->Value();
}

bool AppFixture::AguardarEsperaPorTrava()
{
    return QTest::qWaitFor(
        [this] {
            LocalValue("select pg_stat_clear_snapshot()");
            return LocalValue("select count(*) from pg_stat_activity where wait_event_type = 'Lock' and "
                              "datname = current_database()")
                       .toInt() > 0;
        },
        20000);
}

QVariant AppFixture::PlatformValue(const QString& sql)
{
    plat::TDBQuery q(&PlatformConn);
    q.SetSQL(sql);
    q.Open();
    return q.IsEmpty() ? QVariant() : q.Fields()[0]->Value();
}

}
