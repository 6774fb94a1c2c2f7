#pragma once
// What the database benchmarks share: fresh databases on the throwaway
// servers, a program folder pointing at them, and the program's data modules
// and main window, created as the program creates them.
#include "DBComponents.h"

#include <QString>
#include <QTemporaryDir>

namespace bench {

class TAmbiente {
public:
    TAmbiente();   // databases, program folder, open connections
    ~TAmbiente();  // modules freed, databases dropped
    // The data modules and the main window, connected, logged in as account 1.
    void CriarPrograma();

    QString PgName, MyName;
    plat::TDBConnection Local, Nuvem;

private:
    QTemporaryDir FFolder;
    bool FPrograma = false;
};

}
