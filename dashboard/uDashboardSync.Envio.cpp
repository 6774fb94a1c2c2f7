// The sender: one send cycle of the send worker. Every statement runs alone on
// the cycle's connection (each update commits by itself); all the state lives
// in the rows' queue columns.
#include "uDashboardSync.h"

#include "Clock.h"
#include "DBComponents.h"
#include "TextoAscii.h"
#include "vtConexaoLocal.h"
#include "vtFuncoesSQL.h"
#include "vtPoolQuery.h"

#include <QElapsedTimer>
#include <QTimeZone>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <thread>
#include <vector>

namespace {

// The statement with the server's clock in place of {agora} (the claim's time),
// {vencido} (the stale limit) and {reivindicado} (a claim's time read back).
// The server's clock is the one every machine that shares the database reads,
// in the session's (the machine's) time zone; clock_timestamp() rather than
// localtimestamp, so a renewal never repeats its claim's time. The time goes
// back and forth as text to the microsecond, so it compares exactly.
QString ComRelogioDoServidor(const char* sql)
{
    return QString::fromLatin1(sql)
        .replace(QLatin1String("{agora}"), QLatin1String("cast(clock_timestamp() as timestamp)"))
        .replace(QLatin1String("{vencido}"),
                 QStringLiteral("localtimestamp - interval '%1 seconds'").arg(DashboardSegundosClaimVencido))
        .replace(QLatin1String("{reivindicado}"),
                 QLatin1String("to_char(ultima_tentativa_em, 'YYYY-MM-DD HH24:MI:SS.US') as reivindicado_em"));
}

const QString SqlLote = ComRelogioDoServidor(
    "select id, tentativas, cnpj_emitente   from dashboard_movimento  where (status_fila in "
    "('PENDENTE', 'ERRO')         and (proxima_tentativa_em is null or proxima_tentativa_em <= :agora))     or "
    "(status_fila = 'ENVIANDO'         and coalesce(ultima_tentativa_em, created_at) <= {vencido})  order by "
    "cnpj_emitente, created_at  limit ");

// The claim hands back what it took: the attempt it counted, the text as it
// stands now (a movement saved again since the batch query is sent as saved)
// and the claim's time, which every outcome asks for.
const QString SqlEnviando = ComRelogioDoServidor(
    "update dashboard_movimento    set status_fila = :status_fila,        tentativas = coalesce(tentativas, 0) + "
    "1,        ultima_tentativa_em = {agora},        proxima_tentativa_em = null,        ultimo_erro "
    "= '',        updated_at = :updated_at  where id = :id    and ((status_fila in ('PENDENTE', 'ERRO')          "
    "and (proxima_tentativa_em is null or proxima_tentativa_em <= :agora))      or (status_fila = 'ENVIANDO'      "
    "    and coalesce(ultima_tentativa_em, created_at) <= {vencido})) returning tentativas, payload_json, "
    "{reivindicado}");

// The claim of several rows of one batch in one statement, on the same terms
// as one row's; the rows it took come back as the one-row claim returns them.
const QString SqlEnviandoLote = ComRelogioDoServidor(
    "update dashboard_movimento    set status_fila = 'ENVIANDO',        tentativas = coalesce(tentativas, 0) + "
    "1,        ultima_tentativa_em = {agora},        proxima_tentativa_em = null,        ultimo_erro = '',        "
    "updated_at = :agora  where id = any(cast(:ids as integer[]))    and ((status_fila in ('PENDENTE', 'ERRO')  "
    "        and (proxima_tentativa_em is null or proxima_tentativa_em <= :agora))      or (status_fila = "
    "'ENVIANDO'          and coalesce(ultima_tentativa_em, created_at) <= {vencido})) returning id, tentativas, "
    "payload_json, {reivindicado}");

// Still the same claim: it goes on, newer.
const QString SqlRenovar = ComRelogioDoServidor(
    "update dashboard_movimento    set ultima_tentativa_em = {agora},        updated_at = :updated_at  where id = "
    ":id    and status_fila = 'ENVIANDO'    and ultima_tentativa_em = cast(:reivindicado_em as timestamp) "
    "returning {reivindicado}");

// Acceptance and failure touch only the row of the claim they close.
const QString SqlEnviado = QStringLiteral(
    "update dashboard_movimento    set status_fila = :status_fila,        enviado_em = :enviado_em,        "
    "proxima_tentativa_em = null,        ultimo_erro = '',        updated_at = :updated_at  where id = :id    and "
    "status_fila = 'ENVIANDO'    and ultima_tentativa_em = cast(:reivindicado_em as timestamp)");

// A whole batch's acceptance in one statement, each row still only for its
// own claim.
const QString SqlEnviados = QStringLiteral(
    "update dashboard_movimento    set status_fila = :status_fila,        enviado_em = :enviado_em,        "
    "proxima_tentativa_em = null,        ultimo_erro = '',        updated_at = :updated_at  where status_fila = "
    "'ENVIANDO'    and (id, ultima_tentativa_em) in (select * from unnest(cast(:ids as integer[]), "
    "cast(:reivindicados as timestamp[])))");

const QString SqlErro = QStringLiteral(
    "update dashboard_movimento    set status_fila = :status_fila,        proxima_tentativa_em = "
    ":proxima_tentativa_em,        ultimo_erro = :ultimo_erro,        updated_at = :updated_at  where id = :id    "
    "and status_fila = 'ENVIANDO'    and ultima_tentativa_em = cast(:reivindicado_em as timestamp)");

const QString SqlDevolver = QStringLiteral(
    "update dashboard_movimento    set status_fila = 'PENDENTE',        proxima_tentativa_em = null,        "
    "updated_at = :updated_at  where id = :id    and status_fila = 'ENVIANDO'    and ultima_tentativa_em = "
    "cast(:reivindicado_em as timestamp)");

constexpr int TamanhoErroResposta = 400;
constexpr int TamanhoUltimoErro = 1000;
// The error text needs 400 characters of the answer; no more of it is read.
constexpr qint64 BytesLidosDaResposta = 4096;
// Acceptance recorded again on new sessions after the cycle's was lost.
constexpr int TentativasRegistro = 3;

using TLote = std::vector<std::unique_ptr<TDashboardFilaItem>>;

// Disconnects the cycle's session on every path, its prepared statements
// out of the pool first.
struct TSessaoCiclo {
    std::unique_ptr<plat::TDBConnection> Conexao;
    ~TSessaoCiclo()
    {
        if (!Conexao)
            return;
        vt::TvtPoolQuery::LimparConexao(Conexao.get());
        try {
            Conexao->Disconnect();
        } catch (...) {
            // Its destructor closes what is left of it.
        }
    }
};

// Issuers match as the same text, or both not blank and equal but for the
// case of ASCII letters.
bool MesmoEmitente(const QString& a, const QString& b)
{
    if (a == b)
        return true;
    return !a.isEmpty() && !b.isEmpty() && plat::SameTextAscii(a, b);
}

bool Aceito(const plat::THttpResponse& resposta)
{
    return resposta.Status >= 200 && resposta.Status <= 299;
}

QString Mensagem(const std::exception& e)
{
    return plat::ErrorMessage(e);
}

// The service has these rows: recording them is never answered by posting
// them again. When the cycle's session fails, the rest is recorded on new
// sessions; failing that, the rows wait for the stale rule.
void RegistrarAceitos(plat::TDBConnection& Conexao, const std::vector<const TDashboardFilaItem*>& itens,
                      const QString& contexto)
{
    QString erro;
    try {
        MarcarEnviados(Conexao, itens, plat::Now());
        return;
    } catch (const std::exception& e) {
        erro = Mensagem(e);
    }
    // Rows recorded before the failure no longer match: the statement is
    // simply run again.
    for (int tentativa = 1; tentativa <= TentativasRegistro; ++tentativa) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250 * tentativa));
        try {
            TSessaoCiclo nova;
            nova.Conexao = CriarConexaoWorker();
            MarcarEnviados(*nova.Conexao, itens, plat::Now());
            return;
        } catch (const std::exception& e) {
            erro = Mensagem(e);
        }
    }
    RegistrarFalhaDashboard(contexto, QStringLiteral("Aceitos pelo dashboard e não registrados (%1): %2")
                                          .arg(itens.size())
                                          .arg(erro));
}

