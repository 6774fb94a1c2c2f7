// What the tool windows ask of the session: the period tool's listing, batch
// and marking, item linking, and the settings dialog's rows, store and
// "Passar Enviado". Each is a job of its own, after the one running, on the
// worker's sessions; the window hears how it went once the job has ended.
#include "uSessaoPrograma.h"

#include "Controller.ConfiguracoesDelivery.h"
#include "uAcoesPlataforma.h"
#include "uExecutorTrabalhos.h"
#include "uDMImportarPeriodo.h"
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

template <class T>
void TSessaoPrograma::FerramentaPasso(std::function<void(TAmbienteTrabalho&, TRelatorioSync&, T&)> tarefa,
                                      TConclusao<T> fim)
{
    auto valor = std::make_shared<T>();
    Passo([tarefa = std::move(tarefa), valor](TAmbienteTrabalho& A, TRelatorioSync& relatorio) {
              tarefa(A, relatorio, *valor);
          },
          [this, valor, fim = std::move(fim)](const TResultadoTrabalho& r) {
              if (fim)
                  FTrabalhos->Caixa([fim, valor, r] { fim(r, *valor); });
          });
}

template <class T>
TIdTrabalho TSessaoPrograma::Ferramenta(std::function<void(TAmbienteTrabalho&, TRelatorioSync&, T&)> tarefa,
                                        TConclusao<T> fim, std::function<void()> parado)
{
    return Pedir(
        TTrabalho::Ferramenta,
        [this, tarefa = std::move(tarefa), fim = std::move(fim)] { FerramentaPasso<T>(tarefa, fim); },
        std::move(parado));
}

template <class T>
TIdTrabalho TSessaoPrograma::FerramentaDaConta(const TLoginPlataforma& login,
                                               std::function<void(TAmbienteTrabalho&, TRelatorioSync&, T&)> tarefa,
                                               TConclusao<T> fim, std::function<void()> parado)
{
    return Pedir(
        TTrabalho::Ferramenta,
        [this, login, tarefa = std::move(tarefa), fim = std::move(fim)] {
            // The window shows what was listed for `login`: another login
            // holding now (another account stored, even one whose user has
            // the same id) does nothing of it. On the worker the account
            // stored then is compared too.
            if (RecusarFerramenta(login, fim))
                return;
            FerramentaPasso<T>(
                [login, tarefa](TAmbienteTrabalho& A, TRelatorioSync& relatorio, T& valor) {
                    ContaAindaArmazenada(login);
                    tarefa(A, relatorio, valor);
                },
                fim);
        },
        std::move(parado));
}

template <class T>
bool TSessaoPrograma::RecusarFerramenta(const TLoginPlataforma& login, const TConclusao<T>& fim)
{
    const QString recusa = FLogin.RecusaPara(login);
    if (recusa.isEmpty())
        return false;
    QString texto = recusa + QStringLiteral("; feche a janela e abra de novo.");
    texto[0] = texto[0].toUpper();
    if (fim)
        FTrabalhos->Caixa([fim, r = TResultadoTrabalho{false, false, texto}] { fim(r, T{}); });
    return true;
}

void TSessaoPrograma::ContaAindaArmazenada(const TLoginPlataforma& login)
{
    // The settings as stored now, through their controllers: the session's
    // check ran on what it last read, and another machine may store another
    // account while the job waited.
    if (!login.Conta)
        return;
    // The row that holds the account gone is no account to compare with:
    // nothing is done for one that may no longer be stored.
    const TConfiguracoesDelivery configuracoes = TConfiguracoesDelivery::Ler();
    if (!configuracoes.Configuracao)
        throw plat::Exception(QStringLiteral("configurações não encontradas no banco local"));
    if (*login.Conta != TContaPlataforma{configuracoes.Configuracao->Delivery_NomeBanco,
                                         configuracoes.Configuracao->Delivery_Usuario})
        throw plat::Exception(QStringLiteral("a conta da plataforma mudou nas configurações"));
}

