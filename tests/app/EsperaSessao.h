#pragma once
// What a test waits for in the program's session: its jobs report through
// completions and a signal, and the test sleeps in an event loop until they
// come (a test's own limit, long, only turns a hang into a failure).
#include "uSessaoPrograma.h"

#include <QEventLoop>
#include <QTimer>
#include <functional>
#include <optional>

namespace testsupport {

// Nothing runs and nothing waits its turn.
inline bool Ocioso(const TSessaoPrograma& s)
{
    return s.Trabalho() == TTrabalho::Nenhum && s.TrabalhosNaFila() == 0;
}

// Until the session is idle (the boxes of the job that ended shown, and any
// job they asked for ended too); false when `ms` passed first.
inline bool AguardarTrabalho(TSessaoPrograma& s, int ms = 300000)
{
    bool esgotado = false;
    QTimer limite;
    limite.setSingleShot(true);
    limite.start(ms);
    while (!Ocioso(s) && !esgotado) {
        QEventLoop laco;
        QObject::connect(&s, &TSessaoPrograma::EmAndamento, &laco, [&s, &laco] {
            if (Ocioso(s))
                laco.quit();
        });
        QObject::connect(&limite, &QTimer::timeout, &laco, [&] {
            esgotado = true;
            laco.quit();
        });
        laco.exec();
    }
    return Ocioso(s);
}

// An operation of the session that tells its outcome to a completion, run
// and waited for.
inline bool Esperar(TSessaoPrograma& s, const std::function<void(std::function<void(bool)>)>& operacao)
{
    // The completion runs before its job is told ended.
    std::optional<bool> resultado;
    operacao([&resultado](bool ok) { resultado = ok; });
    AguardarTrabalho(s);
    return resultado.value_or(false);
}

inline bool ReconectarTudo(TSessaoPrograma& s)
{
    return Esperar(s, [&s](auto fim) { s.ReconectarTudo(fim); });
}
inline bool ReconectarLocal(TSessaoPrograma& s)
{
    return Esperar(s, [&s](auto fim) { s.ReconectarLocal(fim); });
}
inline bool ReconectarNuvemSeguro(TSessaoPrograma& s)
{
    return Esperar(s, [&s](auto fim) { s.ReconectarNuvemSeguro(fim); });
}
inline bool RelerConfiguracoes(TSessaoPrograma& s)
{
    return Esperar(s, [&s](auto fim) { s.RelerConfiguracoes(fim); });
}
inline bool Login(TSessaoPrograma& s, const QString& usuario, const QString& senha, bool silencioso)
{
    return Esperar(s, [&](auto fim) { s.Login(usuario, senha, silencioso, fim); });
}

}  // namespace testsupport
