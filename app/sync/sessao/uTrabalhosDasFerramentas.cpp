#include "uTrabalhosDasFerramentas.h"

#include "Controller.ConfiguracoesDelivery.h"
#include "Exception.h"
#include "uAcoesPlataforma.h"
#include "uDMImportarPeriodo.h"
#include "uExecutorTrabalhos.h"
#include "uGravacaoConfiguracoes.h"
#include "uImportacaoPeriodo.h"
#include "uImportacaoTarune.h"
#include "uOrigemPedido.h"

namespace {

// The period batch's reports reach the window's avisos, queued; a stop asked
// of the worker ends it between two orders.
class TRelatorioLote : public TRelatorioPeriodo {
public:
    TRelatorioLote(std::shared_ptr<TAvisosPeriodo> avisos, TRelatorioSync& trabalho, plat::TDBConnection& nuvem,
                   std::function<void(plat::TDBConnection&, int)> aposPedido)
        : FAvisos(std::move(avisos)), FTrabalho(trabalho), FNuvem(nuvem), FAposPedido(std::move(aposPedido))
    {
    }
    void Etapa(const QString& texto) override
    {
        if (FAvisos)
            emit FAvisos->Etapa(texto);
    }
    void Log(const QString& texto) override
    {
        if (FAvisos)
            emit FAvisos->Log(texto);
    }
    void Progresso(int posicao, int maximo) override
    {
        if (FAvisos)
            emit FAvisos->Progresso(posicao, maximo);
        if (FAposPedido && posicao > 0)
            FAposPedido(FNuvem, posicao);
    }
    bool Parar() override { return FTrabalho.Parar(); }
    // The worker's own platform session, renewed on its thread.
    void ReconectarNuvem() override
    {
        try {
            FNuvem.Disconnect();
        } catch (...) {
            // A session that failed is often gone already; the connect
            // below says whether the platform answers.
        }
        FNuvem.Connect();
    }

private:
    std::shared_ptr<TAvisosPeriodo> FAvisos;
    TRelatorioSync& FTrabalho;
    plat::TDBConnection& FNuvem;
    std::function<void(plat::TDBConnection&, int)> FAposPedido;
};

}  // namespace

TTrabalhosDasFerramentas::TTrabalhosDasFerramentas(TExecutorTrabalhos& trabalhos,
                                                   std::function<TConexoesCapturadas()> conexoes,
                                                   std::function<bool()> nuvemConectada)
    : FTrabalhos(trabalhos), FConexoes(std::move(conexoes)), FNuvemConectada(std::move(nuvemConectada))
{
}

template <class T>
void TTrabalhosDasFerramentas::Passo(TTarefa<T> tarefa, TConclusao<T> fim)
{
    auto valor = std::make_shared<T>();
    FTrabalhos.Passo(
        FConexoes(),
        [tarefa = std::move(tarefa), valor](TAmbienteTrabalho& A, TRelatorioSync& relatorio) {
            tarefa(A, relatorio, *valor);
        },
        [this, valor, fim = std::move(fim)](const TResultadoTrabalho& r) {
            if (fim)
                FTrabalhos.Caixa([fim, valor, r] { fim(r, *valor); });
        });
}

template <class T>
TIdTrabalho TTrabalhosDasFerramentas::Ferramenta(TTarefa<T> tarefa, TConclusao<T> fim)
{
    TExecutorTrabalhos::TPedido p;
    p.Tipo = TTrabalho::Ferramenta;
    p.Iniciar = [this, tarefa = std::move(tarefa), fim = std::move(fim)] { Passo<T>(tarefa, fim); };
    return FTrabalhos.Pedir(std::move(p));
}

template <class T>
std::function<void(const QString&)> TTrabalhosDasFerramentas::Recusa(TExecutorTrabalhos& trabalhos,
                                                                      const TConclusao<T>& fim)
{
    // Told in the window, which shows what was listed for another login.
    return [&trabalhos, fim](const QString& recusa) {
        QString texto = recusa + QStringLiteral("; feche a janela e abra de novo.");
        texto[0] = texto[0].toUpper();
        if (fim)
            trabalhos.Caixa([fim, r = TResultadoTrabalho{false, false, texto}] { fim(r, T{}); });
    };
}