void TSessaoPrograma::PararTrabalho(TIdTrabalho id)
{
    FTrabalhos->Parar(id);
}

void TSessaoPrograma::ListarPeriodo(const TFiltroPeriodo& pedido, std::shared_ptr<TAvisosPeriodo> avisos,
                                    TConclusao<TListagemPeriodo> fim)
{
    // Listed for the login holding when its turn comes (after the
    // reconnection the window asked before it), which the listing carries.
    Pedir(TTrabalho::Ferramenta, [this, pedido, avisos, fim = std::move(fim)] {
        const TLoginPlataforma login = FLogin.Atual();
        if (RecusarFerramenta(login, fim))
            return;
        TFiltroPeriodo filtro = pedido;
        filtro.UserId = login.UserId;
        FerramentaPasso<TListagemPeriodo>(
            [filtro, avisos, login](TAmbienteTrabalho& A, TRelatorioSync&, TListagemPeriodo& listagem) {
                ContaAindaArmazenada(login);
                TDMImportarPeriodo& dados = A.DadosPeriodo();
                TFiltroPeriodo doBanco = filtro;
                doBanco.Banco = origempedido::BancoDaConta(login.Conta);
                ::ListarPeriodo(dados, doBanco, [avisos](const QString& texto) {
                    if (avisos)
                        emit avisos->Etapa(texto);
                });
                listagem = dados.Listagem();
                listagem.Login = login;
            },
            fim);
    });
}

TIdTrabalho TSessaoPrograma::ImportarPeriodo(const TLoginPlataforma& login, const QList<int32_t>& ids,
                                             const TFiltroPeriodo& pedido, std::shared_ptr<TAvisosPeriodo> avisos,
                                             TConclusao<TResumoImportacaoPeriodo> fim)
{
    // The listing's orders are the listing's login's.
    TFiltroPeriodo filtro = pedido;
    filtro.UserId = login.UserId;
    const auto aposPedido = FAposPedidoPeriodo;
    // Stopped before it began: a stopped batch that imported nothing.
    auto parado = [fim] {
        TResumoImportacaoPeriodo resumo;
        resumo.Parado = true;
        if (fim)
            fim(TResultadoTrabalho{}, resumo);
    };
    return FerramentaDaConta<TResumoImportacaoPeriodo>(
        login,
        [ids, filtro, avisos, aposPedido, login](TAmbienteTrabalho& A, TRelatorioSync& trabalho,
                                                 TResumoImportacaoPeriodo& resumo) {
            // The settings as stored now, through their controllers; the
            // period listed again with the filter of the listing shown, so
            // each order is taken in its state now.
            const TConfiguracoesDelivery configuracoes = TConfiguracoesDelivery::Ler();
            // A row missing is settings that are not there: no order is
            // written on values made up in their place.
            // (An account the settings no longer name was refused before,
            // on this worker, by FerramentaDaConta.)
            if (configuracoes.LinhaFaltando)
                throw plat::Exception(QStringLiteral("configurações não encontradas no banco local"));
            const TConfigPedidos cfg = ConfigPedidosDe(configuracoes);
            TDMImportarPeriodo& dados = A.DadosPeriodo();
            TFiltroPeriodo doBanco = filtro;
            doBanco.Banco = origempedido::BancoDaConta(login.Conta);
            ::ListarPeriodo(dados, doBanco);
            TRelatorioLote relatorio(avisos, trabalho, A.Nuvem(), aposPedido);
            const TAmbienteImportacao ambiente{A.Local(), A.Nuvem(), dados, doBanco.Banco, cfg};
            resumo = ImportarPedidosDoPeriodo(ambiente, ids, relatorio);
        },
        std::move(fim), std::move(parado));
}