// Claimed rows a stop leaves unsent go back to the queue as they were.
void DevolverRestantes(plat::TDBConnection& Conexao, const TLote& lote, size_t desde)
{
    for (size_t i = desde; i < lote.size(); ++i)
        DevolverPendente(Conexao, *lote[i], plat::Now());
}

struct TCandidato {
    int32_t Id = 0;
    QString Cnpj;
};

// Claims the given rows at once; the ones still due come back in the given
// order, each with the attempt its claim counted, its text as stored now and
// the claim's time.
TLote ReivindicarLote(plat::TDBConnection& Conexao, const std::vector<TCandidato>& candidatos,
                      const QDateTime& agora)
{
    QStringList ids;
    for (const TCandidato& c : candidatos)
        ids << QString::number(c.Id);
    std::map<int32_t, std::unique_ptr<TDashboardFilaItem>> tomados;
    {
        const vt::TvtPoolQuery::TAluguel aluguel = vt::TvtPoolQuery::Alugar(&Conexao, SqlEnviandoLote, false);
        plat::TDBQuery& qry = *aluguel;
        qry.ParamByName(QStringLiteral("agora")) = agora;
        qry.ParamByName(QStringLiteral("ids")) = QStringLiteral("{%1}").arg(ids.join(u','));
        qry.Open();
        for (qry.First(); !qry.Eof(); qry.Next()) {
            auto item = std::make_unique<TDashboardFilaItem>();
            item->Id = qry.FieldByName(QStringLiteral("id")).AsInteger();
            item->TentativaAtual = qry.FieldByName(QStringLiteral("tentativas")).AsInteger();
            item->PayloadJson = plat::Apara(qry.FieldByName(QStringLiteral("payload_json")).AsString());
            item->ReivindicadoEm = qry.FieldByName(QStringLiteral("reivindicado_em")).AsString();
            tomados[item->Id] = std::move(item);
        }
    }
    TLote lote;
    for (const TCandidato& c : candidatos) {
        auto it = tomados.find(c.Id);
        if (it == tomados.end())
            continue;
        it->second->CnpjEmitente = c.Cnpj;
        lote.push_back(std::move(it->second));
    }
    return lote;
}

