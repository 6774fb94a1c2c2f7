#pragma once
// The one way tests reach inside the program's session: a state set where no
// operation of the session leads there in a test's time (a server's port, an
// account, a timer's interval, a job as if it ran), and the worker's own test
// seams. Everything else a test reads through the session's accessors.
#include "uConexoesDaSessao.h"
#include "uExecutorTrabalhos.h"
#include "uPausaPorErro.h"
#include "uSessaoPrograma.h"
#include "uTrabalhosDasFerramentas.h"

namespace testsupport {

class TSondaSessao {
public:
    // The account, the connection settings, what the last reconnection found
    // and the settings as held, set as a step needs them.
    static void DefinirUsuario(TSessaoPrograma& s, int32_t userId)
    {
        s.FLogin.Definir(userId > 0 ? TLoginPlataforma{userId, std::nullopt} : TLoginPlataforma{});
    }
    static TConexoesSessao& Conexoes(TSessaoPrograma& s) { return s.FConexoes->FConexoes; }
    static void DefinirLocalConectado(TSessaoPrograma& s, bool conectado) { s.FConexoes->FLocalConectado = conectado; }
    static void DefinirNuvemConectada(TSessaoPrograma& s, bool conectada) { s.FConexoes->FNuvemConectada = conectada; }
    static TConfiguracoesDelivery& Configuracoes(TSessaoPrograma& s) { return s.FConexoes->FConfiguracoes; }
    // The countdowns, and a timer switched as the scheduler would.
    static TContador& ContadorPedidos(TSessaoPrograma& s) { return s.Agenda.ContadorPedidos; }
    static TContador& ContadorProdutos(TSessaoPrograma& s) { return s.Agenda.ContadorProdutos; }
    // The reconnect loop's timer is the error pause, begun or ended (the
    // others follow the schedule); another timer is switched as it stands,
    // until the schedule is next applied.
    static void Ligar(TSessaoPrograma& s, TTemporizador t, bool on)
    {
        if (t == TTemporizador::PausarAposErro) {
            s.FPausa->FAtiva = on;
            s.SeguirAgenda();
            return;
        }
        s.Ligar(t, on);
        s.AtualizarVisualContador();
    }
    static QTimer& Temporizador(TSessaoPrograma& s, TTemporizador t) { return *s.FTimers[size_t(t)]; }
    static TTrabalhadorSync& Trabalhador(TSessaoPrograma& s) { return s.FTrabalhos->Trabalhador(); }
    static TExecutorTrabalhos& Trabalhos(TSessaoPrograma& s) { return *s.FTrabalhos; }
    // Called on the worker after each order of a period batch.
    static std::function<void(plat::TDBConnection&, int)>& AposPedidoPeriodo(TSessaoPrograma& s)
    {
        return s.FFerramentas->FAposPedidoPeriodo;
    }
    // As if the job ran (its badge and the ticks' decisions see it); with
    // TTrabalho::Nenhum, as if it ended (the jobs waiting begin).
    static void DefinirTrabalho(TSessaoPrograma& s, TTrabalho t) { s.FTrabalhos->Simular(t); }
};

}  // namespace testsupport