template <class T>
TIdTrabalho TTrabalhosDasFerramentas::DaConta(std::optional<TLoginPlataforma> login, TTarefaDaConta<T> tarefa,
                                              TConclusao<T> fim, std::function<void()> parado)
{
    TTrabalhoDaConta trabalho;
    trabalho.Escolhido = std::move(login);
    trabalho.Recusado = Recusa<T>(FTrabalhos, fim);
    trabalho.Parado = std::move(parado);
    trabalho.Iniciar = [this, tarefa = std::move(tarefa), fim = std::move(fim)](const TLoginPlataforma& conta) {
        Passo<T>([conta, tarefa](TAmbienteTrabalho& A, TRelatorioSync& relatorio,
                                 T& valor) { tarefa(conta, A, relatorio, valor); },
                 fim);
    };
    return FTrabalhos.PedirDaConta(std::move(trabalho));
}

// ------------------------------------------------------------ the period tool

void TTrabalhosDasFerramentas::ListarPeriodo(const TFiltroPeriodo& pedido, std::shared_ptr<TAvisosPeriodo> avisos,
                                             TConclusao<TListagemPeriodo> fim)
{
    // Listed for the login holding when its turn comes (after the
    // reconnection the window asked before it), which the listing carries.
    DaConta<TListagemPeriodo>(
        std::nullopt,
        [pedido, avisos](const TLoginPlataforma& login, TAmbienteTrabalho& A, TRelatorioSync& trabalho,
                         TListagemPeriodo& listagem) {
            TDMImportarPeriodo& dados = A.DadosPeriodo();
            TFiltroPeriodo doBanco = pedido;
            doBanco.UserId = login.UserId;
            doBanco.Banco = origempedido::BancoDaConta(login.Conta);
            ::ListarPeriodo(
                dados, doBanco,
                [avisos](const QString& texto) {
                    if (avisos)
                        emit avisos->Etapa(texto);
                },
                [&trabalho] { return trabalho.Parar(); });
            listagem = dados.Listagem();
            listagem.Login = login;
        },
        std::move(fim));
}

TIdTrabalho TTrabalhosDasFerramentas::ImportarPeriodo(const TLoginPlataforma& login, const QList<int32_t>& ids,
                                                      const TFiltroPeriodo& pedido,
                                                      std::shared_ptr<TAvisosPeriodo> avisos,
                                                      TConclusao<TResumoImportacaoPeriodo> fim)
{
    const auto aposPedido = FAposPedidoPeriodo;
    // Stopped before it began: a stopped batch that imported nothing.
    auto parado = [fim] {
        TResumoImportacaoPeriodo resumo;
        resumo.Parado = true;
        if (fim)
            fim(TResultadoTrabalho{}, resumo);
    };
    return DaConta<TResumoImportacaoPeriodo>(
        login,
        [ids, pedido, avisos, aposPedido](const TLoginPlataforma& conta, TAmbienteTrabalho& A,
                                          TRelatorioSync& trabalho, TResumoImportacaoPeriodo& resumo) {
            // The settings as stored now, through their controllers; the
            // period listed again with the filter of the listing shown, so
            // each order is taken in its state now. A row missing is
            // settings that are not there: no order is written on values made
            // up in their place.
            const TConfiguracoesDelivery configuracoes = TConfiguracoesDelivery::Ler();
            if (configuracoes.LinhaFaltando)
                throw plat::Exception(QStringLiteral("configurações não encontradas no banco local"));
            const TConfigPedidos cfg = ConfigPedidosDe(configuracoes);
            TDMImportarPeriodo& dados = A.DadosPeriodo();
            // The listing's orders are the listing's login's.
            TFiltroPeriodo doBanco = pedido;
            doBanco.UserId = conta.UserId;
            doBanco.Banco = origempedido::BancoDaConta(conta.Conta);
            ::ListarPeriodo(dados, doBanco, {}, [&trabalho] { return trabalho.Parar(); });
            TRelatorioLote relatorio(avisos, trabalho, A.Nuvem(), aposPedido);
            const TAmbienteImportacao ambiente{A.Local(), A.Nuvem(), dados, doBanco.Banco, cfg};
            resumo = ImportarPedidosDoPeriodo(ambiente, ids, relatorio);
        },
        std::move(fim), std::move(parado));
}

void TTrabalhosDasFerramentas::MarcarPeriodoEnviados(const TLoginPlataforma& login, const QList<int32_t>& ids,
                                                     const TFiltroPeriodo& filtro, TConclusao<int> fim)
{
    DaConta<int>(
        login,
        [ids, filtro](const TLoginPlataforma& conta, TAmbienteTrabalho& A, TRelatorioSync&, int& marcados) {
            // The filter of the listing shown, as its parameters carry it,
            // for the listing's login.
            TDMImportarPeriodo::TFiltro parametros{
                {QStringLiteral("user_id"), conta.UserId},
                {QStringLiteral("data_ini"), filtro.Inicio},
                {QStringLiteral("data_fim"), filtro.Fim},
                {QStringLiteral("aberto"), filtro.Aberto ? 1 : 0},
                {QStringLiteral("andamento"), filtro.Andamento ? 1 : 0},
                {QStringLiteral("finalizado"), filtro.Finalizado ? 1 : 0},
                {QStringLiteral("cancelado"), filtro.Cancelado ? 1 : 0},
            };
            marcados = TDMImportarPeriodo::MarcarComoEnviados(A.Nuvem(), ids, parametros);
        },
        std::move(fim));
}

