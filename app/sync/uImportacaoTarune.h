#pragma once
// The rules every road that brings a platform order into the local database
// shares: the check that each item is linked to an existing local product,
// the telephone forms, the notes with the platform's order code, the daily
// numbers and an item's quantity and values. The timer passes of both modes
// use them, and so will the per-order import and the period tool.
#include "Exception.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace plat {
class TDBConnection;
class TDBQuery;
}

// Only the characters "0" to "9", in order.
QString SomenteNumero(const QString& texto);

// One order's own values cannot be written (a number beyond its column, a
// telephone longer than the customer's): that order is reported and left
// pending, the pass goes on with the next.
class EPedidoRecusado : public plat::Exception {
public:
    using plat::Exception::Exception;
};

// A text for a column of `tamanho` characters (0: no limit): without U+0000,
// which the local server refuses in any text, and cut to the column.
QString TextoDaColuna(const QString& texto, int tamanho = 0);
// A number for a numeric(precisao, escala) column; one that would not fit
// refuses the order `codigoPedido`, naming the column.
double ValorDaColuna(double valor, int precisao, int escala, const char* coluna, const QString& codigoPedido);
// The order's telephone as the customer record stores it (see
// FormatarTelefone); one longer than the column refuses the order.
QString TelefoneDoCliente(const QString& telefone, const QString& codigoPedido);

// The settings an order import reads once per pass.
struct TConfigPedidos {
    bool ImportarAberto = false, ImportarEmAndamento = false, ImportarFinalizado = false;
    bool SalvarComoFechada = false, SequenciaDoSite = false, NaoImprimir = false;
    bool SequenciaUnificada = false, ZerarEntrega = false, ZerarBalcao = false;
    QString IdentificacaoAcrescimo;

    bool ImportaAlgumStatus() const { return ImportarAberto || ImportarEmAndamento || ImportarFinalizado; }
};
// From the open rows of "configuracao" and "configuracao2".
TConfigPedidos ConfigPedidosDe(plat::TDBQuery& configuracao, plat::TDBQuery& configuracao2);

// The daily numbers of a new delivery: null where none is assigned, and which
// restart flags the numbering cleared.
struct TSequencias {
    QVariant Entrega, Balcao;
    bool LimpouEntrega = false, LimpouBalcao = false;
};
// The numbers after `ultimo` for a delivery of `tipo` ("ENTREGA" or "BALCAO"):
// 1 where its restart flag is set, in both columns when the numbering is
// unified.
TSequencias DefinirSequencias(const TConfigPedidos& cfg, const QString& tipo, int ultimo);
// The platform's own number in place of ours, in the columns `tipo` uses.
void UsarSequenciaDoSite(TSequencias& seq, const TConfigPedidos& cfg, const QString& tipo, int doSite);
// A pass goes on from the flags the committed order cleared.
void ConfirmarSequencias(TConfigPedidos& cfg, const TSequencias& seq);

// "BALCAO" for a pick-up order (option "false" in any letter case), else "ENTREGA".
QString TipoEntregaDoPedido(const QString& opcaoDelivery);
// The order's notes followed by its code on the platform, uncut.
QString ObservacaoComCodigoSite(const QString& observacao, const QString& codigo);
// The platform writes blanks in names as "%20".
QString NomeDoPedido(const QString& nome);
// The other form a telephone may be stored in: an 11-digit mobile number
// without its first "9".
QString TelefoneAlternativo(const QString& telefone);
// The digits a customer is looked up by: those of the stored form, so the
// same number sent with or without country code or trunk "0" finds it.
QString TelefoneDeBusca(const QString& telefone);
// "99999-999", cut to the column.
QString CepDoPedido(const QString& cep);

// quantidade, valorunitario and valortotal of a platform item line.
struct TQuantidadeEValores {
    double Quantidade = 0, ValorUnitario = 0, ValorTotal = 0;
};
TQuantidadeEValores QuantidadeEValores(double qtde, double valor);

// A delivery item's notes: the size chosen ("OBS: " and what follows ">>" in
// the name), the customer's note, and one line per add-on.
QString ObservacaoItemEntrega(const QString& nome, bool nomeAlterado, const QString& obsItem,
                              const QStringList& adicionais, const QString& identificacaoAcrescimo);

// The item check: every item of a platform order linked to an existing local
// product. Its two statements are prepared once and reused for a whole pass.
class TVerificadorItens {
public:
    TVerificadorItens(plat::TDBConnection& local, plat::TDBConnection& nuvem);
    ~TVerificadorItens();
    // See TImportacaoTarune::ValidarItensPedido. A pass may hand in the set
    // of local product codes it has already found, so each is looked up once.
    bool Validar(int APedidoId, int AUserId, QString& AMotivo, QSet<int>* AProdutosExistentes = nullptr);

private:
    plat::TDBConnection& FLocal;
    plat::TDBConnection& FNuvem;
    std::unique_ptr<plat::TDBQuery> FItensNuvem, FProdutoLocal;
};

class TImportacaoTarune {
public:
    // True when the order has items on the platform and every item is linked
    // to an existing local product; otherwise False with the reasons, joined
    // by "; ", in AMotivo. Reads both databases, writes nothing.
    static bool ValidarItensPedido(plat::TDBConnection& local, plat::TDBConnection& nuvem, int APedidoId,
                                   int AUserId, QString& AMotivo);
    // The stored form of a telephone: a trunk "0" and the country code 55
    // taken off, then 8 to 11 digits laid out as "9999-9999", "99999-9999",
    // "(99)9999-9999" or "(99)99999-9999"; any other count gives every digit
    // typed, unformatted. No digit of the number is ever dropped.
    static QString FormatarTelefone(const QString& ATelefone);
};
