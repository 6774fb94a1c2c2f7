#include "uTrabalhoAguardado.h"

#include "uSessaoPlataforma.h"

#include "DBComponents.h"
#include "Exception.h"

#include <QCoreApplication>
#include <memory>

QString TextoTrabalhoEmAndamento()
{
    return QStringLiteral("Aguarde o término da importação em andamento e tente de novo.");
}

void LevantarFalha(const TResultadoTrabalho& resultado)
{
    if (resultado.Ok)
        return;
    if (resultado.ConexaoPerdida)
        throw plat::EConexaoPerdida(resultado.Mensagem);
    throw plat::EDatabaseError(resultado.Mensagem);
}

std::optional<TResultadoTrabalho> ExecutarAguardando(ISessaoPlataforma& sessao, TTrabalhadorSync::TTarefa tarefa)
{
    sessao.AguardarTrabalho();
    auto fim = std::make_shared<std::optional<TResultadoTrabalho>>();
    if (!sessao.Trabalhador().Iniciar(sessao.CapturarConexoes(), std::move(tarefa),
                                      [fim](const TResultadoTrabalho& r) { *fim = r; }))
        return std::nullopt;
    while (!fim->has_value())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return **fim;
}

std::optional<QString> ExecutarAvulsoAguardando(ISessaoPlataforma& sessao, std::function<void()> tarefa)
{
    sessao.AguardarTrabalho();
    auto falha = std::make_shared<QString>();
    auto pronto = std::make_shared<bool>(false);
    const bool iniciou = sessao.Trabalhador().IniciarAvulso(
        [tarefa = std::move(tarefa), falha] {
            try {
                tarefa();
            } catch (const std::exception& e) {
                *falha = plat::ErrorMessage(e);
            } catch (...) {
                *falha = QStringLiteral("Falha desconhecida");
            }
        },
        [pronto] { *pronto = true; }, false);
    if (!iniciou)
        return std::nullopt;
    while (!*pronto)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return *falha;
}
