// The main window's menu commands that open the tool windows.
#include "UDM1.h"
#include "uConfiguracao.h"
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
    auto& c1 = DM1->QConfiguracao;
    if (!c1.Active())
        return;
    Login(c1.FieldByName(QStringLiteral("delivery_usuario")).AsString(),
          c1.FieldByName(QStringLiteral("delivery_senha")).AsString(), false);
    const bool semProdutos = NaoAtualizarProdutos();
    btnEnviarNuvem->setEnabled(!semProdutos);
    pnlBadgeProdutos->setVisible(!semProdutos);
    lblDescProdutos->setVisible(!semProdutos);
    AtualizarVisualContador();
}
