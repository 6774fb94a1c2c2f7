#pragma once
// The platform items of the logged-in account that point at no local
// product. The session's timers stay paused while it is open, so no
// import runs while links are being repaired.
#include "DBComponents.h"
#include "uLoginPlataforma.h"
#include "uPausaTimers.h"

#include <QDialog>
#include <memory>

class QLabel;
class QPushButton;
class TDBGridC;
class ISessaoPlataforma;
namespace plat {
class TDataSource;
}

class TFListaItensSiteSemVinculo : public QDialog {
    Q_OBJECT
public:
    explicit TFListaItensSiteSemVinculo(ISessaoPlataforma& sessao, QWidget* parent = nullptr);
    ~TFListaItensSiteSemVinculo() override;

    void CarregarItens();
    void VincularItemSelecionado();

    plat::TDBQuery QryItensSite;
    QLabel* lblTotal = nullptr;
    TDBGridC* DBGrid1 = nullptr;
    QPushButton* btnAtualizar = nullptr;
    QPushButton* btnVincular = nullptr;
    QPushButton* btnFechar = nullptr;

    void done(int r) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* obj, QEvent* event) override;

private:
    ISessaoPlataforma& FSessao;
    plat::TDataSource* dsItensSite = nullptr;
    // The login the items shown were listed for.
    TLoginPlataforma FLoginDosItens;
    std::unique_ptr<TPausaTimers> FEstadoTimers;
};
