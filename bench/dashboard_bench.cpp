// The dashboard sender draining 10,000 stored movements to the dashboard
// stand-in, beside a baseline that posts the same bodies in batches of 25 and
// records each row with one update (no claim, no due test, no back-off).
// Each side's run must leave every movement with the stand-in exactly once.
// After a warm-up, five rounds, which side goes first alternating from round
// to round. "--rapido": 40 movements, one round.
//
//   scripts/dbs.sh start && build/bench/dashboard_bench && scripts/dbs.sh stop
#include "Application.h"
#include "BenchOpcoes.h"
#include "BenchSupport.h"
#include "DashboardStandIn.h"
#include "TestDatabases.h"
#include "HttpClient.h"
#include "uDashboardSync.h"
#include "vtConexaoLocal.h"
#include "vtFuncoesSQL.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSqlQuery>
#include <QUrl>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kEmitentes = 4;
const QString kChave = QStringLiteral("chave-do-bench");

// One delivery's document, about 1.9 kB, the key to be filled in per row.
QString Modelo()
{
    TDashboardMovimentoPayload p;
    TDashboardMovimento& m = *p.Movimento();
    m.Chave_integracao = QStringLiteral("@CHAVE@");
    m.Origem = QStringLiteral("DELIVERY");
    m.Operacao = QStringLiteral("FINALIZACAO");
    m.Cnpj_emitente = QStringLiteral("@CNPJ@");
    m.Total_geral = 87.9;
    for (int i = 0; i < 2; ++i) {
        TDashboardMovimentoItem& it = p.Itens()->Add(std::make_unique<TDashboardMovimentoItem>());
        it.Descricao = QStringLiteral("Pizza grande %1").arg(i);
        it.Quantidade = 1;
        it.Valor_total = 40;
    }
    p.Pagamentos()->Add(std::make_unique<TDashboardMovimentoPgto>()).Valor_pago = 87.9;
    return p.ToJSON();
}

void Semear(plat::TDBConnection& local, int movimentos)
{
    local.ExecSQL(QStringLiteral("delete from configuracao2; insert into configuracao2 (codconfiguracao, "
                                 "apikeydashboard) values (1, '%1')")
                      .arg(kChave));
    local.ExecSQL(QStringLiteral("delete from dashboard_movimento"));
    plat::TDBQuery q(&local);
    q.SetSQL(QStringLiteral(
        "insert into dashboard_movimento (chave_integracao, cnpj_emitente, status_fila, tentativas, payload_json, "
        "created_at, updated_at) select 'K' || g, c.cnpj, 'PENDENTE', 0, replace(replace(:modelo, '@CHAVE@', 'K' "
        "|| g), '@CNPJ@', c.cnpj), now() - interval '1 day' + g * interval '1 ms', now() from generate_series(1, "
        ":n) g, lateral (select lpad((g % :e)::text, 14, '1') as cnpj) c"));
    q.ParamByName(QStringLiteral("modelo")) = Modelo();
    q.ParamByName(QStringLiteral("n")) = movimentos;
    q.ParamByName(QStringLiteral("e")) = kEmitentes;
    q.ExecSQL();
}

void Reiniciar(plat::TDBConnection& local)
{
    local.ExecSQL(QStringLiteral("update dashboard_movimento set status_fila = 'PENDENTE', tentativas = 0, "
                                 "enviado_em = null, ultima_tentativa_em = null, proxima_tentativa_em = null"));
    local.ExecSQL(QStringLiteral("vacuum analyze dashboard_movimento"));
}

int Enviados(plat::TDBConnection& local)
{
    plat::TDBQuery q(&local);
    q.SetSQL(QStringLiteral("select count(*) from dashboard_movimento where status_fila = 'ENVIADO'"));
    q.Open();
    return q.Fields()[0]->AsInteger();
}

// What the stand-in accepted: every stored movement (keys K1 to Kn) exactly
// once; empty when so, else what is wrong.
std::string Recebidos(const tools::DashboardStandIn& servico, int movimentos)
{
    QHash<QString, int> vezes;
    for (const QString& chave : servico.ChavesAceitas())
        ++vezes[chave];
    int faltam = 0, repetidos = 0;
    for (int g = 1; g <= movimentos; ++g) {
        const int n = vezes.take(QStringLiteral("K%1").arg(g));
        faltam += n == 0;
        repetidos += n > 1;
    }
    if (faltam == 0 && repetidos == 0 && vezes.isEmpty())
        return {};
    return QStringLiteral("%1 movements never received, %2 received more than once, %3 unknown")
        .arg(faltam)
        .arg(repetidos)
        .arg(vezes.size())
        .toStdString();
}

