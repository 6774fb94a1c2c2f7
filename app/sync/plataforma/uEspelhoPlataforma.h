#pragma once
// One platform table of the account, read once, changed in memory and written
// back in batches. The catalogue export decides row by row exactly as if it
// opened the platform row of each local key, edited or appended it and applied
// it at once; only the reads and writes are gathered, so ten thousand products
// cost a few dozen statements instead of tens of thousands.
//
// Rows are found by their local key (codigo_orvalis); when several rows share
// one, the first (lowest id) is the one, as the per-key statement returned
// it. Only values that really change are written, so a run over an unchanged
// catalogue writes nothing.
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

    int Localizar(int codigoOrvalis) const;  // row, or -1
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
    QHash<int, int> FPorCodigo;
    int FMaiorId = 0;
    int FEscritas = 0;
    std::map<QString, std::unique_ptr<plat::TDBQuery>> FComandos;
};
