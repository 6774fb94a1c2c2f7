#pragma once
// The local product picker for one platform item: the operator finds the
// product by typing the start of its description and confirms the link,
// which is written into the platform's item. The program's session reads the
// products and writes the link; the picker answers meanwhile.
#include "DBComponents.h"
#include "uLoginPlataforma.h"

#include <QDialog>
#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;
class TDBGridC;
class ISessaoPlataforma;
namespace plat {
class TDataSource;
}

class TFListaProdutosOrvalis : public QDialog {
    Q_OBJECT
public:
    explicit TFListaProdutosOrvalis(ISessaoPlataforma& sessao, QWidget* parent = nullptr);
    ~TFListaProdutosOrvalis() override;

    // Shows the picker for the item, listed while `login` held; true when a
    // link was written (refused unless that login still holds).
    static bool VincularItem(ISessaoPlataforma& sessao, const TLoginPlataforma& login, int32_t AIdItem,
                             const QString& ANomeItem, double APrecoItem);

    void FormShow();
    // Reads the active products into QryProdutos.
    void CarregarProdutos();
    void PesquisarProduto(const QString& texto);
    void ConfirmarVinculo();

    int32_t FIdItem = 0;
    TLoginPlataforma FLogin;
    QString FNomeItem;
    double FPrecoItem = 0;

    plat::TDBQuery QryProdutos;
    QLabel* lblItemSite = nullptr;
    QLineEdit* edtpesquisa = nullptr;
    TDBGridC* DBGrid1 = nullptr;
    QPushButton* btnConfirmar = nullptr;
    QPushButton* btnCancelar = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* obj, QEvent* event) override;

private:
    ISessaoPlataforma& FSessao;
    plat::TDataSource* dsProdutos = nullptr;
};