// Every item alone, each with its own outcome, its claim renewed first, so
// none goes stale while the others wait their turn; one another machine has
// taken meanwhile is left to it. A stop asked for in between gives the rest
// back.
void EnviarUmAUm(plat::TDBConnection& Conexao, const QString& ApiKey, const TLote& lote)
{
    for (size_t i = 0; i < lote.size(); ++i) {
        if (DashboardPararSolicitado()) {
            DevolverRestantes(Conexao, lote, i);
            return;
        }
        if (RenovarReivindicacao(Conexao, *lote[i], plat::Now()))
            ProcessarItemFilaDashboard(Conexao, ApiKey, lote[i].get());
    }
}

// A batch whose claims have aged while it was built has them renewed before
// its post; the rows no longer its own leave it.
void RenovarLote(plat::TDBConnection& Conexao, TLote& lote)
{
    TLote renovados;
    for (auto& item : lote)
        if (RenovarReivindicacao(Conexao, *item, plat::Now()))
            renovados.push_back(std::move(item));
    lote = std::move(renovados);
}

// The start of a key cut off at the end of a text read only in part.
QString SemChaveCortada(QString texto, const QString& chave)
{
    for (qsizetype n = std::min(texto.size(), chave.size() - 1); n > 0; --n)
        if (texto.endsWith(QStringView(chave).left(n))) {
            texto.chop(n);
            return texto + QStringLiteral("***");
        }
    return texto;
}

}  // namespace

QString SemControlesDashboard(QString Texto)
{
    for (QChar& c : Texto)
        if (c.unicode() < 32 || c.unicode() == 127)
            c = u' ';
    return Texto;
}

QString MascararChaveDashboard(QString Texto, const QString& ApiKey)
{
    const QString chave = plat::Apara(ApiKey);
    if (!chave.isEmpty())
        Texto.replace(chave, QStringLiteral("***"));
    return Texto;
}

