#pragma once
// The catalogue export: the shop's sectors, groups, products and bar codes
// become the account's rows of ws_setor, ws_cat, ws_itens and ws_codigo_barra.
// Each local row is matched to the platform row that carries its key in
// codigo_orvalis; missing rows are inserted, existing ones updated, nothing is
// deleted. The platform tables are read once and written in batches (see
// uEspelhoPlataforma.h); every decision is the one the per-key export makes.
// One copy at a time writes an account's catalogue: the platform's reads and
// writes run under the account's lock on the platform's server
// (TTravaCatalogo), taken after the shop's rows are read and released before
// the last export's time is stamped.
#include <QString>
#include <functional>
#include <memory>

namespace plat {
class TDBConnection;
}
class TConfiguracao;
class TRelatorioSync;

// What the export takes from the settings.
struct TParametrosCatalogo {
    int UserId = 0;
    double Reserva = 0;          // delivery_qtdreserva
    QString TipoReserva;         // delivery_tiporeserva: "VALOR" or "PORCENTAGEM"
    int DiasSemMovimento = 0;    // delivery_diassemmovimentacaonaoenviar
    int CodConfiguracao = 0;     // the settings row that keeps the last export's time
};
// From the settings record as read, for the account `userId`.
TParametrosCatalogo ParametrosCatalogoDe(const TConfiguracao& c1, int userId);

class TExportadorCatalogo {
public:
    // Both connections stay the caller's; the local statements are prepared
    // once and reused on every run.
    TExportadorCatalogo(plat::TDBConnection& local, plat::TDBConnection& nuvem);
    ~TExportadorCatalogo();
    TExportadorCatalogo(const TExportadorCatalogo&) = delete;
    TExportadorCatalogo& operator=(const TExportadorCatalogo&) = delete;

    // One whole export. Progress goes to the sink after each row; on success
    // the last-export time is written and reported. A failure throws and
    // leaves the time as it was. When another copy holds the account's lock
    // past a short wait, nothing is written, stamped or told: that copy is
    // sending the catalogue, and the next call tries again.
    void Exportar(const TParametrosCatalogo& p, TRelatorioSync& relatorio);
    // The last export sent nothing because another copy held the account's
    // lock: a caller the operator asked tells them so.
    bool OutraCopiaEnviando() const { return FOutraCopiaEnviando; }

    // Stock published for a product: the reserve taken off, never below 0.
    static double EstoqueParaSite(double quantidade, double reserva, const QString& tipoReserva, double qtdDelivery);

    // Test seam: called at each row ("setor:<n>", "grupo:<n>", "produto:<n>")
    // and before each platform statement; a test makes a step fail by throwing.
    std::function<void(const QString&)> InjetarFalha;

private:
    struct TComandos;
    void PontoDeFalha(const QString& passo);

    bool FOutraCopiaEnviando = false;
    plat::TDBConnection& FLocal;
    plat::TDBConnection& FNuvem;
    std::unique_ptr<TComandos> Q;
};
