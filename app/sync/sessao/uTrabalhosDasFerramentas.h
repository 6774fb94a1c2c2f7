#pragma once
// The tool windows' jobs: the period tool's listing, batch and marking, item
// linking and its product picker, the settings dialog's rows and store, and
// "Passar Enviado". Each is a job of the session's runner, after the one
// running, with one step on the worker's sessions; the window hears how it
// went, with the value read, once the job has ended. What is done for a
// platform account is handed to the runner as such (TTrabalhoDaConta): its
// checks are the runner's, the work here is only the tool's own.
#include "uSessaoFerramentas.h"

#include <functional>
#include <memory>

class TExecutorTrabalhos;
class TAmbienteTrabalho;
class TRelatorioSync;
struct TConexoesCapturadas;
namespace plat {
class TDBConnection;
}
namespace testsupport {
class TSondaSessao;
}

class TTrabalhosDasFerramentas {
    friend class testsupport::TSondaSessao;

public:
    using TLinhas = plat::TLinhasConsulta;
    // `conexoes` gives the sessions a step opens, as the connections stand
    // when it starts; `nuvemConectada` whether the last reconnection found
    // the platform answering.
    TTrabalhosDasFerramentas(TExecutorTrabalhos& trabalhos, std::function<TConexoesCapturadas()> conexoes,
                             std::function<bool()> nuvemConectada);

    // As ISessaoPlataforma and ISessaoConfiguracao name them.
    void ListarPeriodo(const TFiltroPeriodo& filtro, std::shared_ptr<TAvisosPeriodo> avisos,
                       TConclusao<TListagemPeriodo> fim);
    TIdTrabalho ImportarPeriodo(const TLoginPlataforma& login, const QList<int32_t>& ids, const TFiltroPeriodo& filtro,
                                std::shared_ptr<TAvisosPeriodo> avisos, TConclusao<TResumoImportacaoPeriodo> fim);
    void MarcarPeriodoEnviados(const TLoginPlataforma& login, const QList<int32_t>& ids, const TFiltroPeriodo& filtro,
                               TConclusao<int> fim);
    void ItensSemVinculo(TConclusao<TItensListados> fim);
    void ProdutosAtivos(TConclusao<TLinhas> fim);
    void VincularItem(const TLoginPlataforma& login, int32_t codProduto, int32_t idItem, TConclusao<bool> fim);
    void LerConfiguracoesDoDialogo(TConclusao<TLinhasConfiguracoes> fim);
    void GravarConfiguracoesDoDialogo(const TEdicoesConfiguracoes& edicoes,
                                      std::function<void(const QString&)> aoEsperar,
                                      TConclusao<TGravacaoConfiguracoes> fim);
    void PassarEnviado(const TLoginPlataforma& login, TConclusao<int> fim);

private:
    template <class T>
    using TTarefa = std::function<void(TAmbienteTrabalho&, TRelatorioSync&, T&)>;
    // A tool's job that needs no account (the shop's database alone).
    template <class T>
    TIdTrabalho Ferramenta(TTarefa<T> tarefa, TConclusao<T> fim);
    // A tool's job for the `login` what the window shows was made with
    // (none: the login holding when its turn comes, which a listing
    // carries): refused, with why, unless that login, whole, holds then.
    template <class T>
    using TTarefaDaConta = std::function<void(const TLoginPlataforma&, TAmbienteTrabalho&, TRelatorioSync&, T&)>;
    template <class T>
    TIdTrabalho DaConta(std::optional<TLoginPlataforma> login, TTarefaDaConta<T> tarefa, TConclusao<T> fim,
                        std::function<void()> parado = {});
    // What the window of work refused for its account hears.
    template <class T>
    static std::function<void(const QString&)> Recusa(TExecutorTrabalhos& trabalhos, const TConclusao<T>& fim);
    // The job's one step: `tarefa` fills a value on the worker, and the
    // window hears it, with how the step went, once the job has ended.
    template <class T>
    void Passo(TTarefa<T> tarefa, TConclusao<T> fim);

    TExecutorTrabalhos& FTrabalhos;
    std::function<TConexoesCapturadas()> FConexoes;
    std::function<bool()> FNuvemConectada;
    // Test seam: called on the worker after each order of a period batch,
    // with the worker's platform session and the orders done.
    std::function<void(plat::TDBConnection&, int)> FAposPedidoPeriodo;
};
