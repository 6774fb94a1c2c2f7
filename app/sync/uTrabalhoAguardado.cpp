#include "uTrabalhoAguardado.h"

#include "uSessaoPlataforma.h"

#include <QCoreApplication>
#include <memory>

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