void TSessaoPrograma::MarcarPeriodoEnviados(const TLoginPlataforma& login, const QList<int32_t>& ids,
                                            const TFiltroPeriodo& pedido, TConclusao<int> fim)
{
    TFiltroPeriodo filtro = pedido;
    filtro.UserId = login.UserId;
    FerramentaDaConta<int>(
        login, [ids, filtro](TAmbienteTrabalho& A, TRelatorioSync&, int& marcados) {
            // The filter of the listing shown, as its parameters carry it.
            TDMImportarPeriodo::TFiltro parametros{
                {QStringLiteral("user_id"), filtro.UserId},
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

void TSessaoPrograma::ItensSemVinculo(TConclusao<TItensListados> fim)
{
    // Its turn comes after the reconnection asked before it: that one's
    // outcome says whether the platform answers, and the login it leaves is
    // the one listed for, which the list carries.
    Pedir(TTrabalho::Ferramenta, [this, fim = std::move(fim)] {
        const TLoginPlataforma login = FLogin.Atual();
        if (!FNuvemConectada) {
            const TResultadoTrabalho semConexao{false, true, QStringLiteral("Sem conexão com a nuvem.")};
            if (fim)
                FTrabalhos->Caixa([fim, semConexao] { fim(semConexao, TItensListados{}); });
            return;
        }
        FerramentaPasso<TItensListados>(
            [login](TAmbienteTrabalho& A, TRelatorioSync&, TItensListados& itens) {
                ContaAindaArmazenada(login);
                itens.Linhas = TAcoesPlataforma::ItensSemVinculo(A.Nuvem(), login.UserId);
                itens.Login = login;
            },
            fim);
    });
}

void TSessaoPrograma::ProdutosAtivos(TConclusao<TLinhas> fim)
{
    Ferramenta<TLinhas>(
        [](TAmbienteTrabalho& A, TRelatorioSync&, TLinhas& linhas) { linhas = TAcoesPlataforma::ProdutosAtivos(A.Local()); },
        std::move(fim));
}

void TSessaoPrograma::VincularItem(const TLoginPlataforma& login, int32_t codProduto, int32_t idItem,
                                   TConclusao<bool> fim)
{
    FerramentaDaConta<bool>(
        login,
        [codProduto, login, idItem](TAmbienteTrabalho& A, TRelatorioSync&, bool& vinculado) {
            vinculado = TAcoesPlataforma::VincularItem(A.Nuvem(), codProduto, login.UserId, idItem);
        },
        std::move(fim));
}

void TSessaoPrograma::LerConfiguracoesDoDialogo(TConclusao<TLinhasConfiguracoes> fim)
{
    Ferramenta<TLinhasConfiguracoes>(
        [](TAmbienteTrabalho& A, TRelatorioSync&, TLinhasConfiguracoes& linhas) {
            linhas = LerLinhasConfiguracoes(A.Local(), QString::fromUtf8(kSqlConfiguracaoDialogo),
                                            QString::fromUtf8(kSqlConfiguracao2Dialogo));
        },
        std::move(fim));
}

void TSessaoPrograma::GravarConfiguracoesDoDialogo(const TEdicoesConfiguracoes& edicoes,
                                                   TConclusao<TGravacaoConfiguracoes> fim)
{
    Ferramenta<TGravacaoConfiguracoes>(
        [edicoes](TAmbienteTrabalho& A, TRelatorioSync&, TGravacaoConfiguracoes& gravacao) {
            gravacao = GravarConfiguracoes(A.Local(), edicoes);
        },
        std::move(fim));
}

void TSessaoPrograma::PassarEnviado(const TLoginPlataforma& login, TConclusao<int> fim)
{
    FerramentaDaConta<int>(login,
                           [login](TAmbienteTrabalho& A, TRelatorioSync&, int& marcados) {
                               marcados = TAcoesPlataforma::PassarEnviado(A.Nuvem(), login.UserId);
                           },
                           std::move(fim));
}
