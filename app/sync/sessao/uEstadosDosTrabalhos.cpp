#include "uEstadosDosTrabalhos.h"

#include "Clock.h"
#include "uConexoesDaSessao.h"
#include "uExecutorTrabalhos.h"
#include "uFormatos.h"
#include "uTicksComuns.h"

#include <utility>

using namespace sessaoprograma;

TEstadosDosTrabalhos::TEstadosDosTrabalhos(TExecutorTrabalhos& trabalhos, const TConexoesDaSessao& conexoes,
                                           const TLoginDaSessao& login, std::function<bool()> pausaAtiva,
                                           QObject* parent)
    : QObject(parent), FTrabalhos(trabalhos), FConexoes(conexoes), FLogin(login), FPausaAtiva(std::move(pausaAtiva))
{
}

void TEstadosDosTrabalhos::DizerSituacao(const QString& texto)
{
    if (FTrabalhos.Encerrando())
        return;
    FUltimaSituacao = texto;
    emit Situacao(texto);
}

void TEstadosDosTrabalhos::DizerSituacaoPedidos(const QString& texto, bool pedidoEmAndamento)
{
    if (FTrabalhos.Encerrando() && !pedidoEmAndamento)
        return;
    FUltimaSituacaoPedidos = texto;
    emit SituacaoPedidos(texto);
}

void TEstadosDosTrabalhos::LoginAceito()
{
    // A refusal the status line still tells holds no more.
    if (FUltimaSituacao.startsWith(QLatin1String("Login recusado pela plataforma")) ||
        FUltimaSituacao.startsWith(QLatin1String("Produtos não enviados: login recusado")))
        DizerSituacao(QString());
}

void TEstadosDosTrabalhos::DizerEstados(const TAgenda& a, const TDizer& dizer)
{
    // After "Sair" nothing is told. The pause tells its own texts: a change
    // met during it is told as it ends. Nothing read, nothing known.
    if (FTrabalhos.Encerrando())
        return;
    QStringList linhas;
    const auto linhaDoMemo = [](const QString& texto) {
        return CarimboMemo(plat::Now()) + QStringLiteral(" - ") + texto;
    };
    const QString& falhaBanco = FConexoes.FalhaBancoDoLogin();
    if (!FPausaAtiva() && a.EstadoPedidos && a.EstadoCatalogo) {
        const TEstadoPedidos pedidos = *a.EstadoPedidos;
        const std::optional<TEstadoPedidos> antes = std::exchange(FEstadoPedidos, pedidos);
        // A login whose platform database did not answer is no login not
        // made: off for it, a job says so.
        const QString texto = TextoEstadoPedidos(pedidos, antes.value_or(pedidos), falhaBanco);
        const QString linhaPedidos = LinhaEstadoPedidos(pedidos, antes.value_or(pedidos), falhaBanco);
        // Once per change, however it was met, and again when why the job is
        // off reads otherwise (a later login found the database missing);
        // the first time only when the job is off.
        const bool mudou = antes != pedidos || (!Importando(pedidos) && texto != FTextoPedidos);
        if (mudou && (antes || !Importando(pedidos))) {
            FTextoPedidos = texto;
            DizerSituacaoPedidos(linhaPedidos);
            linhas << linhaDoMemo(texto);
            const QString origem =
                !dizer.OrigemPedidos.isEmpty() ? dizer.OrigemPedidos
                                               : OrigemPedidos(a.PedidosDoModo == TTimerPedidos::Restaurante);
            Registrar(origem, texto);
            // While off, the first pass that lists again replaces the line in
            // the memo; a resume or a change of mode stays there.
            emit MemoDePassagem(!Importando(pedidos));
        } else if (dizer.RelembrarPedidos && !Importando(pedidos) && FUltimaSituacaoPedidos != linhaPedidos) {
            // Still off: the status line comes back to saying so once
            // another message took it.
            DizerSituacaoPedidos(linhaPedidos);
        }
        const TEstadoCatalogo catalogo = *a.EstadoCatalogo;
        const std::optional<TEstadoCatalogo> antesCatalogo = std::exchange(FEstadoCatalogo, catalogo);
        const bool enviando = catalogo == TEstadoCatalogo::Enviando;
        const QString textoCatalogo = TextoEstadoCatalogo(catalogo, falhaBanco);
        const bool mudouCatalogo =
            antesCatalogo != catalogo || (!enviando && textoCatalogo != FTextoCatalogo);
        if (mudouCatalogo && (antesCatalogo || !enviando)) {
            FTextoCatalogo = textoCatalogo;
            DizerSituacao(LinhaDoCatalogo(catalogo));
            linhas << linhaDoMemo(textoCatalogo);
            Registrar(kOrigemCatalogo, textoCatalogo);
            if (linhas.size() == 1)
                emit MemoDePassagem(false);
        } else if (dizer.RelembrarCatalogo && !enviando && FUltimaSituacao != LinhaDoCatalogo(catalogo)) {
            DizerSituacao(LinhaDoCatalogo(catalogo));
        }
    }
    // The memo keeps one message: what the road told first, the changes,
    // then what a pass said, so a change stays on screen.
    if (!linhas.isEmpty()) {
        if (!dizer.Antes.isEmpty())
            linhas.prepend(dizer.Antes);
        if (!dizer.Depois.isEmpty())
            linhas << dizer.Depois;
        emit Memo(linhas.join(u'\n'));
    } else if (!dizer.Antes.isEmpty()) {
        emit Memo(dizer.Antes);
    } else if (dizer.RepetirDepois && !dizer.Depois.isEmpty()) {
        emit Memo(dizer.Depois);
    }
}

QString TEstadosDosTrabalhos::LinhaDoCatalogo(TEstadoCatalogo estado) const
{
    // The connections' line keeps why the platform refused the login, which
    // says more than the export's stop it causes.
    if (estado == TEstadoCatalogo::SemLogin && !FLogin.Motivo().isEmpty())
        return QStringLiteral("Login recusado pela plataforma: ") + FLogin.Motivo();
    // A platform database the server lacks is no refused login.
    if (estado == TEstadoCatalogo::SemLogin && !FConexoes.FalhaBancoDoLogin().isEmpty())
        return FConexoes.FalhaBancoDoLogin();
    return LinhaEstadoCatalogo(estado);
}

void TEstadosDosTrabalhos::DizerAoEncerrar(const QString& texto)
{
    FUltimaSituacao = texto;
    emit Situacao(texto);
}
