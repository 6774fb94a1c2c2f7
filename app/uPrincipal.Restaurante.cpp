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
    auto parado = std::make_shared<int>(0);
    auto lidas = std::make_shared<TConfiguracoesDelivery>();
    auto* relatorio = static_cast<TRelatorioJanela*>(FRelatorio.get());
    relatorio->MemoNaPassagem = relatorio->SituacaoNaPassagem = false;
    return IniciarTrabalho(
        [atuais, userId, modoRestaurante, linhas, leu, parado, lidas](TAmbienteTrabalho& A,
                                                                      TRelatorioSync& relatorio) {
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
            TPedidosPendentes lidos = LerPedidosPendentes(A.Nuvem(), userId);
            *linhas = std::move(lidos.Linhas);
            *leu = true;
            const QList<TPedidoPlataforma>& pedidos = lidos.Pedidos;
            try {
                if (modoRestaurante)
                    A.Importador().ImportarPedidosRestaurante(pedidos, cfg, userId, relatorio);
                else
                    A.Importador().ImportarPedidosRetaguarda(pedidos, userId, relatorio);
            } catch (...) {
                *parado = A.Importador().PedidoInterrompido();
                throw;
            }
        },
        [this, relatorio, linhas, leu, parado, lidas, depois = std::move(depois)](const TResultadoTrabalho& r) {
            if (lidas->Lidas())
                FConfiguracoes = *lidas;
            // The grid shows the pending orders as this pass read them, on
            // the order it stopped on (the one to skip, if any).
            if (*leu)
                MostrarPedidosPendentes(*linhas, *parado);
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

namespace {

// The platform id of the list's current row; 0 when it has none.
int PedidoAtual(plat::TDBQuery& lista)
{
    if (!lista.Active() || lista.IsEmpty() || lista.RecNo() < 0)
        return 0;
    const plat::TDBField* id = lista.FindField(QStringLiteral("id"));
    return id ? id->AsInteger() : 0;
}

// Makes the row of order `pedidoId` current; false when the list lacks it.
bool IrParaPedido(plat::TDBQuery& lista, int pedidoId)
{
    const plat::TDBField* id = lista.FindField(QStringLiteral("id"));
    if (pedidoId <= 0 || !id)
        return false;
    for (int linha = 0; linha < lista.RecordCount(); ++linha)
        if (lista.ValueAt(linha, id->Index()).toInt() == pedidoId) {
            lista.SetRecNo(linha);
            return true;
        }
    return false;
}

}  // namespace

void TFPrincipal::MostrarPedidosPendentes(const plat::TDBQuery::TLinhas& linhas, int pedidoParado)
{
    auto& lista = DM1->QVerificar_ws_pedidos;
    // Reloading puts the first row current: a skip asked a moment later
    // must still be about the order the operator picked.
    const int escolhido = PedidoAtual(lista);
    lista.CarregarLinhas(linhas);
    if (!IrParaPedido(lista, pedidoParado))
        IrParaPedido(lista, escolhido);
}

void TFPrincipal::RelerPedidosPendentes()
{
    if (FFecharAoTerminar || user_id <= 0 || !FNuvemConectada || !DM1)
        return;
    if (EmTrabalho()) {
        // The running work ends first; its pass, if it is one, reads them too.
        DepoisDoTrabalho(FRelerPendente, [this] { RelerPedidosPendentes(); });
        return;
    }
    const int userId = user_id;
    auto linhas = std::make_shared<plat::TDBQuery::TLinhas>();
    IniciarTrabalho(
        [userId, linhas](TAmbienteTrabalho& A, TRelatorioSync&) {
            *linhas = LerPedidosPendentes(A.Nuvem(), userId).Linhas;
        },
        [this, linhas](const TResultadoTrabalho& r) {
            // A failed read leaves the list as it was; the next pass tells
            // what is wrong with the connections.
            if (r.Ok)
                MostrarPedidosPendentes(*linhas, 0);
        });
}
