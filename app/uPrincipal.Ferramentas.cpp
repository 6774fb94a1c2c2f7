// The main window's menu commands that open the settings dialog, the list
// of platform items without a local product and the period import tool.
#include "UDM1.h"
#include "uConfiguracao.h"
#include "uDMImportarPeriodo.h"
#include "uImportarPeriodo.h"
#include "uListaItensSiteSemVinculo.h"
#include "uPrincipal.h"
#include "uSessaoPrograma.h"
#include "uUteis.h"

#include <QLabel>
#include <QToolButton>
#include <memory>

void TFPrincipal::ParmetrosDoSistema1Click()
{
    if (FConfiguracao)
        return;
    {
        auto dialogo = std::make_unique<TFConfiguracao>(FSessao);
        FConfiguracao = dialogo.get();
        struct TLimpar {
            ~TLimpar() { FConfiguracao = nullptr; }
        } limpar;
        dialogo->exec();
    }
    FSessao.AposConfiguracao();
}

void TFPrincipal::miItensSemVinculoClick()
{
    if (FSessao.UsuarioPlataforma() <= 0) {
        TUteis::Alerta(QStringLiteral("Faça o login nas configurações antes de listar os itens."), TAPressioneESC);
        return;
    }
    FSessao.reconectarnuvem();
    TFListaItensSiteSemVinculo lista(FSessao);
    lista.exec();
}

void TFPrincipal::ImportarPorPeriodo1Click()
{
    if (FSessao.UsuarioPlataforma() <= 0) {
        TUteis::Alerta(QStringLiteral("Faça o login nas configurações antes de importar por período."),
                       TAPressioneESC);
        return;
    }
    if (FImportarPeriodo)
        return;
    FSessao.reconectarnuvem();
    TFImportarPeriodo ferramenta(FSessao, *DMImportarPeriodo);
    FImportarPeriodo = &ferramenta;
    struct TLimpar {
        ~TLimpar() { FImportarPeriodo = nullptr; }
    } limpar;
    ferramenta.exec();
}