// The same bodies and headers, straight: one read of every row, batches of 25
// of one issuer, one update per row.
void Baseline(const QSqlDatabase& db, const QString& base)
{
    QSqlQuery sel = bench::Preparada(db, QStringLiteral("select id, payload_json, cnpj_emitente from "
                                                        "dashboard_movimento where status_fila = 'PENDENTE' "
                                                        "order by cnpj_emitente, created_at"));
    bench::Executar(sel);
    struct Linha {
        int id;
        QString json, cnpj;
    };
    std::vector<Linha> linhas;
    while (sel.next())
        linhas.push_back({sel.value(0).toInt(), sel.value(1).toString(), sel.value(2).toString()});
    QSqlQuery upd = bench::Preparada(
        db, QStringLiteral("update dashboard_movimento set status_fila = 'ENVIADO', enviado_em = now() where id = ?"));
    size_t i = 0;
    while (i < linhas.size()) {
        size_t fim = i;
        while (fim < linhas.size() && fim - i < 25 && linhas[fim].cnpj == linhas[i].cnpj)
            ++fim;
        QString corpo = fim - i == 1 ? linhas[i].json : QStringLiteral("[");
        if (fim - i > 1) {
            for (size_t k = i; k < fim; ++k)
                corpo += (k > i ? QStringLiteral(",") : QString()) + linhas[k].json;
            corpo += u']';
        }
        if (corpo.size() >= 2048)
            corpo = vt::TvtFuncoesSQL::ToGZIP(corpo);
        plat::THttpRequest req;
        req.Url = QUrl(base + QStringLiteral("dashboard/Receber"));
        req.Headers = {{"Content-Type", "text/plain"}, {"Accept", "application/json"},
                       {"cnpj_emitente", linhas[i].cnpj.toUtf8()}, {"dados_emitente", "0"},
                       {"testar_imei", "nao"}, {"apikeydashboard", kChave.toUtf8()}};
        req.Body = corpo.toUtf8();
        const plat::THttpResponse r = plat::HttpExecute(req);
        if (r.Status / 100 == 2)
            for (size_t k = i; k < fim; ++k) {
                upd.bindValue(0, linhas[k].id);
                bench::Executar(upd);
            }
        i = fim;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const bool rapido = bench::Rapido(argc, argv);
    const int kMovimentos = rapido ? 40 : 10000;
    const int kRodadas = rapido ? 1 : 5;
    bench::SemTela();
    plat::TApplication app(argc, argv);
    // A fresh copy of the local template on the throwaway server, dropped at the end.
    const QString banco = testsupport::CreatePgDatabase();
    struct TDescarte {
        QString nome;
        ~TDescarte() { testsupport::DropPgDatabase(nome); }
    } descarte{banco};
    plat::TDBConnection local;
    testsupport::ConfigurePg(local, banco);
    local.Connect();
    const vt::TConexaoLocal::TRegistro registro(local);
    Semear(local, kMovimentos);
    tools::DashboardStandIn servico;
    TDashboardSync::DefinirEndereco(servico.BaseUrl());
    CapturarConfiguracaoConexao();

    // Each side drains the whole outbox from the same start; the stand-in
    // must have received every movement exactly once. Its time, or -1 when it
    // did not.
    auto drenar = [&](bool nosso) {
        const char* lado = nosso ? "ours" : "baseline";
        Reiniciar(local);
        servico.Limpar();
        QElapsedTimer t;
        t.start();
        if (nosso)
            ProcessarFilaDashboard();
        else
            Baseline(local.Db(), servico.BaseUrl());
        const double s = t.nsecsElapsed() / 1e9;
        if (const int enviados = Enviados(local); enviados != kMovimentos) {
            std::fprintf(stderr, "%s left %d rows unsent\n", lado, kMovimentos - enviados);
            return -1.0;
        }
        if (const std::string erro = Recebidos(servico, kMovimentos); !erro.empty()) {
            std::fprintf(stderr, "%s: %s\n", lado, erro.c_str());
            return -1.0;
        }
        return s;
    };
    // A warm-up of each side (none in the small run), then the rounds, which
    // side goes first alternating from round to round.
    std::vector<double> nossos, base;
    bench::TAlternancia turnos;
    for (int rodada = rapido ? 1 : 0; rodada <= kRodadas; ++rodada) {
        double sNosso = 0, sBase = 0;
        for (const bool nossaVez : turnos.Par()) {
            const double s = drenar(nossaVez);
            if (s < 0)
                return 1;
            (nossaVez ? sNosso : sBase) = s;
        }
        if (rodada == 0) {
            turnos.Aquecimento();
            continue;
        }
        nossos.push_back(sNosso);
        base.push_back(sBase);
        turnos.Rodada(sNosso / sBase);
    }
    const double n = bench::Mediana(nossos), b = bench::Mediana(base);
    std::printf("dashboard sender, %d stored movements of %d issuers (~%lld chars each) to the stand-in, "
                "batches of 25 (median of %d rounds each)\n",
                kMovimentos, kEmitentes, static_cast<long long>(Modelo().size()), kRodadas);
    std::printf("  ours:     %7.3f s   %7.0f movements/s\n", n, kMovimentos / n);
    std::printf("  baseline: %7.3f s   %7.0f movements/s\n", b, kMovimentos / b);
    std::printf("  ratio ours/baseline: %.2f (goal: at most 2)\n", n / b);
    turnos.Imprimir();
    return 0;
}
