/*
 * Looks up, inserts and completes customers and ties deliveries to platform orders in the local
 * database. Its four statements are built once in the constructor on one connection and reused,
 * each call setting all the parameters of its statement before running it. Nothing here begins or
 * commits a transaction; that stays with the caller. The query objects are shared by all calls on
 * an instance, so two calls must not overlap.
 */
#include "uDMImportarPeriodo.h"

#include "DBComponents.h"
#include "vtConexaoLocal.h"

TDMImportarPeriodo* DMImportarPeriodo = nullptr;

namespace {

std::unique_ptr<plat::TDBQuery> Consulta(plat::TDBConnection& conn, const char* sql)
{
    auto q = std::make_unique<plat::TDBQuery>(&conn);
    q->SetSQL(QString::fromUtf8(sql));
    return q;
}

}  // namespace

// The connection is chosen once, here: a module already made keeps it even if Atual() would later
// answer with another.
TDMImportarPeriodo::TDMImportarPeriodo() : TDMImportarPeriodo(vt::TConexaoLocal::Atual()) {}

// The queries are built from the parameter local, not from FLocal, which is declared after them
// and so is initialised last. The telephone lookup strips only brackets and hyphens from the
// stored text: "(99)9999-9999" is compared as "9999999999", while a blank in it would stay and
// prevent a match. The texts passed in are not stripped, so they must come as bare digits.
TDMImportarPeriodo::TDMImportarPeriodo(plat::TDBConnection& local)
    : QClientePorTelefone(Consulta(
          local, "select codcliente from cliente where REPLACE(REPLACE(REPLACE(telefone,'(',''),')',''),'-','') = "
                 ":telefone or REPLACE(REPLACE(REPLACE(telefone,'(',''),')',''),'-','') = :telefone2 order by "
                 "codcliente")),
      QInsereClienteNovo(Consulta(
          local, "insert into cliente (razaosocialnome, cep, logradouro, numero, complemento, bairro, telefone, email, "
                 "datacadastro, codcidade, observacao) values (:razaosocialnome, :cep, :logradouro, :numero, "
                 ":complemento, :bairro, :telefone, :email, :datacadastro, :codcidade, :observacao) returning "
                 "codcliente")),
      QSetClienteExtras(Consulta(local, "update cliente set observacao = :observacao, datacadastro = "
                                        "coalesce(datacadastro, :datacadastro) where codcliente = :codcliente")),
      QSetCodigoPedidoTarune(Consulta(
          local, "update entrega set codigopedidotarunedelivery = :pedido_id where codentrega = :codentrega")),
      FLocal(local)
{
}

// Defined here because the header only forward-declares TDBQuery, and unique_ptr needs the
// complete type to delete it.
TDMImportarPeriodo::~TDMImportarPeriodo() = default;

int32_t TDMImportarPeriodo::InserirClienteNovo(const QString& ANome, const QString& ACep, const QString& ALogradouro,
                                               const QString& ANumero, const QString& AComplemento,
                                               const QString& ABairro, const QString& ATelefone, const QString& AEmail,
                                               const QDateTime& ADataCadastro, int32_t ACodCidade)
{
    auto& q = *QInsereClienteNovo;
    q.ParamByName(QStringLiteral("razaosocialnome")) = ANome;
    q.ParamByName(QStringLiteral("cep")) = ACep;
    q.ParamByName(QStringLiteral("logradouro")) = ALogradouro;
    q.ParamByName(QStringLiteral("numero")) = ANumero;
    q.ParamByName(QStringLiteral("complemento")) = AComplemento;
    q.ParamByName(QStringLiteral("bairro")) = ABairro;
    q.ParamByName(QStringLiteral("telefone")) = ATelefone;
    q.ParamByName(QStringLiteral("email")) = AEmail;
    q.ParamByName(QStringLiteral("datacadastro")) = ADataCadastro.date();
    // A null QVariant of type int makes the column null: 0 or -1 stores no city, 1 stores 1.
    q.ParamByName(QStringLiteral("codcidade")) = ACodCidade < 1 ? QVariant(QMetaType::fromType<int>()) : ACodCidade;
    q.ParamByName(QStringLiteral("observacao")) = ANome;
    // Opened rather than executed because the insert returns a row, which carries the new
    // codcliente.
    q.Open();
    const int32_t codigo = q.IsEmpty() ? 0 : q.FieldByName(QStringLiteral("codcliente")).AsInteger();
    q.Close();
    return codigo;
}

void TDMImportarPeriodo::GravarExtrasCliente(int32_t ACodCliente, const QString& AObservacao,
                                             const QDateTime& ADataCadastro)
{
    auto& q = *QSetClienteExtras;
    q.ParamByName(QStringLiteral("observacao")) = AObservacao;
    // The statement's coalesce keeps a day already stored, so this value counts only where
    // datacadastro is null; observacao is overwritten regardless.
    q.ParamByName(QStringLiteral("datacadastro")) = ADataCadastro.date();
    q.ParamByName(QStringLiteral("codcliente")) = ACodCliente;
    q.ExecSQL();
}

int TDMImportarPeriodo::GravarCodigoPedidoTarune(int32_t ACodEntrega, int32_t APedidoId)
{
    auto& q = *QSetCodigoPedidoTarune;
    q.ParamByName(QStringLiteral("pedido_id")) = APedidoId;
    q.ParamByName(QStringLiteral("codentrega")) = ACodEntrega;
    return q.ExecSQL();
}

int32_t TDMImportarPeriodo::ClientePorTelefone(const QString& ATelefone, const QString& ATelefone2)
{
    auto& q = *QClientePorTelefone;
    q.ParamByName(QStringLiteral("telefone")) = ATelefone;
    q.ParamByName(QStringLiteral("telefone2")) = ATelefone2;
    // Closes the shared query on every way out, including an exception from Open or from reading
    // the field; the result is already computed when it runs.
    struct TFecha {
        plat::TDBQuery& q;
        ~TFecha() { q.Close(); }
    } fecha{q};
    q.Open();
    return q.IsEmpty() ? 0 : q.FieldByName(QStringLiteral("codcliente")).AsInteger();
}
