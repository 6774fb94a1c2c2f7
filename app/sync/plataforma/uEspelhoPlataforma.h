#pragma once
// One platform table of the account, read once, changed in memory and written
// back in batches. The catalogue export decides row by row exactly as if it
// opened the platform row of each local key, edited or appended it and applied
// it at once; only the reads and writes are gathered, so ten thousand products
// cost a few dozen statements instead of tens of thousands.
//
// Rows are found by their local key (codigo_orvalis). A key the platform
// already holds on several rows (published twice before the export took its
// lock) keeps them all: the export writes each of them as it writes the first,
// and the first (lowest id) is the one other tables refer to. Only values that
// really change are written, so a run over an unchanged catalogue writes
// nothing.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace plat {
class TDBConnection;
class TDBQuery;
}

class TEspelhoPlataforma {
public:
    TEspelhoPlataforma(const QString& tabela, const QStringList& colunas);
    ~TEspelhoPlataforma();

    // Every row of the account: "select id, <colunas> from <tabela> where
    // user_id = :user_id order by id".
    void Carregar(plat::TDBConnection& conn, int userId);

    int Localizar(int codigoOrvalis) const;  // the first row, or -1
    // Every row of the key, the first first; empty when there is none.
    QList<int> Linhas(int codigoOrvalis) const;
    int Id(int linha) const { return FLinhas[size_t(linha)].Id; }
    QVariant Valor(int linha, const QString& coluna) const;
    void Definir(int linha, const QString& coluna, const QVariant& valor);
    // A row the platform does not have yet; written by Gravar, which then
    // knows its id.
    int Novo(const QList<QPair<QString, QVariant>>& valores);

    // Inserts the new rows, updates the changed ones, reads back the ids of
    // the new rows. `passo` is called before each statement (test seam).
    void Gravar(plat::TDBConnection& conn, int userId, const std::function<void(const QString&)>& passo = {});

    int Escritas() const { return FEscritas; }

private:
    struct TLinha {
        int Id = 0;  // 0 until a new row is written
        std::vector<QVariant> Valores;
        std::vector<bool> Mudou;
        bool Nova = false;
    };
    int Coluna(const QString& nome) const;
    void Inserir(plat::TDBConnection& conn, int userId, const std::vector<int>& linhas,
                 const std::function<void(const QString&)>& passo);
    void Atualizar(plat::TDBConnection& conn, int userId, const std::vector<int>& linhas,
                   const std::vector<int>& colunas, const std::function<void(const QString&)>& passo);
    void LerIdsNovos(plat::TDBConnection& conn, int userId, int maiorIdAntes);
    // Full batches repeat the same text: each text is prepared once.
    plat::TDBQuery& Comando(plat::TDBConnection& conn, const QString& sql);

    QString FTabela;
    QStringList FColunas;
    int FColunaCodigo = -1;
    std::vector<TLinha> FLinhas;
    QHash<int, QList<int>> FPorCodigo;
    int FMaiorId = 0;
    int FEscritas = 0;
    std::map<QString, std::unique_ptr<plat::TDBQuery>> FComandos;
};

// One copy at a time writes an account's catalogue: a named lock on the
// platform's server (GET_LOCK), one per platform database and account, which
// every copy exporting there asks for on the session it writes with. The
// platform is what those copies certainly share (their shop databases may
// differ), and the lock lives and dies with the very session that writes: a
// copy that loses it loses its writes' session too.
class TTravaCatalogo {
public:
    // Asks for the lock of account `userId` of the session's database,
    // waiting at most `esperaSegundos` for the copy that holds it. While held,
    // the session's idle limit (wait_timeout) is `limiteOciosoSegundos`: the
    // server ends a session that said nothing for that long, and the lock with
    // it, so a copy gone from the network keeps the others out that long at
    // most, not the server's default hours.
    TTravaCatalogo(plat::TDBConnection& conn, int userId, int esperaSegundos, int limiteOciosoSegundos);
    // Releases it when still held, quietly: after a failure the session may
    // be gone, and the lock with it.
    ~TTravaCatalogo();
    TTravaCatalogo(const TTravaCatalogo&) = delete;
    TTravaCatalogo& operator=(const TTravaCatalogo&) = delete;

    // False: another copy held it past the wait; nothing is held.
    bool Obtida() const { return FObtida; }
    // Releases the lock and gives the session its idle limit back.
    void Liberar();

private:
    void Restaurar();

    plat::TDBConnection& FConn;
    QString FNome;
    int FOciosoAntes = 0;
    bool FObtida = false;
    bool FLimiteTrocado = false;
};
