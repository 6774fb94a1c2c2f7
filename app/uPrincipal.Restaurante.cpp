// Order imports of the main window: the settings are read here, the pass
// runs on the worker, which reads the pending orders once into values and
// hands the grid the rows it read.
#include "Clock.h"
#include "UDM1.h"
#include "uFormatos.h"
#include "uImportadorPedidos.h"
#include "uPedidoPlataforma.h"
#include "uRelatorioSync.h"
#include "uTrabalhadorSync.h"
#include "uPrincipal.h"
#include "uPrincipal.Relatorio.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <memory>

QString TFPrincipal::FormatarTelefone(const QString& Telefone)
{
    return TImportacaoTarune::FormatarTelefone(Telefone);
}

bool TFPrincipal::IniciarPassagem(bool modoRestaurante, std::function<void(const QString&, bool)> depois)
{
    const TConfiguracoesDelivery atuais = FConfiguracoes;
    const int userId = user_id;
    // Written by the worker before the job ends, read here after.
    auto linhas = std::make_shared<plat::TDBQuery::TLinhas>();
    auto leu = std::make_shared<bool>(false);
    auto lidas = std::make_shared<TConfiguracoesDelivery>();
    auto* relatorio = static_cast<TRelatorioJanela*>(FRelatorio.get());
    relatorio->MemoNaPassagem = relatorio->SituacaoNaPassagem = false;
    return IniciarTrabalho(
        [atuais, userId, modoRestaurante, linhas, leu, lidas](TAmbienteTrabalho& A, TRelatorioSync& relatorio) {
            TConfiguracoesDelivery configuracoes = atuais;
            if (modoRestaurante) {
                // Each restaurant pass takes the settings as stored now.
                configuracoes = TConfiguracoesDelivery::Ler();
                *lidas = configuracoes;
                TEstadoTick e;
                e.ConfiguracoesLidas = true;
                e.NaoAtualizarPedidos = configuracoes.Configuracao2->Delivery_Nao_Atualizar_Pedidos;
                e.ModoRestaurante = configuracoes.Configuracao2->Delivery_Usar_Restaurante;
                e.UserId = userId;
                if (!ImportarNaPassagem(e, true))
                    return;
            }
            const TConfigPedidos cfg = ConfigPedidosDe(configuracoes);
            plat::TDBQuery lista(&A.Nuvem());
            AbrirPedidosPendentes(lista, userId);
            *linhas = lista.CopiarLinhas();
            *leu = true;
            const QList<TPedidoPlataforma> pedidos = LerPedidosPlataforma(lista);
            lista.Close();
            if (modoRestaurante)
                A.Importador().ImportarPedidosRestaurante(pedidos, cfg, userId, relatorio);
            else
                A.Importador().ImportarPedidosRetaguarda(pedidos, userId, relatorio);
        },
        [this, relatorio, linhas, leu, lidas, depois = std::move(depois)](const TResultadoTrabalho& r) {
            if (lidas->Lidas())
                FConfiguracoes = *lidas;
            // The grid shows the pending orders as this pass read them.
            if (*leu)
                DM1->QVerificar_ws_pedidos.CarregarLinhas(*linhas);
            // The status line and the memo tell this pass, never an order an
            // earlier pass complained of and which has since gone through.
            if (r.Ok) {
                const QDateTime agora = plat::Now();
                if (!relatorio->SituacaoNaPassagem)
                    Label2->setText(QStringLiteral("Pedidos verificados em ") + DataHoraPadrao(agora));
                if (relatorio->MemoNaPassagem)
                    relatorio->MemoDePassagem = true;
                else if (relatorio->MemoDePassagem) {
                    Memo1->setPlainText(CarimboMemo(agora) +
                                        QStringLiteral(" - Pedidos verificados: nenhum pendente com problema"));
                    relatorio->MemoDePassagem = false;
                }
            }
            depois(r.Ok ? QString() : r.Mensagem, *leu);
        });
}
