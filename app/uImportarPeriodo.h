#pragma once
// The period import tool: lists a date range's platform orders of the
// logged-in account beside their local state, and imports (or cancels
// locally) the pending ones one by one, with progress, a log, a stop button
// and a summary. The session's timers stay paused while it is open, so
// no timer import runs between the orders of a batch.
#include "uLoginPlataforma.h"
#include "uPausaTimers.h"
#include "uTrabalho.h"

#include <QDialog>
#include <QList>
#include <functional>
#include <cstdint>
#include <memory>
#include <optional>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class TDBGridC;
class TDMImportarPeriodo;
class TAvisosPeriodo;
class ISessaoPlataforma;
struct TResumoImportacaoPeriodo;
namespace plat {
class TDataSource;
}

class TFImportarPeriodo : public QDialog {
    Q_OBJECT
public:
    TFImportarPeriodo(ISessaoPlataforma& sessao, TDMImportarPeriodo& dados, QWidget* parent = nullptr);
    ~TFImportarPeriodo() override;

    // Lists the period the filter shows; `depois` runs once the rows are in
    // place (not when the listing failed).
    void Listar(std::function<void()> depois = {});
    QList<int32_t> IdsPendentes();
    // Asks the session for the batch; the window shows it and ends it.
    void ImportarLista(const QList<int32_t>& AIds);
    // The buttons and the filter on or off; off for a batch, "Fechar" becomes "Parar".
    void HabilitarBotoes(bool AHabilitar, bool lote = true);
    void Log(const QString& ATexto);
    void Etapa(const QString& ATexto);

    void FormShow();
    // False while a batch runs (the operator is told to wait).
    bool FormCloseQuery();
    void FormClose();
    void btnMarcarEnviadosClick();
    // "Fechar" closes; during a batch the same button is "Parar".
    void btnFecharClick();

    bool Importando() const { return FImportando; }

    QGroupBox* gbFiltro = nullptr;
    QDateEdit* dtpInicio = nullptr;
    QDateEdit* dtpFim = nullptr;
    QCheckBox* chkAberto = nullptr;
    QCheckBox* chkAndamento = nullptr;
    QCheckBox* chkFinalizado = nullptr;
    QPushButton* btnListar = nullptr;
    TDBGridC* grdPedidos = nullptr;
    QPlainTextEdit* mmLog = nullptr;
    QLabel* lblResumo = nullptr;
    QProgressBar* pbProgresso = nullptr;
    QPushButton* btnMarcarEnviados = nullptr;
    QPushButton* btnImportar = nullptr;
    QPushButton* btnFechar = nullptr;

    void done(int r) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The grid's columns for a grid `largura` pixels wide.
    void MostrarColunas(int largura);
    void Marcados(qsizetype listados, int marcados);
    // The batch's and the listing's reports, connected to this window.
    std::shared_ptr<TAvisosPeriodo> NovosAvisos();
    void FimLote(const TResumoImportacaoPeriodo& resumo, const QString& erro);
    ISessaoPlataforma& FSessao;
    TDMImportarPeriodo& FDados;
    plat::TDataSource* DSPedidosPeriodo = nullptr;
    // Held from the show until the tool closes.
    std::optional<TPausaTimers> FPausa;
    bool FImportando = false;
    // The batch asked for: "Parar" stops this one job.
    TIdTrabalho FLote = 0;
    // The login the listing shown was read for: what is chosen from it
    // carries it.
    TLoginPlataforma FLoginDaListagem;
    bool FAvisoAguarde = false;  // the box asking to wait for the batch is open
};

// The open tool, or null: the menu opens at most one.
extern TFImportarPeriodo* FImportarPeriodo;