void SessaoNoFusoDaMaquina(plat::TDBConnection& Conexao)
{
    const QString zona = QString::fromLatin1(QTimeZone::systemTimeZoneId());
    if (!zona.isEmpty()) {
        try {
            plat::TDBQuery qry(&Conexao);
            qry.SetSQL(QStringLiteral("select set_config('TimeZone', :zona, false)"));
            qry.ParamByName(QStringLiteral("zona")) = zona;
            qry.Open();
            return;
        } catch (const plat::EConexaoPerdida&) {
            throw;
        } catch (const plat::EDatabaseError&) {
            // A zone the server does not know by that name: its offset now.
        }
    }
    const int minutos = QDateTime::currentDateTime().offsetFromUtc() / 60;
    Conexao.ExecSQL(QStringLiteral("set time zone interval '%1%2:%3' hour to minute")
                        .arg(minutos < 0 ? u'-' : u'+')
                        .arg(std::abs(minutos) / 60, 2, 10, QLatin1Char('0'))
                        .arg(std::abs(minutos) % 60, 2, 10, QLatin1Char('0')));
}

void ProcessarFilaDashboard()
{
    const std::optional<plat::TConfiguracaoConexao> configuracao = ConfiguracaoCapturadaDashboard();
    if (!configuracao || plat::Apara(configuracao->ProviderName).isEmpty())
        return;
    // Sending is off without the service's address; rows wait as they are.
    if (TDashboardSync::Endereco().isEmpty()) {
        if (DashboardPrimeiroAvisoSemEndereco())
            RegistrarFalhaDashboard(
                QStringLiteral("Worker"),
                QStringLiteral("Endereço do dashboard não configurado: os movimentos ficam guardados como PENDENTE "
                               "e não são enviados. Informe o endereço do serviço em ambientes.ini, seção "
                               "[dashboard], chave url (por exemplo url=http://10.0.0.5:8084/), e reinicie o "
                               "programa."));
        return;
    }
    TSessaoCiclo sessao;
    sessao.Conexao = CriarConexaoWorker();
    const vt::TConexaoLocal::TRegistro registro(*sessao.Conexao);
    const QString apiKey = ObterApiKeyDashboard(*sessao.Conexao);
    if (apiKey.isEmpty())
        return;
    while (!DashboardPararSolicitado() && ProcessarLoteFilaDashboard(*sessao.Conexao, apiKey) > 0) {
    }
}