// ------------------------------------------------------------- item linking

void TTrabalhosDasFerramentas::ItensSemVinculo(TConclusao<TItensListados> fim)
{
    // Its turn comes after the reconnection asked before it: that one's
    // outcome says whether the platform answers, and the login it leaves is
    // the one listed for, which the list carries (with none holding, the
    // list is of none, and the window says so).
    TTrabalhoDaConta trabalho;
    trabalho.RecusaSemLogin = false;
    trabalho.Recusado = Recusa<TItensListados>(FTrabalhos, fim);
    trabalho.Iniciar = [this, fim = std::move(fim)](const TLoginPlataforma& login) {
        if (!FNuvemConectada()) {
            const TResultadoTrabalho semConexao{false, true, QStringLiteral("Sem conexão com a nuvem.")};
            if (fim)
                FTrabalhos.Caixa([fim, semConexao] { fim(semConexao, TItensListados{}); });
            return;
        }
        Passo<TItensListados>(
            [login](TAmbienteTrabalho& A, TRelatorioSync&, TItensListados& itens) {
                itens.Linhas = TAcoesPlataforma::ItensSemVinculo(A.Nuvem(), login.UserId);
                itens.Login = login;
            },
            fim);
    };
    FTrabalhos.PedirDaConta(std::move(trabalho));
}

void TTrabalhosDasFerramentas::ProdutosAtivos(TConclusao<TLinhas> fim)
{
    Ferramenta<TLinhas>(
        [](TAmbienteTrabalho& A, TRelatorioSync&, TLinhas& linhas) { linhas = TAcoesPlataforma::ProdutosAtivos(A.Local()); },
        std::move(fim));
}

void TTrabalhosDasFerramentas::VincularItem(const TLoginPlataforma& login, int32_t codProduto, int32_t idItem,
                                            TConclusao<bool> fim)
{
    DaConta<bool>(
        login,
        [codProduto, idItem](const TLoginPlataforma& conta, TAmbienteTrabalho& A, TRelatorioSync&, bool& vinculado) {
            vinculado = TAcoesPlataforma::VincularItem(A.Nuvem(), codProduto, conta.UserId, idItem);
        },
        std::move(fim));
}

// -------------------------------------------------------- the settings dialog

void TTrabalhosDasFerramentas::LerConfiguracoesDoDialogo(TConclusao<TLinhasConfiguracoes> fim)
{
    Ferramenta<TLinhasConfiguracoes>(
        [](TAmbienteTrabalho& A, TRelatorioSync&, TLinhasConfiguracoes& linhas) {
            linhas = LerLinhasConfiguracoes(A.Local(), QString::fromUtf8(kSqlConfiguracaoDialogo),
                                            QString::fromUtf8(kSqlConfiguracao2Dialogo));
        },
        std::move(fim));
}

void TTrabalhosDasFerramentas::GravarConfiguracoesDoDialogo(const TEdicoesConfiguracoes& edicoes,
                                                            std::function<void(const QString&)> aoEsperar,
                                                            TConclusao<TGravacaoConfiguracoes> fim)
{
    // What the store waits for reaches the dialog on this thread, queued
    // before the step's end, so it is shown while the store waits.
    QObject* aqui = &FTrabalhos;
    Ferramenta<TGravacaoConfiguracoes>(
        [edicoes, aqui, aoEsperar](TAmbienteTrabalho& A, TRelatorioSync&, TGravacaoConfiguracoes& gravacao) {
            gravacao = GravarConfiguracoes(A.Local(), edicoes, [aqui, aoEsperar](const QString& texto) {
                if (aoEsperar)
                    QMetaObject::invokeMethod(aqui, [aoEsperar, texto] { aoEsperar(texto); }, Qt::QueuedConnection);
            });
        },
        std::move(fim));
}

void TTrabalhosDasFerramentas::PassarEnviado(const TLoginPlataforma& login, TConclusao<int> fim)
{
    DaConta<int>(
        login,
        [](const TLoginPlataforma& conta, TAmbienteTrabalho& A, TRelatorioSync&, int& marcados) {
            marcados = TAcoesPlataforma::PassarEnviado(A.Nuvem(), conta.UserId);
        },
        std::move(fim));
}
