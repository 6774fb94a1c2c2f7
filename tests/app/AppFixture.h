#pragma once
// A program folder of its own (arquivo.ini, ambientes.ini) pointing at the
// suite's databases, with the data modules and the main window created as
// the program body creates them.
#include "DBComponents.h"
#include "HttpStandIn.h"
#include "ScriptedPrompt.h"
#include "TestDatabases.h"
#include "uSessaoPrograma.h"

#include <QTemporaryDir>
#include <memory>

#include "uModulos.h"


namespace testsupport {

class AppFixture : public DatabaseSuite {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the program folder's files; call before CreateModules().
    void WriteArquivoIni(const QString& content);
    void WriteAmbientesIni(const QString& content);
    // ambientes.ini whose presets all point at the stand-in and the suite's
    // MariaDB server.
    QString DefaultAmbientes() const;
    // The data modules, the session and the main window, as the program body
    // makes them (the session is FPrincipal->Sessao()).
    void CreateModules();
    void DestroyModules();

    // Runs a statement on the suite's local database.
    void Local(const QString& sql);
    void Platform(const QString& sql);
    QVariant LocalValue(const QString& sql);
    QVariant PlatformValue(const QString& sql);
    // Until a statement on the suite's local database waits for a lock (at
    // most 20 s), as the server shows it.
    bool AguardarEsperaPorTrava();

    std::unique_ptr<TModulos> Modulos;
    // A session of the test's own, without data modules or window.
    std::unique_ptr<TSessaoPrograma> Sessao;
    std::unique_ptr<QTemporaryDir> Folder;
    std::unique_ptr<tools::HttpStandIn> Http;
    std::unique_ptr<ScriptedPrompt> Prompts;
    plat::TDBConnection LocalConn;
    plat::TDBConnection PlatformConn;
};

}