int ProcessarLoteFilaDashboard(plat::TDBConnection& Conexao, const QString& ApiKey)
{
    int resultado = 0;
    TLote lote;
    QString cnpjLote;
    std::vector<TCandidato> candidatos;
    {
        // Prepared once for the cycle, as the per-row statements: a drain runs
        // it once per batch.
        static const QString sqlLote = SqlLote + QString::number(DashboardLinhasPorConsulta);
        const vt::TvtPoolQuery::TAluguel aluguel = vt::TvtPoolQuery::Alugar(&Conexao, sqlLote, false);
        plat::TDBQuery& qry = *aluguel;
        qry.ParamByName(QStringLiteral("agora")) = plat::Now();
        qry.Open();
        for (qry.First(); !qry.Eof(); qry.Next())
            candidatos.push_back({qry.FieldByName(QStringLiteral("id")).AsInteger(),
                                  plat::Apara(qry.FieldByName(QStringLiteral("cnpj_emitente")).AsString())});
    }
    // Rows are claimed a run at a time: as many of one issuer as the batch
    // still takes. Rows taken meanwhile by another cycle, or stored without a
    // text, leave room for the next ones; the batch's issuer is that of its
    // first row.
    QElapsedTimer idadeDoClaim;
    size_t i = 0;
    while (i < candidatos.size() && lote.size() < size_t(DashboardItensPorLote)) {
        const QString& emitente = lote.empty() ? candidatos[i].Cnpj : cnpjLote;
        if (!MesmoEmitente(candidatos[i].Cnpj, emitente))
            break;
        std::vector<TCandidato> trecho;
        while (i < candidatos.size() && trecho.size() + lote.size() < size_t(DashboardItensPorLote) &&
               MesmoEmitente(candidatos[i].Cnpj, emitente))
            trecho.push_back(candidatos[i++]);
        const QDateTime momento = plat::Now();
        if (!idadeDoClaim.isValid())
            idadeDoClaim.start();
        for (auto& item : ReivindicarLote(Conexao, trecho, momento)) {
            if (item->PayloadJson.isEmpty()) {
                MarcarErro(Conexao, *item, QStringLiteral("payload_json vazio"), momento);
                continue;
            }
            if (lote.empty())
                cnpjLote = item->CnpjEmitente;
            lote.push_back(std::move(item));
            ++resultado;
        }
    }
    if (lote.empty())
        return resultado;
    // Claims taken long before the post are made fresh, so none is stale
    // while it is posted.
    if (idadeDoClaim.isValid() && idadeDoClaim.elapsed() > qint64(DashboardSegundosRenovarClaim) * 1000) {
        RenovarLote(Conexao, lote);
        if (lote.empty())
            return resultado;
    }

    const QString contexto = QStringLiteral("WorkerBatch ") + cnpjLote;
    plat::THttpResponse resposta;
    try {
        QList<const TDashboardFilaItem*> itens;
        for (const auto& item : lote)
            itens << item.get();
        resposta = EnviarDashboard(ApiKey, cnpjLote, CorpoEnvioDashboard(MontarCorpoLoteDashboard(itens)));
    } catch (const std::exception& e) {
        const QString erro = Mensagem(e);
        if (lote.size() == 1) {
            MarcarErro(Conexao, *lote[0], erro, plat::Now());
        } else {
            RegistrarFalhaDashboard(contexto, QStringLiteral("Fallback individual apos excecao no lote: ") + erro);
            EnviarUmAUm(Conexao, ApiKey, lote);
        }
        return resultado;
    }
    if (Aceito(resposta)) {
        std::vector<const TDashboardFilaItem*> itens;
        for (const auto& item : lote)
            itens.push_back(item.get());
        RegistrarAceitos(Conexao, itens, contexto);
        return resultado;
    }
    const QString erro = TextoErroHttpDashboard(resposta, ApiKey);
    if (lote.size() == 1) {
        MarcarErro(Conexao, *lote[0], erro, plat::Now());
    } else {
        RegistrarFalhaDashboard(contexto, QStringLiteral("Fallback individual apos falha do lote: ") + erro);
        EnviarUmAUm(Conexao, ApiKey, lote);
    }
    return resultado;
}

void ProcessarItemFilaDashboard(plat::TDBConnection& Conexao, const QString& ApiKey, TDashboardFilaItem* Item)
{
    if (!Item)
        return;
    if (plat::Apara(Item->PayloadJson).isEmpty()) {
        MarcarErro(Conexao, *Item, QStringLiteral("payload_json vazio"), plat::Now());
        return;
    }
    plat::THttpResponse resposta;
    try {
        resposta = EnviarDashboard(ApiKey, Item->CnpjEmitente, CorpoEnvioDashboard(Item->PayloadJson));
    } catch (const std::exception& e) {
        MarcarErro(Conexao, *Item, Mensagem(e), plat::Now());
        return;
    }
    if (Aceito(resposta))
        RegistrarAceitos(Conexao, {Item}, QStringLiteral("WorkerBatch ") + Item->CnpjEmitente);
    else
        MarcarErro(Conexao, *Item, TextoErroHttpDashboard(resposta, ApiKey), plat::Now());
}

bool MarcarEnviando(plat::TDBConnection& Conexao, int32_t Id, const QDateTime& Agora, TDashboardFilaItem* Item)
{
    // The per-row statements stay prepared on the cycle's session.
    const vt::TvtPoolQuery::TAluguel aluguel = vt::TvtPoolQuery::Alugar(&Conexao, SqlEnviando, false);
    plat::TDBQuery& qry = *aluguel;
    qry.ParamByName(QStringLiteral("status_fila")) = QStringLiteral("ENVIANDO");
    qry.ParamByName(QStringLiteral("updated_at")) = Agora;
    qry.ParamByName(QStringLiteral("agora")) = Agora;
    qry.ParamByName(QStringLiteral("id")) = Id;
    qry.Open();
    if (qry.IsEmpty())
        return false;
    if (Item) {
        Item->Id = Id;
        Item->TentativaAtual = qry.FieldByName(QStringLiteral("tentativas")).AsInteger();
        Item->PayloadJson = plat::Apara(qry.FieldByName(QStringLiteral("payload_json")).AsString());
        Item->ReivindicadoEm = qry.FieldByName(QStringLiteral("reivindicado_em")).AsString();
    }
    return true;
}

