#pragma once
// The period import tool's data module. Its statements run on the local
// connection every controller works through (the calling thread's when the
// module is made), so they join the per-order import's transaction.
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <memory>

namespace plat {
class TDBConnection;
class TDBQuery;
}

class TDMImportarPeriodo {
public:
    TDMImportarPeriodo();
    explicit TDMImportarPeriodo(plat::TDBConnection& local);
    ~TDMImportarPeriodo();
    TDMImportarPeriodo(const TDMImportarPeriodo&) = delete;
    TDMImportarPeriodo& operator=(const TDMImportarPeriodo&) = delete;

    // The new customer's code. The name is also its note; the registration
    // keeps the day only; a city code below 1 is stored as none.
    int32_t InserirClienteNovo(const QString& ANome, const QString& ACep, const QString& ALogradouro,
                               const QString& ANumero, const QString& AComplemento, const QString& ABairro,
                               const QString& ATelefone, const QString& AEmail, const QDateTime& ADataCadastro,
                               int32_t ACodCidade);
    // The note becomes AObservacao; the registration day is filled only when empty.
    void GravarExtrasCliente(int32_t ACodCliente, const QString& AObservacao, const QDateTime& ADataCadastro);
    // Links the delivery to its platform order; the rows changed (0: no such delivery).
    int GravarCodigoPedidoTarune(int32_t ACodEntrega, int32_t APedidoId);
    // The lowest code of a customer whose telephone, without "(", ")" and
    // "-", is one of the two texts; 0 when none.
    int32_t ClientePorTelefone(const QString& ATelefone, const QString& ATelefone2);

    plat::TDBConnection& Conexao() const { return FLocal; }

    std::unique_ptr<plat::TDBQuery> QClientePorTelefone, QInsereClienteNovo, QSetClienteExtras,
        QSetCodigoPedidoTarune;

private:
    plat::TDBConnection& FLocal;
};

extern TDMImportarPeriodo* DMImportarPeriodo;
