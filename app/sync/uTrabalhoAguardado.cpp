/*
 * Makes the worker's callback answers available as plain return values: a request goes out, then a
 * local event loop runs until the callback has stored the outcome and quit it.
 */
#include "uTrabalhoAguardado.h"

#include "uSessaoPlataforma.h"

#include "DBComponents.h"
#include "Exception.h"

#include <QEventLoop>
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
    // Asked for after the job running; this thread sleeps in an event loop
    // until the job's end wakes it.
    std::optional<TResultadoTrabalho> fim;
    QEventLoop laco;
    sessao.PedirTrabalho(std::move(tarefa), [&fim, &laco](const TResultadoTrabalho& r) {
        fim = r;
        laco.quit();
    });
    // The callback may already have run inside the request. A quit() made before exec() is lost,
    // so entering the loop then would wait for good.
    if (!fim)
        laco.exec();
    return fim;
}

std::optional<QString> ExecutarAvulsoAguardando(ISessaoPlataforma& sessao, std::function<void()> tarefa)
{
    std::optional<QString> falha;
    QEventLoop laco;
    sessao.PedirTrabalhoAvulso(std::move(tarefa), [&falha, &laco](const QString& f) {
        falha = f;
        laco.quit();
    });
    // Tests whether an answer came, not its text: an empty one means success.
    if (!falha)
        laco.exec();
    return falha;
}
