#pragma once
// The main data module: the second local connection ZConnection1 and the
// platform connection DMConexaoNuvem (the settings the worker's sessions are
// made from; the window opens neither), the login's REST client, the settings
// dialog's two settings queries and the grid's list of pending orders, both
// shown from rows read on the worker. The statements of the order imports and
// of the catalogue export belong to their services (sync/).
#include "DBComponents.h"
#include "RestClient.h"
#include "uSQLBanco.h"

class TDM1 {
public:
    TDM1();

    plat::TDBConnection ZConnection1;    // local database, provider "postgresql"
    plat::TDBConnection DMConexaoNuvem;  // platform database, provider "MySQL"

    plat::TRESTClient RESTClient1;
    plat::TRESTRequest RESTRequest1;

    plat::TDBQuery QConfiguracao;
    plat::TDBQuery QConfiguracao2;

    // The pending platform orders of the account; the main window's list.
    plat::TDBQuery QVerificar_ws_pedidos;

    // The Orvalis schema's upgrade scripts, a script runner and the schema
    // version's query beside them; carried with the module, never run.
    TAtualizacaoBanco AtualizacaoBanco_;
    plat::TDBQuery QExecutaComando_;
    plat::TDBQuery QVersaoBanco;

    // The local connection of the calling thread, as every controller gets
    // it; callers never own it.
    plat::TDBConnection& GetConn();
    // The local database is never the platform's own database.
    bool BancoUnificado() const { return false; }
};

extern TDM1* DM1;

struct TConexoesSessao;
// The main thread's connections (the data modules') as the program's session
// holds them: they open no session, but the main thread's records and the
// period tool's module are made from them.
void AplicarConexoesSessao(const TConexoesSessao& conexoes);

// Reads the query again, or opens it when it is closed. With `reabrir` a
// refresh that fails (after a reconnection, a statement of the session that
// was replaced) closes the query and opens it anew.
void AbrirOuAtualizar(plat::TDBQuery& q, bool reabrir = false);