bool RenovarReivindicacao(plat::TDBConnection& Conexao, TDashboardFilaItem& Item, const QDateTime& Agora)
{
    const vt::TvtPoolQuery::TAluguel aluguel = vt::TvtPoolQuery::Alugar(&Conexao, SqlRenovar, false);
    plat::TDBQuery& qry = *aluguel;
    qry.ParamByName(QStringLiteral("updated_at")) = Agora;
    qry.ParamByName(QStringLiteral("id")) = Item.Id;
    qry.ParamByName(QStringLiteral("reivindicado_em")) = Item.ReivindicadoEm;
    qry.Open();
    if (qry.IsEmpty())
        return false;
    Item.ReivindicadoEm = qry.FieldByName(QStringLiteral("reivindicado_em")).AsString();
    return true;
}

bool MarcarEnviado(plat::TDBConnection& Conexao, const TDashboardFilaItem& Item, const QDateTime& Agora)
{
    const vt::TvtPoolQuery::TAluguel aluguel = vt::TvtPoolQuery::Alugar(&Conexao, SqlEnviado, false);
    plat::TDBQuery& qry = *aluguel;
    qry.ParamByName(QStringLiteral("status_fila")) = QStringLiteral("ENVIADO");
    qry.ParamByName(QStringLiteral("enviado_em")) = Agora;
    qry.ParamByName(QStringLiteral("updated_at")) = Agora;
    qry.ParamByName(QStringLiteral("id")) = Item.Id;
    qry.ParamByName(QStringLiteral("reivindicado_em")) = Item.ReivindicadoEm;
    return qry.ExecSQL() > 0;
}

bool MarcarErro(plat::TDBConnection& Conexao, const TDashboardFilaItem& Item, const QString& Erro,
                const QDateTime& Agora)
{
    const vt::TvtPoolQuery::TAluguel aluguel = vt::TvtPoolQuery::Alugar(&Conexao, SqlErro, false);
    plat::TDBQuery& qry = *aluguel;
    qry.ParamByName(QStringLiteral("status_fila")) = QStringLiteral("ERRO");
    qry.ParamByName(QStringLiteral("proxima_tentativa_em")) =
        Agora.addMSecs(qint64(ProximoBackoffSegundos(Item.TentativaAtual)) * 1000);
    qry.ParamByName(QStringLiteral("ultimo_erro")) =
        plat::Apara(SemControlesDashboard(Erro)).left(TamanhoUltimoErro);
    qry.ParamByName(QStringLiteral("updated_at")) = Agora;
    qry.ParamByName(QStringLiteral("id")) = Item.Id;
    qry.ParamByName(QStringLiteral("reivindicado_em")) = Item.ReivindicadoEm;
    return qry.ExecSQL() > 0;
}

int MarcarEnviados(plat::TDBConnection& Conexao, const std::vector<const TDashboardFilaItem*>& Itens,
                   const QDateTime& Agora)
{
    if (Itens.empty())
        return 0;
    if (Itens.size() == 1)
        return MarcarEnviado(Conexao, *Itens[0], Agora) ? 1 : 0;
    QStringList ids, reivindicados;
    for (const TDashboardFilaItem* item : Itens) {
        ids << QString::number(item->Id);
        reivindicados << u'"' + item->ReivindicadoEm + u'"';
    }
    const vt::TvtPoolQuery::TAluguel aluguel = vt::TvtPoolQuery::Alugar(&Conexao, SqlEnviados, false);
    plat::TDBQuery& qry = *aluguel;
    qry.ParamByName(QStringLiteral("status_fila")) = QStringLiteral("ENVIADO");
    qry.ParamByName(QStringLiteral("enviado_em")) = Agora;
    qry.ParamByName(QStringLiteral("updated_at")) = Agora;
    qry.ParamByName(QStringLiteral("ids")) = QStringLiteral("{%1}").arg(ids.join(u','));
    qry.ParamByName(QStringLiteral("reivindicados")) = QStringLiteral("{%1}").arg(reivindicados.join(u','));
    return qry.ExecSQL();
}

