// The main window's menu commands that open the settings dialog, the list
// of platform items without a local product and the period import tool.
#include "UDM1.h"
#include "uConfiguracao.h"
#include "uDMImportarPeriodo.h"
#include "uImportarPeriodo.h"
#include "uListaItensSiteSemVinculo.h"
#include "uPrincipal.h"
#include "uUteis.h"

#include <QLabel>
#include <QToolButton>
#include <memory>

void TFPrincipal::ParmetrosDoSistema1Click()
{
    if (FConfiguracao)
        return;
    {
        auto dialogo = std::make_unique<TFConfiguracao>(*this);
        FConfiguracao = dialogo.get();
        struct TLimpar {
            ~TLimpar() { FConfiguracao = nullptr; }
        } limpar;
        dialogo->exec();
    }
    // The settings were read again as the dialog closed.
    if (!FConfiguracoes.Lidas())
        return;
    Login(C1().Delivery_Usuario, C1().Delivery_Senha, false);
    const bool semProdutos = NaoAtualizarProdutos();
    btnEnviarNuvem->setEnabled(!semProdutos);
    pnlBadgeProdutos->setVisible(!semProdutos);
    lblDescProdutos->setVisible(!semProdutos);
    AtualizarVisualContador();
}

void TFPrincipal::miItensSemVinculoClick()
{
    if (user_id <= 0) {
        TUteis::Alerta(QStringLiteral("Faça o login nas configurações antes de listar os itens."), TAPressioneESC);
        return;
    }
    reconectarnuvem();
    TFListaItensSiteSemVinculo lista(*this);
    lista.exec();
}

void TFPrincipal::ImportarPorPeriodo1Click()
{
    if (user_id <= 0) {
        TUteis::Alerta(QStringLiteral("Faça o login nas configurações antes de importar por período."),
                       TAPressioneESC);
        return;
    }
    if (FImportarPeriodo)
        return;
    reconectarnuvem();
    TFImportarPeriodo ferramenta(*this, *DMImportarPeriodo);
    FImportarPeriodo = &ferramenta;
    struct TLimpar {
        ~TLimpar() { FImportarPeriodo = nullptr; }
    } limpar;
    ferramenta.exec();
}