bool DevolverPendente(plat::TDBConnection& Conexao, const TDashboardFilaItem& Item, const QDateTime& Agora)
{
    const vt::TvtPoolQuery::TAluguel aluguel = vt::TvtPoolQuery::Alugar(&Conexao, SqlDevolver, false);
    plat::TDBQuery& qry = *aluguel;
    qry.ParamByName(QStringLiteral("updated_at")) = Agora;
    qry.ParamByName(QStringLiteral("id")) = Item.Id;
    qry.ParamByName(QStringLiteral("reivindicado_em")) = Item.ReivindicadoEm;
    return qry.ExecSQL() > 0;
}

int ProximoBackoffSegundos(int Tentativa)
{
    return std::clamp(30 * std::max(Tentativa, 0), 30, 300);
}

QString MontarCorpoLoteDashboard(const QList<const TDashboardFilaItem*>& Itens)
{
    if (Itens.isEmpty())
        return QString();
    if (Itens.size() == 1)
        return Itens.first()->PayloadJson;
    QString corpo = QStringLiteral("[");
    for (int i = 0; i < Itens.size(); ++i) {
        if (i > 0)
            corpo += u',';
        corpo += Itens[i]->PayloadJson;
    }
    corpo += u']';
    return corpo;
}

QString CorpoEnvioDashboard(const QString& PayloadJson)
{
    if (PayloadJson.size() < DashboardTamanhoCompressao)
        return PayloadJson;
    return vt::TvtFuncoesSQL::ToGZIP(PayloadJson);
}

plat::THttpResponse EnviarDashboard(const QString& ApiKey, const QString& CnpjEmitente, const QString& CorpoEnvio)
{
    QString base = TDashboardSync::Endereco();
    if (base.isEmpty())
        throw plat::Exception(QStringLiteral("Endereço do dashboard não configurado"));
    if (!base.endsWith(u'/'))
        base += u'/';
    plat::THttpRequest req;
    req.Method = "POST";
    req.Url = QUrl(base).resolved(QUrl(QStringLiteral("dashboard/Receber")));
    const auto cabecalho = [&req](const QString& nome, const QString& valor) {
        if (plat::Apara(nome).isEmpty() || plat::Apara(valor).isEmpty())
            return;
        req.Headers.append({nome.toUtf8(), valor.toUtf8()});
    };
    cabecalho(QStringLiteral("Content-Type"), QStringLiteral("text/plain"));
    cabecalho(QStringLiteral("Accept"), QStringLiteral("application/json"));
    cabecalho(QStringLiteral("cnpj_emitente"), CnpjEmitente);
    cabecalho(QStringLiteral("dados_emitente"), QStringLiteral("0"));
    cabecalho(QStringLiteral("testar_imei"), QStringLiteral("nao"));
    cabecalho(QStringLiteral("apikeydashboard"), ApiKey);
    if (!plat::Apara(CorpoEnvio).isEmpty())
        req.Body = CorpoEnvio.toUtf8();
    DashboardPrazos(req.IdleTimeoutMs, req.TimeoutMs);
    req.MaxBodyBytes = BytesLidosDaResposta;
    req.CutBody = true;
    plat::THttpResponse resposta = plat::HttpExecute(req);
    if (!resposta.Delivered)
        throw plat::Exception(MascararChaveDashboard(resposta.Error, ApiKey));
    return resposta;
}

QString TextoErroHttpDashboard(const plat::THttpResponse& Resposta, const QString& ApiKey)
{
    QString conteudo = MascararChaveDashboard(QString::fromUtf8(Resposta.Body), ApiKey);
    // An answer read only in part may end in the first characters of the key.
    if (Resposta.Body.size() >= BytesLidosDaResposta)
        conteudo = SemChaveCortada(conteudo, plat::Apara(ApiKey));
    return SemControlesDashboard(
        QStringLiteral("HTTP %1 %2").arg(Resposta.Status).arg(conteudo.left(TamanhoErroResposta)));
}
